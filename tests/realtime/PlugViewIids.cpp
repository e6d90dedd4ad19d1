// The interface IDs of the editor's interfaces, which the SDK's sources that the other checks use
// do not define.
#include <pluginterfaces/gui/iplugview.h>

namespace Steinberg
{
    DEF_CLASS_IID (IPlugView)
    DEF_CLASS_IID (IPlugFrame)

    namespace Linux
    {
        DEF_CLASS_IID (IEventHandler)
        DEF_CLASS_IID (ITimerHandler)
        DEF_CLASS_IID (IRunLoop)
    }
}
