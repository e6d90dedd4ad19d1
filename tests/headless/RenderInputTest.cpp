/*
 * Runs the renderer as a shell command on generated inputs and judges it by exit code, standard
 * error and the files left in the folder. The builders nest: samples go into a chunk and chunks
 * into a WAV or AIFF container, while FLAC and Ogg inputs come from an encoder and are then cut or
 * altered at offsets found by walking their structure. The runs of the first test share one folder
 * with fixed file names, so whatever a step creates has to be gone before the next listing is
 * compared. The second test calls the wording of a percentage directly, without a file or a
 * process.
 */
#include "RenderReport.h"
#include "support/AudioFiles.h"
#include "support/ShellScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

// What velorina-render makes of malformed and extreme inputs, each a small file built here: a
// correct render, a render with a warning, or a refusal, with the exit code the help promises,
// and nothing left behind. Every case is read as a file, from a pipe on standard input and through
// a process substitution, which must all come to the same end.
namespace
{
    using namespace AudioFiles;

    //==============================================================================
    // Files built byte by byte, so that each holds exactly the fault it stands for.
    juce::MemoryBlock bytesOf (const std::function<void (juce::MemoryOutputStream&)>& write)
    {
        // The callback runs once, before this returns, so the builders' lambdas can capture their
        // arguments by reference.
        juce::MemoryOutputStream stream;
        write (stream);
        return stream.getMemoryBlock();
    }

    // A chunk of a WAV (little-endian sizes) or AIFF (big-endian) file, padded to an even length;
    // `claimedSize` replaces the size its header gives.
    juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, bool bigEndian,
                             std::optional<juce::uint32> claimedSize = std::nullopt)
    {
        // The cast keeps the bit pattern, so a claim of 0xfffffff0 is stored as just those four
        // bytes although the int is negative. Only the header lies: the body is still written at
        // its real length.
        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            const auto size = (int) claimedSize.value_or ((juce::uint32) body.getSize());
            out.write (id, 4);
            bigEndian ? out.writeIntBigEndian (size) : out.writeInt (size);
            out << body;

            // The padding follows the real body, not the claimed size, and is not counted in the
            // header, as both formats require.
            if (body.getSize() % 2 != 0)
                out.writeByte (0);
        });
    }

    // The outer size is taken from the bytes really present, the four of `type` included, so it
    // stays true even when a chunk inside claims more than it has. A fault is thus confined to the
    // chunk that is meant to carry it.
    juce::MemoryBlock container (const char* form, const char* type, std::initializer_list<juce::MemoryBlock> chunks, bool bigEndian)
    {
        juce::MemoryBlock body (type, 4);

        for (const auto& part : chunks)
            body.append (part.getData(), part.getSize());

        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            out.write (form, 4);
            bigEndian ? out.writeIntBigEndian ((int) body.getSize()) : out.writeInt ((int) body.getSize());
            out << body;
        });
    }

    juce::MemoryBlock join (std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryBlock joined;

        for (const auto& part : parts)
            joined.append (part.getData(), part.getSize());

        return joined;
    }

    juce::MemoryBlock wav (std::initializer_list<juce::MemoryBlock> chunks) { return container ("RIFF", "WAVE", chunks, false); }
    juce::MemoryBlock aiff (std::initializer_list<juce::MemoryBlock> chunks) { return container ("FORM", "AIFF", chunks, true); }

    // The 16-byte format description. `blockAlign` is passed rather than computed from channels
    // and bits, because some cases need the three to disagree or to be packed: 12 bits in 2 bytes
    // for mono, or two 12-bit channels in 3 bytes. A channel count of 65535 survives the cast to
    // short as the bytes ff ff.
    juce::MemoryBlock wavFormatBody (int tag, int channels, int bits, int blockAlign)
    {
        constexpr int rate = 48000;

        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            out.writeShort ((short) tag);
            out.writeShort ((short) channels);
            out.writeInt (rate);
            // Bytes per second, which follows from the frame size: 48000 * 2 = 96000 for 16-bit
            // mono.
            out.writeInt (rate * blockAlign);
            out.writeShort ((short) blockAlign);
            out.writeShort ((short) bits);
        });
    }

    juce::MemoryBlock wavFormat (int tag, int channels, int bits, int blockAlign)
    {
        return chunk ("fmt ", wavFormatBody (tag, channels, bits, blockAlign), false);
    }

    // `frames` is a claim of its own, independent of the sound data that follows, so a case can
    // announce 0x7ffffff0 frames or announce 4800 and supply none.
    juce::MemoryBlock aiffFormat (int channels, juce::uint32 frames, int bits)
    {
        return chunk ("COMM", bytesOf ([&] (juce::MemoryOutputStream& out) {
                          out.writeShortBigEndian ((short) channels);
                          out.writeIntBigEndian ((int) frames);
                          out.writeShortBigEndian ((short) bits);
                          // 48000 as an 80-bit extended number: exponent, then the mantissa.
                          out.writeShortBigEndian (0x400e);
                          // The exponent 0x400e less the bias 0x3fff is 15, so the mantissa's top
                          // bit weighs 2^15 and its upper 16 bits read as a whole number: 0xbb80
                          // is 48000. The lower 48 bits are fraction and stay zero.
                          out.writeIntBigEndian ((int) 0xbb800000);
                          out.writeIntBigEndian (0);
                      }),
                      true);
    }

    // A tenth of a second at 48000 Hz, and 9600 bytes as 16-bit mono; the lengths and sizes in the
    // expected messages follow from it.
    constexpr int fixtureFrames = 4800;
    constexpr int pcmFormatTag = 1, floatFormatTag = 3;

    // A mono sine, 16-bit, as WAV (little-endian) or AIFF (big-endian) stores it, low bits cleared
    // to `bits`.
    juce::MemoryBlock sine16 (bool bigEndian, int bits = 16, int frames = fixtureFrames)
    {
        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            for (int i = 0; i < frames; ++i)
            {
                // With `bits` at 12 the mask clears the low 4 bits: sample 1 is 599 and becomes
                // 592. At 16 the mask is ~0 and changes nothing. The result is a valid 16-bit
                // sample too, which lets the same bytes serve as the 12-bit input and as its
                // 16-bit reference.
                const auto value = (short) ((int) (12000.0 * std::sin (0.05 * i)) & ~((1 << (16 - bits)) - 1));
                bigEndian ? out.writeShortBigEndian (value) : out.writeShort (value);
            }
        });
    }

    // A mono float sine with some samples replaced. With { 100, infinity } and { 200, -infinity },
    // samples 0, 200, 400 and so on end as -infinity and 100, 300 and so on as infinity, 48 of
    // 4800 in all. The interval is a divisor, so it must not be 0.
    juce::MemoryBlock floats (std::initializer_list<std::pair<int, float>> replaced, int frames = fixtureFrames)
    {
        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            for (int i = 0; i < frames; ++i)
            {
                auto value = 0.5f * (float) std::sin (0.05 * i);

                // Every `every`th sample from the first on, the later rules overriding the earlier.
                for (const auto& [every, replacement] : replaced)
                    if (i % every == 0)
                        value = replacement;

                out.writeFloat (value);
            }
        });
    }

    // An "SSND" body starts with two 32-bit fields, offset and block size, both zero here, so the
    // samples begin right after these 8 bytes. They count towards the chunk's size: a claim of
    // 0x7ffffff0 bytes leaves (2147483632 - 8) / 2 = 1073741812 frames of 16-bit mono.
    juce::MemoryBlock soundData (const juce::MemoryBlock& samples) { return join ({ juce::MemoryBlock (8, true), samples }); }

    // A mono sine written by JUCE's own FLAC (16-bit) or Ogg Vorbis writer.
    juce::MemoryBlock encoded (const juce::File& folder, const char* extension, int numSamples)
    {
        const auto file = folder.getChildFile (juce::String ("encoded") + extension);
        writeAudio (file, makeSines (1, numSamples, 48000.0, 0.5f), 48000.0, juce::String (extension) == ".ogg" ? 32 : 16);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // The bytes are in memory by now, and a leftover file would break the later check of what
        // the folder holds.
        file.deleteFile();
        return bytes;
    }

    // Clamped to what there is, so an offset beyond the end gives the whole input instead of
    // reading past it.
    juce::MemoryBlock first (const juce::MemoryBlock& bytes, size_t size) { return { bytes.getData(), juce::jmin (size, bytes.getSize()) }; }

    // FLAC: the stream information's 36-bit total length, and where the frames begin.
    constexpr size_t streamInfoTotalOffset = 8 + 13;

    // Works on its own copy, so the encoder's bytes stay as they were. The block must be long
    // enough to hold the stream information. The 8 in the offset is the "fLaC" mark and the first
    // block's header; 13 bytes further on, the length starts in the middle of a byte.
    juce::MemoryBlock withFlacLength (juce::MemoryBlock bytes, juce::uint64 total)
    {
        auto* info = static_cast<juce::uint8*> (bytes.getData()) + streamInfoTotalOffset;
        // The upper half of this byte belongs to the field before the length and is kept; the
        // lower half takes bits 32 to 35 of the total. For 2^32 it becomes 1 and the four bytes
        // below become 0.
        info[0] = (juce::uint8) ((info[0] & 0xf0) | ((total >> 32) & 0x0f));

        // The remaining 32 bits, highest byte first: the shift goes 24, 16, 8, 0.
        for (int i = 1; i < 5; ++i)
            info[i] = (juce::uint8) (total >> (8 * (4 - i)));

        return bytes;
    }

    // Steps over the metadata blocks after the 4-byte "fLaC" mark. Half-way between this offset
    // and the end lies within the audio frames, which is where the cases cut or damage the stream
    // without touching its headers.
    size_t flacFramesStart (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        size_t position = 4;

        for (bool last = false; ! last && position + 4 <= bytes.getSize();)
        {
            last = (data[position] & 0x80) != 0;
            // A block is a 4-byte header and a body whose length is the header's last three bytes,
            // big-endian. The first block's body of 34 bytes moves the position from 4 to 42; if
            // it was marked as the last, the frames start there.
            position += 4 + (size_t) ((data[position + 1] << 16) | (data[position + 2] << 8) | data[position + 3]);
        }

        return position;
    }

    // Changes one bit and keeps the length, so this is damage rather than truncation. `position`
    // must lie inside the block.
    juce::MemoryBlock withByteFlipped (juce::MemoryBlock bytes, size_t position)
    {
        static_cast<juce::uint8*> (bytes.getData())[position] ^= 0x10;
        return bytes;
    }

    // Ogg: where each page starts, and whether it holds audio (a granule position above 0).
    std::vector<std::pair<size_t, bool>> oggPages (const juce::MemoryBlock& bytes)
    {
        // Expects a complete stream as the encoder wrote it, since a page's size is worked out
        // from its own header. The walk ends at the first position without room for a 27-byte
        // header or without the "OggS" mark.
        std::vector<std::pair<size_t, bool>> pages;
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());

        for (size_t position = 0; position + 27 <= bytes.getSize() && std::memcmp (data + position, "OggS", 4) == 0;)
        {
            // Read as signed, because a page on which no packet ends carries -1; that page then
            // counts as holding no audio, as do the header pages with 0.
            const auto granule = (juce::int64) juce::ByteOrder::littleEndianInt64 (data + position + 6);
            const auto numSegments = (size_t) data[position + 26];
            size_t bodySize = 0;

            // The body's size is not stored as such: it is the sum of the segment table, one byte
            // per segment, right after the fixed header.
            for (size_t i = 0; i < numSegments; ++i)
                bodySize += data[position + 27 + i];

            pages.push_back ({ position, granule > 0 });
            position += 27 + numSegments + bodySize;
        }

        return pages;
    }

    size_t firstAudioPage (const juce::MemoryBlock& bytes)
    {
        for (const auto& [start, holdsAudio] : oggPages (bytes))
            if (holdsAudio)
                return start;

        // Without an audio page the end of the input is returned, so a cut there removes nothing.
        return bytes.getSize();
    }

    //==============================================================================
    enum class Outcome
    {
        rendered,                     // exit 0, the output as long as `length`
        renderedWhatTheWarningSays,   // exit 0, the output as long as the "after N samples" of its warning
        refused                       // exit 1, no output
    };

    struct Case
    {
        const char* what;
        // Called when the case's turn comes, not when the table is built, as the encoded inputs
        // need the test folder for a temporary file.
        std::function<juce::MemoryBlock (const juce::File& folder)> make;
        Outcome outcome;
        // A part of the text is enough to match. An empty string means more than "anything goes":
        // standard error then has to be empty.
        const char* message;   // in the warning or the error, after the input's name
        // Compared only for `rendered`. Where a stream is cut or damaged, the count depends on how
        // the encoder divided it, so it is taken from the warning instead.
        int length = 0;
        const char* flags = "";
        // When set, makes an input whose render has to match this one sample for sample, such as
        // the same bytes declared as 16-bit instead of 12-bit.
        std::function<juce::MemoryBlock (const juce::File& folder)> sameRenderAs = {};
    };

    // The ways the same bytes reach the renderer; the extension-less name leaves their format to
    // their contents.
    struct Path
    {
        const char* name;
        // The renderer has to come last in the pipeline, because the flags are appended to the end
        // of this string.
        const char* command;
    };

    const Path paths[] {
        { "file", "\"$R\" input.bin out.wav" },
        { "pipe on standard input", "cat input.bin | \"$R\" - out.wav" },
        { "process substitution", "\"$R\" <(cat input.bin) out.wav" },
    };

    // "ended after 4800 samples (0.1 s)" gives 4800. Text without " after " gives 0, which the
    // test rejects separately.
    int samplesNamedIn (const juce::String& message)
    {
        return message.fromFirstOccurrenceOf (" after ", false, false).upToFirstOccurrenceOf (" sample", false, false).getIntValue();
    }
}

TEST (RenderInput, EveryInputEndsInARenderAWarningOrARefusalWhateverPathItComesBy)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    // 20000 samples at 48000 Hz are the 0.417 s of the first case's message. The Ogg stream has to
    // span several pages so that audio remains once its last page is removed.
    constexpr int flacLength = 20000, oggLength = 480000;   // ten seconds of a sine fill a few Ogg pages

    // clang-format off
    const Case cases[] {
        { "FLAC claiming an hour",
          [] (auto& f) { return withFlacLength (encoded (f, ".flac", flacLength), 48000ull * 3600); },
          Outcome::rendered, "ended after 20000 samples (0.417 s), before the 172800000 its header claims (is it cut short?)", flacLength },
        { "FLAC claiming 2^32 samples",
          [] (auto& f) { return withFlacLength (encoded (f, ".flac", flacLength), 1ull << 32); },
          Outcome::rendered, "before the 4294967296 its header claims", flacLength },
        { "FLAC cut mid-frame",
          [] (auto& f) { const auto b = encoded (f, ".flac", flacLength); return first (b, (flacFramesStart (b) + b.getSize()) / 2); },
          Outcome::renderedWhatTheWarningSays, "before the 20000 its header claims (is it cut short?); the " },
        { "FLAC of its stream information only",
          [] (auto& f) { const auto b = encoded (f, ".flac", flacLength); return first (b, flacFramesStart (b)); },
          Outcome::refused, "holds no audio: it ends before its first sample, and before the 20000 its header claims" },
        { "FLAC with a bit flipped",
          [] (auto& f) { const auto b = encoded (f, ".flac", flacLength); return withByteFlipped (b, (flacFramesStart (b) + b.getSize()) / 2); },
          Outcome::renderedWhatTheWarningSays, "samples before it were rendered, the rest of the input was not" },
        { "Ogg without its last page",
          [] (auto& f) { const auto b = encoded (f, ".ogg", oggLength); return first (b, oggPages (b).back().first); },
          Outcome::renderedWhatTheWarningSays, "before its last page, which ends an Ogg stream (is it cut short?)" },
        { "Ogg cut inside its first audio page",
          [] (auto& f) { const auto b = encoded (f, ".ogg", oggLength); return first (b, firstAudioPage (b) + 100); },
          Outcome::refused, "holds no audio: it ends before its first sample" },
        { "WAV claiming more than it holds",
          [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16 (false), false, 0x7ffffff0) }); },
          Outcome::rendered, "ended after 4800 samples (0.1 s), before the 1073741816 its header claims", fixtureFrames },
        { "AIFF claiming more than it holds",
          [] (auto&) { return aiff ({ aiffFormat (1, 0x7ffffff0, 16), chunk ("SSND", soundData (sine16 (true)), true, 0x7ffffff0) }); },
          Outcome::rendered, "ended after 4800 samples (0.1 s), before the 1073741812 its header claims", fixtureFrames },
        { "AIFF without sound data",
          [] (auto&) { return aiff ({ aiffFormat (1, fixtureFrames, 16) }); },
          Outcome::refused, "holds no sound data: its format (\"COMM\" chunk) announces 4800 frames, but no \"SSND\" chunk follows" },
        { "AIFF with its sound data first",
          [] (auto&) { return aiff ({ chunk ("SSND", soundData (sine16 (true)), true), aiffFormat (1, fixtureFrames, 16) }); },
          Outcome::refused, "has its sound data (\"SSND\" chunk) before its format (\"COMM\" chunk), so it cannot be read in order" },
        { "WAV of 12-bit samples",
          [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 12, 2), chunk ("data", sine16 (false, 12), false) }); },
          Outcome::rendered, "", fixtureFrames, "",
          [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16 (false, 12), false) }); } },
        { "WAV of 7-bit samples",
          [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 7, 1), chunk ("data", juce::MemoryBlock (fixtureFrames, true), false) }); },
          Outcome::rendered, "", fixtureFrames, "",
          [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 8, 1), chunk ("data", juce::MemoryBlock (fixtureFrames, true), false) }); } },
        { "WAV of 12-bit samples packed",
          [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 2, 12, 3), chunk ("data", sine16 (false), false) }); },
          Outcome::refused, "holds 12-bit PCM samples packed 3 bytes to a frame of 2 channels, which are not supported" },
        { "WAV of 16-bit float samples",
          [] (auto&) { return wav ({ wavFormat (floatFormatTag, 1, 16, 2), chunk ("data", sine16 (false), false) }); },
          Outcome::refused, "holds 16-bit float samples, which are not supported; accepted WAV samples are" },
        { "WAV of 64-bit float samples",
          [] (auto&) { return wav ({ wavFormat (floatFormatTag, 1, 64, 8), chunk ("data", sine16 (false), false) }); },
          Outcome::refused, "holds 64-bit float samples, which are not supported; accepted WAV samples are 8, 16, 24 or 32-bit PCM "
                            "(also fewer bits in as many bytes) and 32-bit float; " },
        { "WAV with its format after its data",
          [] (auto&) { return wav ({ chunk ("data", sine16 (false), false), wavFormat (pcmFormatTag, 1, 16, 2) }); },
          Outcome::refused, "has its audio data before its format (the \"fmt \" chunk comes after the \"data\" chunk, or not at all)" },
        { "WAV whose format claims 0xFFFFFFF0 bytes",
          [] (auto&) { return wav ({ chunk ("fmt ", wavFormatBody (pcmFormatTag, 1, 16, 2), false, 0xfffffff0), chunk ("data", sine16 (false), false) }); },
          Outcome::refused, "has a \"fmt \" chunk that claims 4294967280 bytes, more than the 9644 the input holds, so its audio data" },
        { "WAV of 65535 channels",
          [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 65535, 16, 2), chunk ("data", sine16 (false), false) }); },
          Outcome::refused, "has 65535 channels; only mono and stereo files are accepted" },
        { "infinite samples into 16 bits",
          [=] (auto&) { return wav ({ wavFormat (floatFormatTag, 1, 32, 4), chunk ("data", floats ({ { 100, infinity }, { 200, -infinity } }), false) }); },
          Outcome::rendered, "1 % of the input's samples (48 of 4800) were not finite (NaN or infinite); they were rendered as silence",
          fixtureFrames, "--bits 16" },
        { "empty",
          [] (auto&) { return juce::MemoryBlock(); },
          Outcome::refused, "is empty; accepted: WAV, AIFF, FLAC and Ogg Vorbis" },
    };
    // clang-format on

    const auto folder = makeTestFolder();
    // The commands name these files relative to the folder they are run in, so the names here and
    // in `paths` have to agree.
    const auto input = folder.getChildFile ("input.bin");
    const auto output = folder.getChildFile ("out.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = c.make (folder);
        // The file is created explicitly because the "empty" case needs one of 0 bytes, whereas
        // JUCE's replaceWithData deletes the file when given no data.
        ASSERT_TRUE (input.deleteFile() && input.create() && input.appendData (bytes.getData(), bytes.getSize()));

        std::optional<AudioFile> reference;

        // The reference is rendered once per case, to the same output name, and both files are
        // deleted before the paths are tried. Otherwise the listing below would show same.bin, and
        // an old out.wav could pass for a new render.
        if (c.sameRenderAs)
        {
            const auto same = c.sameRenderAs (folder);
            const auto sameFile = folder.getChildFile ("same.bin");
            sameFile.replaceWithData (same.getData(), same.getSize());
            ASSERT_EQ (ShellScript::run ("\"$R\" same.bin out.wav --quiet", folder).exitCode, 0);
            reference = readAudio (output);
            sameFile.deleteFile();
            output.deleteFile();
        }

        for (const auto& path : paths)
        {
            SCOPED_TRACE (path.name);
            const auto result = ShellScript::run (juce::String (path.command) + " --quiet " + c.flags, folder);
            const auto& messages = result.standardError;

            EXPECT_EQ (result.exitCode, c.outcome == Outcome::refused ? 1 : 0) << messages;
            EXPECT_TRUE (messages.contains (c.message)) << messages;
            // Catches a warning where none is expected. It relies on --quiet to keep ordinary
            // progress and summaries off standard error.
            EXPECT_EQ (juce::String (c.message).isEmpty(), messages.isEmpty()) << messages;
            // Also catches "-inf dB", which contains the same text.
            EXPECT_FALSE (messages.contains ("inf dB")) << messages;

            const auto rendered = c.outcome != Outcome::refused;
            // The whole listing is compared, so a temporary or partly written file fails the case
            // just as a missing output does.
            EXPECT_EQ (filesBelow (folder).joinIntoString (" "), rendered ? "input.bin out.wav" : "input.bin") << "a file was left behind, or none written";

            // A missing output has already failed the listing above; going on would only try to
            // read a file that is not there.
            if (! rendered || ! output.existsAsFile())
                continue;

            const auto audio = readAudio (output);
            EXPECT_EQ (audio.audio.getNumSamples(), c.outcome == Outcome::rendered ? c.length : samplesNamedIn (messages));
            // Needed besides the comparison above: if the warning named no number, 0 would be
            // expected and an empty render would match it.
            EXPECT_GT (audio.audio.getNumSamples(), 0);

            if (reference.has_value())
            {
                const auto* samples = audio.audio.getReadPointer (0);
                // The lengths are compared first, as std::equal would otherwise read past the end
                // of a shorter reference. Equality is exact, with no tolerance, on the first
                // channel.
                EXPECT_TRUE (reference->audio.getNumSamples() == audio.audio.getNumSamples()
                             && std::equal (samples, samples + audio.audio.getNumSamples(), reference->audio.getReadPointer (0)))
                    << "it renders as the same samples in their whole bytes do";
            }

            // Each path has to write its own output; a file left by the previous one would hide
            // that it wrote none.
            output.deleteFile();
        }
    }
}

// The share of an input's samples that were not finite, as its warning gives it: a tiny share is
// never "0 %", and only all of them are "100 %".
TEST (RenderInput, TheShareOfSamplesThatAreNotFiniteIsNeverShownAsNoneOrAllUnlessItIs)
{
    struct Case
    {
        juce::int64 part, whole;
        const char* shown;
    };

    // The rows sit on both sides of each change of wording. From 1 % up the share is a whole
    // number (12.34 % is "12 %"), below that it has two decimals (1 of 4800 is 0.0208 %). 995 of
    // 1000 is 99.5 %, which would round to 100 and so becomes "more than 99 %", while 994 rounds
    // to 99.
    const Case cases[] {
        { 96, 9600, "1 %" },
        { 1, 4800, "0.02 %" },
        { 1, 10000000, "less than 0.01 %" },
        { 25, 10000, "0.25 %" },
        { 1234, 10000, "12 %" },
        { 8652, 9600, "90 %" },
        { 9599, 9600, "more than 99 %" },
        { 9600, 9600, "100 %" },
        { 995, 1000, "more than 99 %" },
        { 994, 1000, "99 %" },
    };

    // The counts are added to a failure's message because several rows share the same expected
    // text.
    for (const auto& c : cases)
        EXPECT_EQ (RenderReport::describeShare (c.part, c.whole), c.shown) << c.part << " of " << c.whole;
}
