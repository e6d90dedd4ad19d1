// Arbitrary bytes as a stored plug-in state: the restore must keep every parameter inside its range,
// the processor must go on producing finite audio, and the state it writes must read back the same.
#include "FuzzSupport.h"
#include "PluginProcessor.h"
#include "state/ParameterIDs.h"
#include "support/ProcessorInternals.h"

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int ticksOfSwitchSequence = 15;

    // Each value is checked in the parameter's own units: the raw value is compared with the start
    // and end of the range, not with 0 to 1. The finite test comes first so that a NaN or an
    // infinity is refused in its own right.
    void requireParametersInRange (VelorinaAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            FuzzSupport::require (ranged != nullptr, "every parameter is a ranged parameter");

            const auto& range = ranged->getNormalisableRange();
            const auto value = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
            FuzzSupport::require (std::isfinite (value) && value >= range.start && value <= range.end,
                                  "a restored parameter lies inside its range");
        }

        // These values have no range object to compare with here, so they only have to be finite.
        const auto& controls = ProcessorInternals::controls (processor);
        FuzzSupport::require (std::isfinite (controls.saturationAmount.load()) && std::isfinite (ProcessorInternals::colorAmount (processor))
                                  && std::isfinite (ProcessorInternals::inputDb (processor)) && std::isfinite (controls.outputDb.load())
                                  && std::isfinite (controls.intensityPercent.load()),
                              "the control members are finite");
    }

    void processTestBlock (VelorinaAudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // The right channel's sine runs at twice the left's rate, 0.1 against 0.05 radians a
        // sample, so the channels differ. Peaks stay within 0.9, which makes the input itself
        // finite and below full scale.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.9f * std::sin (0.05f * (float) (i + 1) * (float) (channel + 1)));

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                FuzzSupport::require (std::isfinite (buffer.getSample (channel, i)), "the output is finite");
    }

    // Values are normalised and follow the order of getParameters(), so the arrays of two
    // processors can be compared element by element.
    juce::Array<float> parameterValues (VelorinaAudioProcessor& processor)
    {
        juce::Array<float> values;

        for (auto* parameter : processor.getParameters())
            values.add (parameter->getValue());

        return values;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::initialiseJuce();

    {
        // The inner scope destroys both processors before the pending messages are delivered at
        // the end of the run.
        VelorinaAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setStateInformation (data, (int) size);

        // The timer callback is called by hand, before any check, so the checks and the written
        // state see the processor after these ticks rather than straight after the restore.
        for (int tick = 0; tick < ticksOfSwitchSequence; ++tick)
            processor.timerCallback();

        requireParametersInRange (processor);
        processTestBlock (processor);

        juce::MemoryBlock written;
        processor.getStateInformation (written);

        // A second, fresh processor reads the state, so a value missing from it can't survive from
        // the first one. The comparison is exact, with no tolerance.
        VelorinaAudioProcessor restored;
        restored.setStateInformation (written.getData(), (int) written.getSize());
        FuzzSupport::require (parameterValues (restored) == parameterValues (processor),
                              "the written state reads back the same parameters");
    }

    FuzzSupport::deliverPendingMessages();
    return 0;
}
