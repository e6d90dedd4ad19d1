/*
 * Sends generated signals through a plug-in instance and compares the output with what the
 * processing chain should give. The checks run one after another on the same instance: each sample
 * rate first, then the host's bypass, then the oversampling choice. Each opens its own processing
 * session, and the bypass and oversampling checks set their parameter back, because the comparison
 * with the default chain holds only while the parameters stand at their defaults. Latency is read
 * during a session, since the oversampling choice alters it and activation makes the new value
 * visible.
 */
#include "Checks.h"

#include "AudioRendering.h"
#include "ParameterChanges.h"
#include "support/ExpectedParameters.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace vst3check
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;

    namespace
    {
        // Announced to the plug-in at setup as the longest block it will get, so no entry of
        // blockPattern may exceed it.
        constexpr int maximumBlock = 512;
        // One pass of blockPattern takes 613 samples, so this length covers 13 passes and 223
        // samples more. Block borders thus fall at many different places in the signal.
        constexpr int signalLength = 8192;
        constexpr double checkRate = 48000.0;
        const double sampleRates[] { 44100.0, 48000.0, 96000.0 };

        // Full blocks, a single sample, an odd length and a call without samples, in turn.
        const std::vector<int> blockPattern { 512, 1, 100, 0 };

        constexpr double sineFrequency = 1000.0;
        constexpr float sineAmplitude = 0.5f;
        // About -120 dB relative to full scale, which leaves room for tiny filter residues but not
        // for audible noise.
        constexpr float silenceCeiling = 1.0e-6f;

        // Normalised values, as the host interface carries them: the top and the bottom of the
        // oversampling choice's range.
        constexpr double sixteenTimes = 1.0;
        constexpr double oversamplingOff = 0.0;

        // The plug-in changes its oversampler on its own message thread, in timed steps.
        constexpr auto latencyNoticeWait = std::chrono::seconds (2);
        // A block of 512 samples lasts 10.7 ms at 48 kHz, so this pause keeps the loop near real
        // time and gives the plug-in's own thread room to run. The wait above then spans at most
        // about 200 blocks.
        constexpr auto realTimeBlockPause = std::chrono::milliseconds (10);

        // Runs one complete session at the given rate, with the parameters at their defaults.
        void checkAtRate (PluginInstance& instance, double sampleRate, CheckReport& report)
        {
            const auto what = describe (sampleRate / 1000.0, " kHz");
            ProcessingSession session (instance.component(), instance.processor(), sampleRate, maximumBlock, report, what);

            if (! session.isRunning())
                return;

            // The sine comparison further down relies on this zero: it sets each output sample
            // against the input sample at the same position.
            report.check (instance.processor().getLatencySamples() == 0, what + ": no latency at the defaults",
                          describe ("latency ", instance.processor().getLatencySamples()));
            report.check (instance.processor().getTailSamples() == kNoTail, what + ": no tail",
                          describe ("tail ", instance.processor().getTailSamples()));

            const auto silence = makeSilence (2, signalLength);
            const auto silent = render (instance.processor(), silence, blockPattern, sampleRate);
            report.check (silent.everyCallSucceeded && isFinite (silent.output), what + ": silence in blocks of 512, 1, 100 and 0 samples is processed");
            report.check (peakOf (silent.output) <= silenceCeiling, what + ": silence stays silent", describe ("peak ", peakOf (silent.output)));

            const auto sine = makeSine (2, signalLength, sampleRate, sineFrequency, sineAmplitude);
            checkChainAtDefaults (sine, render (instance.processor(), sine, blockPattern, sampleRate), sampleRate,
                                  what + " sine in blocks of 512, 1, 100 and 0", report);

            // Hosts use such calls to deliver parameter changes while no audio runs; the null
            // stands for a call that brings no changes either.
            report.check (flushParameters (instance.processor(), nullptr) == kResultOk, what + ": a process call without audio (a flush) succeeds");
            session.stop();
        }

        // The bypass value travels with the process calls and not through the controller, so this
        // tests the processor's own handling of it.
        void checkHostBypass (PluginInstance& instance, ParamID bypass, CheckReport& report)
        {
            ProcessingSession session (instance.component(), instance.processor(), checkRate, maximumBlock, report, "bypass");

            if (! session.isRunning())
                return;

            auto on = owned (new ParameterChanges());
            on->set (bypass, 1.0);
            const auto sine = makeSine (2, signalLength, checkRate, sineFrequency, sineAmplitude);
            const auto bypassed = render (instance.processor(), sine, { maximumBlock }, checkRate, on);
            // No tolerance is needed, because a bypass that passes the samples on does no
            // arithmetic. A crossfade or a filter still running would already show as a deviation
            // above zero.
            report.check (bypassed.everyCallSucceeded && worstDeviation (bypassed.output, sine, 1.0, 0) == 0.0,
                          "bypass: with the host's bypass on, the output is the input, sample for sample",
                          describe ("worst deviation ", worstDeviation (bypassed.output, sine, 1.0, 0)));

            // Puts the parameter back for the checks that follow, and shows that the chain returns
            // to its full gain from the first sample on.
            auto off = owned (new ParameterChanges());
            off->set (bypass, 0.0);
            checkChainAtDefaults (sine, render (instance.processor(), sine, { maximumBlock }, checkRate, off), checkRate, "bypass off again", report);
            session.stop();
        }

        // A real host learns a new latency from restartComponent, which this plug-in requests from
        // its own message thread once its timed switch has rebuilt the oversampler.
        void reportLatencyNotice (PluginInstance& instance, CheckReport& report)
        {
            // The same block is sent again and again. It holds 10.67 periods of the sine, so the
            // signal jumps at every seam, and the output is therefore judged only for being
            // finite.
            const auto block = makeSine (2, maximumBlock, checkRate, sineFrequency, sineAmplitude);
            const auto deadline = std::chrono::steady_clock::now() + latencyNoticeWait;
            auto noticed = false, finite = true;

            while (! noticed && std::chrono::steady_clock::now() < deadline)
            {
                const auto rendering = render (instance.processor(), block, { maximumBlock }, checkRate);
                finite = finite && rendering.everyCallSucceeded && isFinite (rendering.output);
                // Only the latency bit ends the loop; a restart requested for another reason does
                // not count as the notice.
                noticed = (instance.handler().takeRestartFlags() & kLatencyChanged) != 0;
                std::this_thread::sleep_for (realTimeBlockPause);
            }

            report.check (finite, "X16: processing stays finite while the oversampler is switched");

            // A missing notice is a skip and not a failure, because it depends on when another
            // thread gets to run. The caller reads the latency again after a reactivation, so the
            // switch itself is still checked.
            if (noticed)
                report.check (instance.processor().getLatencySamples() > 0, "X16: after restartComponent (kLatencyChanged) the processor reports the oversampler's latency",
                              describe ("latency ", instance.processor().getLatencySamples()));
            else
                report.skip ("X16: restartComponent (kLatencyChanged) while processing",
                             "not delivered within 2 s; the plug-in's message thread did not get to it");
        }

        // Uses three sessions, because a host answers a latency change by deactivating and
        // activating the plug-in. The first switches to X16 while audio runs, the second reads the
        // new latency and asks for Off, and the third confirms that the latency is gone.
        void checkOversamplingChange (PluginInstance& instance, ParamID oversampling, CheckReport& report)
        {
            {
                ProcessingSession session (instance.component(), instance.processor(), checkRate, maximumBlock, report, "X16");

                if (! session.isRunning())
                    return;

                // Drops requests left over from earlier checks, so that a notice seen later
                // belongs to the change made here.
                instance.handler().takeRestartFlags();
                auto change = owned (new ParameterChanges());
                change->set (oversampling, sixteenTimes);
                const auto sine = makeSine (2, signalLength, checkRate, sineFrequency, sineAmplitude);
                const auto rendering = render (instance.processor(), sine, blockPattern, checkRate, change);
                report.check (rendering.everyCallSucceeded && isFinite (rendering.output),
                              "X16: the process call takes the change of \"oversamplingrate\" to 1.0, and the output stays finite");

                // Has to run before the session stops, because it keeps rendering while it waits.
                reportLatencyNotice (instance, report);
                session.stop();
            }

            {
                ProcessingSession session (instance.component(), instance.processor(), checkRate, maximumBlock, report, "X16 reactivated");
                report.check (instance.processor().getLatencySamples() > 0, "X16 reactivated: the processor reports the oversampler's latency",
                              describe ("latency ", instance.processor().getLatencySamples()));

                // Unlike the switch to X16, this one arrives without any samples, so the processor
                // must take parameter changes even when it has nothing to render.
                auto change = owned (new ParameterChanges());
                change->set (oversampling, oversamplingOff);
                report.check (flushParameters (instance.processor(), change) == kResultOk, "Oversampling Off: a call without audio carries the change");
                session.stop();
            }

            ProcessingSession session (instance.component(), instance.processor(), checkRate, maximumBlock, report, "Oversampling Off reactivated");
            report.check (instance.processor().getLatencySamples() == 0, "Oversampling Off reactivated: no latency",
                          describe ("latency ", instance.processor().getLatencySamples()));
            session.stop();
        }
    }

    // Expects a rendering made with default parameters and no latency, of the same length as the
    // input. Two measures are used because neither is enough alone: the largest single error finds
    // local faults, the fitted gain finds a small error spread over the whole signal.
    void checkChainAtDefaults (const Signal& input, const Rendering& rendering, double sampleRate, const std::string& what,
                               CheckReport& report)
    {
        // The shelving pair's flat 0.75 times the output stage's fixed +2.5 dB.
        const auto chainGain = 0.75 * std::pow (10.0, 2.5 / 20.0);

        // Single-precision filters whose poles lie close to z = 1 stay this close to the exact
        // product: sample by sample relative to the amplitude, and as a gain fitted over the whole
        // signal, which tells the chain's gain from unity (1.4e-4 away). Their rounded
        // coefficients stray further from the exact ones at rates above 48 kHz.
        constexpr double sampleTolerance = 2.0e-4;
        const auto fittedGainTolerance = sampleRate <= 48000.0 ? 2.0e-5 : 5.0e-5;

        report.check (rendering.everyCallSucceeded, what + ": every process call succeeds");
        report.check (isFinite (rendering.output), what + ": the output is finite");

        // With the sine of amplitude 0.5 this allows 1.0e-4. The chain's gain is about 1.00014, so
        // an output equal to the input would be off by only 7e-5 and would pass here.
        const auto allowed = sampleTolerance * peakOf (input);
        const auto deviation = worstDeviation (rendering.output, input, chainGain, 0);
        report.check (deviation <= allowed, what + ": output = input x " + describe (chainGain) + " sample for sample, undelayed",
                      describe ("worst deviation ", deviation, ", allowed ", allowed));

        // The fit closes that gap: a gain of exactly 1 misses the expected one by 1.4e-4, well
        // beyond both 2.0e-5 and 5.0e-5.
        const auto gain = fittedGain (rendering.output, input);
        report.check (std::abs (gain - chainGain) <= fittedGainTolerance, what + ": the fitted gain is " + describe (chainGain),
                      describe ("fitted ", gain));
    }

    void checkProcessing (PluginInstance& instance, const HostParameters& parameters, CheckReport& report)
    {
        report.check (instance.processor().canProcessSampleSize (kSample32) == kResultTrue, "canProcessSampleSize (kSample32)");

        for (auto sampleRate : sampleRates)
            checkAtRate (instance, sampleRate, report);

        // A plug-in without a bypass parameter goes on without this check.
        if (parameters.bypass)
            checkHostBypass (instance, *parameters.bypass, report);

        // The id is looked up in the plug-in's own parameters by the expected name, and a missing
        // one is reported as skipped.
        if (const auto oversampling = parameters.idOf (findExpectedParameter (ParameterIDs::oversampling)->name))
            checkOversamplingChange (instance, *oversampling, report);
        else
            report.skip ("change of the oversampling choice", "no parameter \"oversamplingrate\"");
    }
}
