/*
 * Carries changes from the editor to the host's control ports by polling. The parameter listener
 * only records gesture bits for each control; forwardChanges, on the UI thread, collects them and
 * compares the value in force with the host's last port value and with the last value written. A
 * write goes out only when it differs from both.
 */
#include "UiPortWriter.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr std::uint32_t floatProtocol = 0;
    // NaN equals no value, so with it in writtenValues the next differing value is written.
    constexpr auto nothingWritten = std::numeric_limits<float>::quiet_NaN();
}

UiPortWriter::UiPortWriter (ParameterPorts& portsToWrite, const Lv2Plugins::Plugin& pluginOfPorts, LV2UI_Write_Function write,
                            LV2UI_Controller hostController, const LV2UI_Touch* hostTouch)
    : ports (portsToWrite), writeFunction (write), controller (hostController), touch (hostTouch)
{
    writtenValues.fill (nothingWritten);

    for (int control = 0; control < ControlPorts::numControls; ++control)
    {
        portIndices[(size_t) control] = (std::uint32_t) Lv2Plugins::portIndex (pluginOfPorts, Lv2Plugins::PortKind::control, control);

        // A control may have no parameter; it is skipped here, in the destructor and in the
        // gesture callback.
        if (auto* parameter = ports.getParameter (control))
            parameter->addListener (this);
    }
}

UiPortWriter::~UiPortWriter()
{
    for (int control = 0; control < ControlPorts::numControls; ++control)
        if (auto* parameter = ports.getParameter (control))
            parameter->removeListener (this);
}

void UiPortWriter::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // The callback gives the processor's parameter index, not the control number, hence the
    // search. Bits add up between idle calls: a start (1) and an end (2) leave 3, and both are
    // told around a single write.
    for (int control = 0; control < ControlPorts::numControls; ++control)
        if (auto* parameter = ports.getParameter (control); parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
            pendingGestures[(size_t) control].fetch_or (gestureIsStarting ? gestureBegan : gestureEnded);
}

void UiPortWriter::forwardChanges()
{
    for (int control = 0; control < ControlPorts::numControls; ++control)
    {
        const auto portIndex = portIndices[(size_t) control];
        // Takes and clears the bits in one step, so a gesture arriving later is kept for the next
        // call.
        const auto gestures = pendingGestures[(size_t) control].exchange (0);
        auto& written = writtenValues[(size_t) control];

        if ((gestures & gestureBegan) != 0 && touch != nullptr)
            touch->touch (touch->handle, portIndex, true);

        // Read before what the parameter holds (ParameterPorts publishes in that order), so that a
        // port value that has just taken effect is never taken for a change of the editor's.
        const auto hostValue = ports.lastHostValue (control);
        const auto inForce = ports.valueInForce (control);

        if (std::isnan (hostValue) || ports.parameterValueOf (control, hostValue) == inForce)
        {
            // The port has caught up, or there is no host value to compare with. Forgetting the
            // last write lets the same value go out again: after 0.7 is written and delivered and
            // the host moves to 0.3, an edit back to 0.7 is sent.
            written = nothingWritten;
        }
        else if (! (inForce == written))
        {
            writeFunction (controller, portIndex, sizeof (float), floatProtocol, &inForce);
            written = inForce;
        }

        // Told after the write, so the host sees the value change while the control is still
        // touched.
        if ((gestures & gestureEnded) != 0 && touch != nullptr)
            touch->touch (touch->handle, portIndex, false);
    }
}
