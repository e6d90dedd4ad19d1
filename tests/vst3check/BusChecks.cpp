/*
 * Checks the plug-in's buses against a fixed contract: one main audio bus each way, stereo by
 * default, no event buses, and only mono/mono and stereo/stereo accepted. checkBuses reads the
 * default buses first, because the requests that follow can change the very arrangement those
 * checks look at. It then sends each request of the table to the same instance and compares the
 * answer, the reported arrangement and the channel counts. After the mono request it also renders
 * a short signal.
 */
#include "Checks.h"

#include "AudioRendering.h"
#include "VstStrings.h"

#include <pluginterfaces/vst/vstspeaker.h>

namespace vst3check
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;

    namespace
    {
        // The length is eight times the block size, so it divides into whole blocks with no
        // shorter one at the end.
        constexpr double monoCheckRate = 48000.0;
        constexpr int monoCheckBlock = 512;
        constexpr int monoCheckLength = 4096;

        // One request for the single input and output bus, and whether the processor must take it.
        // The name only labels the check lines.
        struct ArrangementCase
        {
            const char* name;
            SpeakerArrangement input, output;
            bool accepted;
        };

        // All cases run on one instance, so the order counts: each request meets the arrangement
        // the previous one left behind. With stereo/stereo last, a processor that accepts it ends
        // in its default stereo arrangement.
        const ArrangementCase arrangementCases[] {
            { "mono/mono", SpeakerArr::kMono, SpeakerArr::kMono, true },
            { "mono/stereo", SpeakerArr::kMono, SpeakerArr::kStereo, false },
            { "stereo/mono", SpeakerArr::kStereo, SpeakerArr::kMono, false },
            { "5.1/5.1", SpeakerArr::k51, SpeakerArr::k51, false },
            { "stereo/stereo", SpeakerArr::kStereo, SpeakerArr::kStereo, true },
        };

        // Both conditions are needed: mono/stereo fails the equality, while 5.1/5.1 is equal but
        // neither mono nor stereo.
        bool isSupportedPair (SpeakerArrangement input, SpeakerArrangement output)
        {
            return input == output && (input == SpeakerArr::kMono || input == SpeakerArr::kStereo);
        }

        void checkMainBus (IComponent& component, BusDirection direction, CheckReport& report)
        {
            const std::string side = direction == kInput ? "input" : "output";
            report.check (component.getBusCount (kAudio, direction) == 1, "one audio " + side + " bus",
                          describe ("found ", component.getBusCount (kAudio, direction)));
            report.check (component.getBusCount (kEvent, direction) == 0, "no event " + side + " bus (no MIDI)",
                          describe ("found ", component.getBusCount (kEvent, direction)));

            BusInfo info {};

            // Without bus info the remaining checks would only judge the zeroed struct and add
            // misleading failures, so they are left out.
            if (! report.check (component.getBusInfo (kAudio, direction, 0, info) == kResultOk, "getBusInfo describes the audio " + side))
                return;

            report.check (info.busType == kMain, "the audio " + side + " is a main bus");
            report.check ((info.flags & BusInfo::kDefaultActive) != 0, "the audio " + side + " is active by default");
            report.check (info.channelCount == 2, "the audio " + side + " is stereo by default", describe ("channels ", info.channelCount));
            report.note ("audio " + side + " bus \"" + toAscii (info.name) + "\"");
        }

        // What the processor reports after a request: both arrangements and the buses' channels agree.
        void checkReportedArrangement (PluginInstance& instance, const ArrangementCase& request, CheckReport& report)
        {
            SpeakerArrangement input = 0, output = 0;
            const auto answered = instance.processor().getBusArrangement (kInput, 0, input) == kResultOk
                && instance.processor().getBusArrangement (kOutput, 0, output) == kResultOk;

            // An accepted request must be reported back exactly. After a refusal the processor may
            // settle on an arrangement of its own, so any supported pair passes: after
            // mono/stereo, both 1/1 and 2/2 channels are fine.
            if (request.accepted)
                report.check (answered && input == request.input && output == request.output,
                              std::string (request.name) + ": getBusArrangement reports the accepted arrangement");
            else
                report.check (answered && isSupportedPair (input, output),
                              std::string (request.name) + ": afterwards getBusArrangement reports a supported arrangement",
                              describe ("input channels ", SpeakerArr::getChannelCount (input), ", output channels ", SpeakerArr::getChannelCount (output)));

            // Zeroed, so an info that stays unfilled counts 0 channels and disagrees with a mono
            // or stereo arrangement.
            BusInfo inputInfo {}, outputInfo {};
            instance.component().getBusInfo (kAudio, kInput, 0, inputInfo);
            instance.component().getBusInfo (kAudio, kOutput, 0, outputInfo);
            report.check (inputInfo.channelCount == SpeakerArr::getChannelCount (input)
                              && outputInfo.channelCount == SpeakerArr::getChannelCount (output),
                          std::string (request.name) + ": getBusInfo agrees with getBusArrangement");
        }

        // A mono instance processes its one channel like each channel of a stereo one.
        void checkMonoProcessing (PluginInstance& instance, CheckReport& report)
        {
            ProcessingSession session (instance.component(), instance.processor(), monoCheckRate, monoCheckBlock, report, "mono/mono");

            if (! session.isRunning())
                return;

            const auto input = makeSine (1, monoCheckLength, monoCheckRate, 1000.0, 0.5f);
            const auto rendering = render (instance.processor(), input, { monoCheckBlock }, monoCheckRate);
            checkChainAtDefaults (input, rendering, monoCheckRate, "mono/mono", report);
            // The session ends before checkBuses sends its next request, as VST 3 expects
            // setBusArrangements only while the component is inactive.
            session.stop();
        }
    }

    void checkBuses (PluginInstance& instance, CheckReport& report)
    {
        checkMainBus (instance.component(), kInput, report);
        checkMainBus (instance.component(), kOutput, report);

        for (auto& request : arrangementCases)
        {
            // setBusArrangements takes pointers to non-const arrangements, so it gets copies and
            // the table stays constant.
            auto input = request.input, output = request.output;
            const auto result = instance.processor().setBusArrangements (&input, 1, &output, 1);

            // Any result other than kResultTrue counts as a refusal, kNotImplemented as well as
            // kResultFalse.
            if (request.accepted)
                report.check (result == kResultTrue, std::string ("setBusArrangements accepts ") + request.name, describe ("result ", result));
            else
                report.check (result != kResultTrue, std::string ("setBusArrangements refuses ") + request.name, describe ("result ", result));

            checkReportedArrangement (instance, request, report);

            if (request.accepted && request.input == SpeakerArr::kMono)
                checkMonoProcessing (instance, report);
        }
    }
}
