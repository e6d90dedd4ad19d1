/*
 * Opens an audio file or standard input and wraps the matching decoder as a sample source for the
 * renderer. The first 12 bytes are peeked to choose the decoder, whose constructor then reads the
 * header from the start; channels and rate are checked before anything is handed out. Ownership
 * moves one way: the input goes into the decoder, the decoder into DecodedSamples, and that into
 * the returned AudioInput. Once reading has ended, checkEnding turns the way it ended into a
 * warning, or into a failure when no sample came out.
 */
#include "AudioFileInput.h"
#include "commandline/CommandLineValues.h"
#include "commandline/Interruption.h"
#include "decoders/AiffStreamReader.h"
#include "decoders/FlacStreamReader.h"
#include "decoders/OggVorbisStreamReader.h"
#include "decoders/WavStreamReader.h"
#include "writers/StandardStreams.h"

#include <cstring>
#include <unistd.h>

namespace
{
    constexpr double lowestSampleRate = 1000.0;
    constexpr double highestSampleRate = 768000.0;
    // Just enough for a tag at byte 0, a size at byte 4 and a form type at byte 8.
    constexpr int signatureBytes = 12;

    // Runs on a constructed reader, since the decoder's constructor is what fills in the channels
    // and the rate.
    void checkChannelsAndRate (const StreamAudioReader& reader)
    {
        reader.checkChannelCount();

        const auto rate = reader.sampleRate;
        const auto rateText = std::isfinite (rate) ? "a sample rate of " + CommandLineValues::formatNumber (rate) + " Hz"
                                                   : juce::String ("no valid sample rate");

        // Written as a negated range test so that a rate that is not a number, for which both
        // comparisons are false, is refused too.
        if (! (rate >= lowestSampleRate && rate <= highestSampleRate))
            reader.getName().fail ("has " + rateText + "; accepted: " + juce::String (lowestSampleRate, 0) + " to "
                                   + juce::String (highestSampleRate, 0) + " Hz");
    }

    // Compares four-byte tags. The size test keeps bytes that were not peeked out of the
    // comparison: an input of 10 bytes cannot match a tag at offset 8.
    bool startsWith (const char* bytes, int size, int offset, const char* text)
    {
        return size >= offset + 4 && std::memcmp (bytes + offset, text, 4) == 0;
    }

    // The decoder for what the input's first bytes say it holds.
    std::unique_ptr<StreamAudioReader> createReader (std::unique_ptr<SequentialInput> source, const InputName& name)
    {
        char signature[signatureBytes];
        // Peeking leaves the bytes in place, and the decoders depend on that: the WAV reader, for
        // one, reads its file header again from byte 0.
        const auto size = source->peek (signature, signatureBytes);
        const auto is = [&] (int offset, const char* text) { return startsWith (signature, size, offset, text); };

        // RIFF is a container for other kinds of data as well, so the form type at byte 8 has to
        // match too.
        if ((is (0, "RIFF") || is (0, "RF64")) && is (8, "WAVE"))
            return std::make_unique<WavStreamReader> (std::move (source), name);

        if (is (0, "FORM") && (is (8, "AIFF") || is (8, "AIFC")))
            return std::make_unique<AiffStreamReader> (std::move (source), name);

        if (is (0, "fLaC"))
            return std::make_unique<FlacStreamReader> (std::move (source), name, false);

        // libFLAC skips an ID3 tag in front of the stream.
        if (size >= 3 && std::memcmp (signature, "ID3", 3) == 0)
            return std::make_unique<FlacStreamReader> (std::move (source), name, true);

        if (is (0, "OggS"))
            return std::make_unique<OggVorbisStreamReader> (std::move (source), name);

        // An input without a single byte matches no tag and gets its own message, which tells an
        // empty pipe or file from an unknown format.
        if (size == 0)
            name.fail (juce::String ("is empty; ") + StreamAudioReader::acceptedFormats);

        name.fail (juce::String ("is not in a known audio format (or is damaged); ") + StreamAudioReader::acceptedFormats);
    }

    // The decoded samples, and how they ended.
    class DecodedSamples : public SampleSource
    {
    public:
        explicit DecodedSamples (std::unique_ptr<StreamAudioReader> readerToUse) : reader (std::move (readerToUse)) {}

        int read (juce::AudioBuffer<float>& buffer, int numSamples) override { return reader->readNext (buffer, numSamples); }

        // Meaningful only after read has returned fewer samples than asked, because the ending is
        // not known before. Gives no warning for a whole input and one for the others; with
        // nothing delivered, those fail instead, as there would be nothing to render.
        juce::StringArray checkEnding() override
        {
            const auto delivered = reader->getSamplesDelivered();
            const auto& name = reader->getName();
            const auto deliveredText = juce::String (delivered) + (delivered == 1 ? " sample" : " samples");

            switch (reader->getEnding())
            {
                case StreamAudioReader::Ending::whole: return {};

                case StreamAudioReader::Ending::damaged:
                    if (delivered == 0)
                        name.fail ("holds no audio that can be decoded: it is damaged before its first sample ("
                                   + reader->getDamage() + ")");

                    return { name.getText() + " is damaged after " + deliveredText + " (" + describeTime (delivered)
                             + "): the decoder found " + reader->getDamage() + "; the " + deliveredText
                             + " before it were rendered, the rest of the input was not" };

                case StreamAudioReader::Ending::formatChanges:
                    if (delivered == 0)
                        name.fail ("changes to " + reader->getFormatChange() + " before its first sample");

                    return { name.getText() + " changes after " + deliveredText + " (" + describeTime (delivered) + ") to "
                             + reader->getFormatChange() + "; one render keeps one format, so the " + deliveredText
                             + " before the change were rendered, the rest of the input was not" };

                // Leaves the switch for the code below, so everything after it deals with an input
                // that stopped early.
                case StreamAudioReader::Ending::cutShort:
                    break;
            }

            const auto claim = reader->describeMissingEnd();

            if (delivered == 0)
                name.fail ("holds no audio: it ends before its first sample, and before " + claim + " (is it cut short?)");

            return { name.getText() + " ended after " + deliveredText + " (" + describeTime (delivered) + "), before "
                     + claim + " (is it cut short?); the " + deliveredText + " it holds were rendered" };
        }

    private:
        // To the millisecond, without trailing zeros: "0.003 s", "0.42 s", "3600 s".
        juce::String describeTime (juce::int64 samples) const
        {
            // At 48000 Hz, 20160 samples give "0.420" and then "0.42". The zeros are trimmed
            // before the point, so "3600.000" stops at "3600." and keeps its own zeros.
            auto text = juce::String ((double) samples / reader->sampleRate, 3);
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
            return (text.isEmpty() ? juce::String ("0") : text) + " s";
        }

        std::unique_ptr<StreamAudioReader> reader;
    };

    AudioInput open (std::unique_ptr<SequentialInput> source, const InputName& name, const juce::String& shortName)
    {
        std::unique_ptr<StreamAudioReader> reader;

        // Constructing a decoder already reads the header, so both a damaged file and an
        // interrupted read can surface here as the same kind of failure.
        try
        {
            reader = createReader (std::move (source), name);
        }
        catch (const CommandLineValues::Failure&)
        {
            // A signal that ends a read makes the input look short: it is the signal that counts.
            if (ScopedInterruptHandler::requested())
                ScopedInterruptHandler::fail ("nothing was written");

            // No signal was seen, so the decoder's own message goes on to the caller.
            throw;
        }

        // From here on the channel count and the rate are within range, and describeTime can
        // divide by the rate.
        checkChannelsAndRate (*reader);

        // The fields are copied out first, because the last assignment moves the reader away and
        // leaves the pointer empty.
        AudioInput opened;
        opened.numChannels = (int) reader->numChannels;
        opened.sampleRate = reader->sampleRate;
        opened.lengthInSamples = reader->getClaimedLength();
        opened.bitsPerSample = (int) reader->bitsPerSample;
        opened.isFloat = reader->usesFloatingPointData;
        opened.name = shortName;
        opened.samples = std::make_unique<DecodedSamples> (std::move (reader));
        return opened;
    }
}

// The descriptor is examined before anything reads from it, so an unusable standard input gives a
// message about the command line's "-" rather than one about an audio format.
AudioInput openStandardInput()
{
    const auto name = InputName::forStandardInput();
    const auto problem = StandardStreams::describeUnusable (STDIN_FILENO, false);

    if (problem.isNotEmpty())
        name.fail (problem + "; \"-\" as IN reads audio piped in, e.g. sox in.w64 -t wav - | velorina-render - out.wav");

    return open (SequentialInput::openStandardInput(), name, "standard input");
}

// Messages about the input use the InputName; the bare file name goes along separately for the
// summary.
AudioInput openAudioInput (const juce::File& file)
{
    const auto name = InputName::forFile (file);
    return open (SequentialInput::open (file, name), name, file.getFileName());
}
