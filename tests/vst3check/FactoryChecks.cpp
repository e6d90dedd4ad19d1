/*
 * Compares what the plug-in's factory says about itself with the expected vendor, name, version
 * and category, and collects the class IDs for the caller. checkFactory walks the classes once,
 * sorts them by category and goes on only when exactly one is an audio effect. checkEffectClass
 * then asks the same factory for its newer interfaces, which describe the class at the same index
 * in more detail. A wrong string is reported without ending the run, while a missing interface or
 * description ends the checks that need it.
 */
#include "Checks.h"

#include "ComObject.h"
#include "VstStrings.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstring>
#include <vector>

namespace vst3check
{
    using namespace Steinberg;

    namespace
    {
        // Name, vendor, version and subcategories are compared exactly, so a new version number
        // has to be entered here too. Some check texts below repeat these values literally and
        // need the same change.
        constexpr const char* expectedVendor = "brightmoss";
        constexpr const char* expectedName = "velorina";
        constexpr const char* expectedVersion = "1.0.4";
        constexpr const char* expectedSubCategories = "Fx|Distortion";
        constexpr const char* sdkVersionPrefix = "VST 3";

        // A TUID is a plain array, which can be neither returned nor stored in a vector; the copy
        // can. The number of bytes read comes from ClassId, so it must not be larger than a TUID.
        ClassId toClassId (const TUID id)
        {
            ClassId result {};
            std::memcpy (result.data(), id, result.size());
            return result;
        }

        // The index must be the one that info was read from, because the newer interfaces are
        // asked by index again.
        void checkEffectClass (IPluginFactory& factory, int32 index, const PClassInfo& info, CheckReport& report)
        {
            report.check (fixedString (info.name, sizeof (info.name)) == expectedName, "the effect class is named \"velorina\"",
                          describe ("got \"", fixedString (info.name, sizeof (info.name)), "\""));
            report.check (info.cardinality == PClassInfo::kManyInstances, "the effect class allows many instances");

            auto factory2 = queryInterfaceOf<IPluginFactory2> (&factory);

            if (! report.check (factory2 != nullptr, "the factory offers IPluginFactory2 (version and subcategories)"))
                return;

            PClassInfo2 info2;

            if (! report.check (factory2->getClassInfo2 (index, &info2) == kResultOk, "getClassInfo2 describes the effect class"))
                return;

            const auto version = fixedString (info2.version, sizeof (info2.version));
            const auto subCategories = fixedString (info2.subCategories, sizeof (info2.subCategories));
            const auto sdkVersion = fixedString (info2.sdkVersion, sizeof (info2.sdkVersion));
            const auto vendor = fixedString (info2.vendor, sizeof (info2.vendor));

            report.check (version == expectedVersion, "the effect class has version 1.0.4", describe ("got \"", version, "\""));
            report.check (subCategories == expectedSubCategories, "hosts file the effect under distortion (\"Fx|Distortion\")",
                          describe ("got \"", subCategories, "\""));
            // With position 0, rfind tests only the start of the text: "VST 3.7" passes, "My VST
            // 3" does not.
            report.check (sdkVersion.rfind (sdkVersionPrefix, 0) == 0, "the effect class names the SDK it was built with",
                          describe ("got \"", sdkVersion, "\""));
            // The vendor of a class only overrides that of the factory, which checkFactory tests
            // itself, so an empty one is accepted.
            report.check (vendor.empty() || vendor == expectedVendor, "the effect class's vendor, if given, is \"brightmoss\"",
                          describe ("got \"", vendor, "\""));

            // This interface is optional: a factory without it gets no check line here, but one
            // that offers it must agree with the expected name and version.
            if (auto factory3 = queryInterfaceOf<IPluginFactory3> (&factory))
            {
                PClassInfoW infoW;
                const auto answered = factory3->getClassInfoUnicode (index, &infoW) == kResultOk;
                report.check (answered && toAscii (infoW.name, PClassInfo::kNameSize) == expectedName
                                  && toAscii (infoW.version, PClassInfoW::kVersionSize) == expectedVersion,
                              "the Unicode class info gives the same name and version");
            }
        }
    }

    std::optional<FactoryClasses> checkFactory (IPluginFactory& factory, CheckReport& report)
    {
        PFactoryInfo factoryInfo;
        const auto answered = factory.getFactoryInfo (&factoryInfo) == kResultOk;
        const auto vendor = fixedString (factoryInfo.vendor, sizeof (factoryInfo.vendor));
        report.check (answered && vendor == expectedVendor, "the factory's vendor is \"brightmoss\"", describe ("got \"", vendor, "\""));
        report.check ((factoryInfo.flags & PFactoryInfo::kUnicode) != 0, "the factory declares Unicode class strings");

        // Effect classes are kept by index, since getClassInfo and getClassInfo2 need it again; of
        // the controllers only the ID is needed.
        std::vector<int32> effectClasses;
        std::vector<ClassId> controllerClasses;
        const auto numClasses = factory.countClasses();

        for (int32 index = 0; index < numClasses; ++index)
        {
            PClassInfo info;

            // A class that can't be described counts as a failure and falls into neither list; the
            // loop still looks at the rest.
            if (! report.check (factory.getClassInfo (index, &info) == kResultOk, describe ("getClassInfo describes class ", index)))
                continue;

            const auto category = fixedString (info.category, sizeof (info.category));
            report.note (describe ("class ", index, ": \"", fixedString (info.name, sizeof (info.name)), "\", category \"", category, "\""));

            if (category == kVstAudioEffectClass)
                effectClasses.push_back (index);
            else if (category == kVstComponentControllerClass)
                controllerClasses.push_back (toClassId (info.cid));
        }

        // With none or several there is no single class for the caller to create, so the result
        // stays empty.
        if (! report.check (effectClasses.size() == 1, "the factory has exactly one audio effect class (\"Audio Module Class\")",
                            describe ("found ", effectClasses.size())))
            return {};

        PClassInfo effect;
        // The info read in the loop is gone by now, so it is read again; this index already
        // answered there.
        factory.getClassInfo (effectClasses.front(), &effect);
        checkEffectClass (factory, effectClasses.front(), effect, report);

        // None is fine too, as a VST 3 component can be its own controller. More than one is
        // reported, yet all of them are returned.
        report.check (controllerClasses.size() <= 1, "the factory has at most one controller class",
                      describe ("found ", controllerClasses.size()));

        return FactoryClasses { toClassId (effect.cid), controllerClasses };
    }
}
