/*
 * Streams a signal through the processor block by block and writes a result that lines up with the
 * input and has its length. Construction sets the channel layout and prepares the session;
 * render() then reads a block, processes it and hands whatever lies past the latency to the
 * quantiser, which feeds the writer. Levels and the clip count gathered on the way end up in the
 * report. A failed write or a stop request leaves the loop through a fail call, so no report is
 * returned.
 */
#include "OfflineRenderer.h"
#include "OutputQuantiser.h"
#include "commandline/CommandLineValues.h"
#include "commandline/Interruption.h"

namespace
{
    void writeAlignedPart (const juce::AudioBuffer<float>& buffer, int toDrop, int numSamples, juce::AudioFormatWriter& writer,
                           OutputQuantiser& quantiser, SignalLevels& levels)
    {
        const auto numToWrite = numSamples - toDrop;

        // A latency longer than a block swallows whole blocks: with 1200 samples of latency and
        // blocks of 512, the first two write nothing and the third drops 176.
        if (numToWrite <= 0)
            return;

        // Measured before quantising, so the output levels still show peaks that integer output
        // clips.
        levels.add (buffer, toDrop, numToWrite);

        if (quantiser.write (buffer, toDrop, numToWrite, writer))
            return;

        // A signal may interrupt the write it asks to stop.
        if (ScopedInterruptHandler::requested())
            ScopedInterruptHandler::fail ("an existing output was left unchanged");

        CommandLineValues::fail ("writing the output failed (is the disk full, or the reading end of the pipe closed?); "
                                 "an existing output was left unchanged",
                                 CommandLineValues::fileErrorExitCode);
    }
}

OfflineRenderer::OfflineRenderer (VelorinaAudioProcessor& processorToUse, int channels, double rate, int samplesPerBlock)
    : processor (processorToUse), session (processorToUse), numChannels (channels), sampleRate (rate), blockSize (samplesPerBlock)
{
    prepareProcessor();
}

void OfflineRenderer::prepareProcessor()
{
    // The layout and the non-realtime mode are set before prepare(), so that preparation already
    // sees both.
    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    if (! session.setMainLayout (channelSet))
        CommandLineValues::fail ("the processor does not accept " + channelSet.getDescription() + " audio",
                                 CommandLineValues::fileErrorExitCode);

    session.setNonRealtime (true);
    session.prepare (sampleRate, blockSize);
}

OfflineRenderer::Report OfflineRenderer::render (SampleSource& source, juce::AudioFormatWriter& writer,
                                                 OutputQuantiser& quantiser,
                                                 const std::function<bool (juce::int64)>& keepGoing)
{
    Report report;
    report.latencySamples = processor.getLatencySamples();
    report.oversamplingFactor = processor.getOversamplingFactor();

    const auto latency = (juce::int64) report.latencySamples;
    const auto startTime = juce::Time::getMillisecondCounterHiRes();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    // Input positions run ahead of output positions by the latency; once the source ends, silence
    // is fed until the output has caught up with the input's length.
    juce::int64 position = 0;
    // Empty until a read comes back short. A source that ends exactly on a block boundary needs
    // one more read, which returns 0.
    std::optional<juce::int64> length;

    while (! length.has_value() || position < *length + latency)
    {
        buffer.setSize (numChannels, blockSize, false, false, true);
        // The source may fill just part of the block, or none of it after its end; what it leaves
        // must be silence, not the previous block's output.
        buffer.clear();

        const auto fromSource = length.has_value() ? 0 : source.read (buffer, blockSize);

        if (fromSource < blockSize && ! length.has_value())
            length = position + fromSource;

        // With 1000 samples, a latency of 100 and blocks of 512, the blocks are 512, 512 and 76
        // long; dropping the first 100 leaves 1000 written.
        const auto numSamples = length.has_value() ? (int) std::min<juce::int64> (blockSize, *length + latency - position)
                                                   : blockSize;

        // Reached without latency when the last read returned nothing.
        if (numSamples <= 0)
            break;

        // Shortens the block but keeps the samples just read; the input levels then leave out the
        // silence fed after the end.
        buffer.setSize (numChannels, numSamples, true, false, true);
        report.input.add (buffer, 0, fromSource);

        session.process (buffer);

        const auto toDrop = (int) juce::jlimit<juce::int64> (0, numSamples, latency - position);
        writeAlignedPart (buffer, toDrop, numSamples, writer, quantiser, report.output);
        position += numSamples;

        if (! keepGoing (juce::jmax ((juce::int64) 0, position - latency)))
            ScopedInterruptHandler::fail ("an existing output was left unchanged");
    }

    session.release();
    report.lengthInSamples = length.value_or (0);
    report.clippedSamples = quantiser.getClippedSamples();
    report.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) * 0.001;
    return report;
}
