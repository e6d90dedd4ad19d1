/*
 * Pushes a signal through the processor block by block and writes an output that lines up with the
 * input. The constructor prepares the processor and finishes a pending oversampling switch; render
 * relies on both, as it reads the latency and the oversampling factor once, before the first
 * block. Each block is then filled from the source, measured, processed in place, stripped of
 * latency, measured again and written.
 */
#include "OfflineRenderer.h"
#include "CommandLineValues.h"

namespace
{
    // The processor's switch sequence takes the oversampler out, rebuilds it and puts it back over
    // this many ticks of its timer; the renderer drives them itself instead of waiting for them.
    constexpr int ticksOfOversamplingSwitch = 15;

    // Leaves out the first toDrop samples, which are still latency. The levels cover just the part
    // that is written, so the dropped samples do not count in the report.
    void writeAlignedPart (const juce::AudioBuffer<float>& buffer, int toDrop, juce::AudioFormatWriter& writer,
                           SignalLevels& levels)
    {
        const auto numSamples = buffer.getNumSamples() - toDrop;

        if (numSamples == 0)
            return;

        levels.add (buffer, toDrop, numSamples);

        if (! writer.writeFromAudioSampleBuffer (buffer, toDrop, numSamples))
            CommandLineValues::fail ("writing the output failed (is the disk full?); an existing output was left unchanged",
                                     CommandLineValues::fileErrorExitCode);
    }
}

OfflineRenderer::OfflineRenderer (VelorinaAudioProcessor& processorToUse, int channels, double rate, int samplesPerBlock)
    : processor (processorToUse), numChannels (channels), sampleRate (rate), blockSize (samplesPerBlock)
{
    prepareProcessor();
    completeOversamplingSwitch();
}

void OfflineRenderer::prepareProcessor()
{
    // Any count other than 1 becomes stereo, so callers must pass 1 or 2 for the layout to match
    // the buffers made in render.
    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! processor.setBusesLayout (layout))
        CommandLineValues::fail ("the processor does not accept " + channelSet.getDescription() + " audio",
                                 CommandLineValues::fileErrorExitCode);

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    // Set before prepareToPlay, so that the processor can already take offline rendering into
    // account while it prepares.
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);
}

void OfflineRenderer::completeOversamplingSwitch()
{
    // No message loop runs here to fire the timer, so its callback is called directly. The loop
    // ends as soon as the switch is done and makes no call when none is pending.
    for (int tick = 0; tick < ticksOfOversamplingSwitch && processor.switchPending.load (std::memory_order_relaxed); ++tick)
        processor.timerCallback();

    if (processor.switchPending.load (std::memory_order_relaxed))
        CommandLineValues::fail ("the processor did not complete its oversampling switch within "
                                 + juce::String (ticksOfOversamplingSwitch) + " timer ticks",
                                 CommandLineValues::fileErrorExitCode);
}

OfflineRenderer::Report OfflineRenderer::render (juce::PositionableAudioSource& source, juce::int64 length,
                                                 juce::AudioFormatWriter& writer,
                                                 const std::function<bool (double)>& keepGoing)
{
    Report report;
    report.latencySamples = processor.getLatencySamples();
    report.oversamplingFactor = (int) processor.oversampling.getOversamplingFactor();

    // The run is longer than the signal by the latency. With length 1000, latency 100 and blocks
    // of 512, total is 1100: the first block drops 100 samples and writes 412, the second takes
    // the last 488 from the source and writes 512, the third is 76 samples of pure silence going
    // in and writes 76. That makes 1000 again.
    const auto latency = (juce::int64) report.latencySamples;
    const auto total = length + latency;
    const auto startTime = juce::Time::getMillisecondCounterHiRes();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    source.prepareToPlay (blockSize, sampleRate);

    for (juce::int64 position = 0; position < total;)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, total - position);
        const auto fromSource = (int) juce::jlimit<juce::int64> (0, numSamples, length - position);
        const auto toDrop = (int) juce::jlimit<juce::int64> (0, numSamples, latency - position);

        // Shrinks the buffer for a shorter last block without allocating again.
        buffer.setSize (numChannels, numSamples, false, false, true);
        // The source fills only the first fromSource samples; the rest has to be silence, which
        // pushes the delayed end of the signal out of the processor.
        buffer.clear();

        if (fromSource > 0)
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, fromSource));

        // Measured before processBlock, which overwrites the input with the output.
        report.input.add (buffer, 0, fromSource);

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }

        // Events the processor may have left here would otherwise be fed back to it with the next
        // block.
        midi.clear();
        writeAlignedPart (buffer, toDrop, writer, report.output);

        position += numSamples;

        // Asked after the block is written, so the last call gets 1.0. When length and latency are
        // both 0 the loop does not run and nothing is asked.
        if (! keepGoing ((double) position / (double) total))
            CommandLineValues::fail ("interrupted; an existing output was left unchanged",
                                     CommandLineValues::interruptedExitCode);
    }

    source.releaseResources();
    processor.releaseResources();
    report.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) * 0.001;
    return report;
}
