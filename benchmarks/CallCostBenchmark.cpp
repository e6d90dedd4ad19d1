// What one process call costs, for valgrind to count (scripts/bench --per-call):
//   velorina-call-cost BLOCK_LENGTH CALLS [CHOICE]
// runs the processor, stereo at 48 kHz and prepared for blocks of up to 4096 frames, for CALLS calls
// of processBlock with BLOCK_LENGTH frames of noise each, at saturation 5 and intensity 80 and the
// oversampling choice CHOICE (1 to 4, default 1). Each call is made through measuredCall, which
// callgrind's --toggle-collect names, so that the count holds those calls and nothing else.
#include "CallCostArguments.h"
#include "PluginProcessor.h"
#include "state/ParameterIDs.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int preparedBlockSize = 4096;
    constexpr int switchSequenceTicks = 15;

    void setParameter (VelorinaAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    [[gnu::noinline]] void measuredCall (VelorinaAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        processor.processBlock (buffer, midi);
    }
}

int main (int argc, char** argv)
{
    long blockLength = 0, calls = 0, choice = 1;

    if ((argc != 3 && argc != 4) || ! CallCostArguments::readNumber (argv[1], 1, preparedBlockSize, blockLength) || ! CallCostArguments::readNumber (argv[2], 1, 100000000, calls)
        || (argc == 4 && ! CallCostArguments::readNumber (argv[3], 1, 4, choice)))
    {
        std::fprintf (stderr, "usage: velorina-call-cost BLOCK_LENGTH CALLS [CHOICE]: a block length of 1 to %d frames, "
                              "a number of calls from 1, and an oversampling choice of 1 to 4\n",
                      preparedBlockSize);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    VelorinaAudioProcessor processor;
    processor.prepareToPlay (sampleRate, preparedBlockSize);
    setParameter (processor, ParameterIDs::saturation, 5.0f);
    setParameter (processor, ParameterIDs::intensity, 80.0f);
    setParameter (processor, ParameterIDs::oversampling, static_cast<float> (choice));

    for (int tick = 0; tick < switchSequenceTicks; ++tick)
        processor.timerCallback();

    juce::AudioBuffer<float> buffer (2, static_cast<int> (blockLength));
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (long call = 0; call < calls; ++call)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.25f * (random.nextFloat() - 0.5f));

        const juce::ScopedLock lock (processor.getCallbackLock());
        measuredCall (processor, buffer, midi);
    }

    return 0;
}
