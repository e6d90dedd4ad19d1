/*
 * Hands out a decoder's samples in order and keeps account of how they ended. readNext goes
 * through the base class's read to readSamples, which calls the subclass's decode until the block
 * is full, the limit is reached or decode returns 0. samplesDelivered is the shared measure: it
 * gives each read's start, the size of a short block and, against claimedLength, whether the input
 * was cut short.
 */
#include "StreamAudioReader.h"
#include "commandline/Interruption.h"

// The base class is initialised first, so it takes the pointer with get(), and release() may give
// up ownership only after that.
StreamAudioReader::StreamAudioReader (std::unique_ptr<SequentialInput> sourceToUse, const juce::String& formatNameToUse,
                                      const InputName& inputName)
    : juce::AudioFormatReader (sourceToUse.get(), formatNameToUse),
      source (*sourceToUse.release()),   // the base class owns the stream now
      name (inputName)
{
}

void StreamAudioReader::checkChannelCount() const
{
    constexpr unsigned int largestChannelCount = 2;

    if (numChannels < 1 || numChannels > largestChannelCount)
        name.fail ("has " + juce::String (numChannels) + (numChannels == 1 ? " channel" : " channels")
                   + "; only mono and stereo files are accepted");
}

int StreamAudioReader::readNext (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto before = samplesDelivered;
    read (buffer.getArrayOfWritePointers(), (int) numChannels, before, numSamples);

    // A read error looks like an ordinary end to the decoders, so it is checked here before the
    // short block is accepted.
    if (source.getReadError().isNotEmpty())
        name.fail ("could not be read on after " + juce::String (source.getPosition()) + " bytes: " + source.getReadError());

    // read does not return a count, so the number of real samples comes from the counter.
    const auto delivered = (int) (samplesDelivered - before);

    // A signal ends the wait for more input, which then looks as if it had ended: it is the signal
    // that counts, even when no block is left for the render to stop after.
    if (delivered < numSamples && ScopedInterruptHandler::requested())
        ScopedInterruptHandler::fail ("an existing output was left unchanged");

    return delivered;
}

bool StreamAudioReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                                     juce::int64 startSampleInFile, int numSamples)
{
    // Every read continues where the last one ended: the input cannot go back.
    jassert (startSampleInFile == samplesDelivered);
    juce::ignoreUnused (startSampleInFile);

    while (numSamples > 0 && ! endReached)
    {
        auto wanted = numSamples;

        // With a limit of 1000, 900 delivered and 512 asked for, the first pass wants 100 and the
        // second 0, which sets endReached without calling decode.
        if (const auto end = limit())
            wanted = (int) juce::jmin ((juce::int64) wanted, *end - samplesDelivered);

        const auto got = wanted > 0 ? decode (destSamples, numDestChannels, startOffsetInDestBuffer, wanted) : 0;
        endReached = got == 0;
        samplesDelivered += got;
        startOffsetInDestBuffer += got;
        numSamples -= got;
    }

    // What was not delivered is silenced, the last 412 samples in that example; an integer 0 has
    // the same bits as 0.0f.
    for (int channel = 0; channel < numDestChannels; ++channel)
        if (destSamples[channel] != nullptr)
            std::fill_n (destSamples[channel] + startOffsetInDestBuffer, numSamples, 0);

    return true;
}

std::optional<juce::int64> StreamAudioReader::limit() const noexcept
{
    if (claimedLength.has_value() && availableLength.has_value())
        return juce::jmin (*claimedLength, *availableLength);

    return claimedLength.has_value() ? claimedLength : availableLength;
}

void StreamAudioReader::stopAtDamage (const juce::String& what)
{
    // The first reason is kept, as it is the one that ended the samples.
    if (damage.isEmpty())
        damage = what;
}

void StreamAudioReader::stopAtFormatChange (const juce::String& what)
{
    if (formatChange.isEmpty())
        formatChange = what;
}

// Means something only once reading has ended: before that, samplesDelivered is below a claimed
// length in a sound file too. Damage and a format change are tested first because they also leave
// the count short of the claim.
StreamAudioReader::Ending StreamAudioReader::getEnding() const noexcept
{
    if (damage.isNotEmpty())
        return Ending::damaged;

    if (formatChange.isNotEmpty())
        return Ending::formatChanges;

    // With 1000 samples claimed and 600 available, limit stops at 600, and the comparison with the
    // claim reports the cut.
    if ((claimedLength.has_value() && samplesDelivered < *claimedLength) || missingEndWithoutClaim.isNotEmpty())
        return Ending::cutShort;

    return Ending::whole;
}

juce::String StreamAudioReader::describeMissingEnd() const
{
    if (claimedLength.has_value() && samplesDelivered < *claimedLength)
        return "the " + juce::String (*claimedLength) + " its header claims";

    return missingEndWithoutClaim;
}
