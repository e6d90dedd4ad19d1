/*
 * Builds small audio files in memory from byte-level writers, then feeds one table of cases to two
 * tests. The first runs the renderer through a shell on each case and checks its exit code,
 * messages, output length and leftover files. The second opens the same bytes through the
 * renderer's input classes in this process and compares the frames with those libsndfile gives.
 * Both work in a test folder that the case builders also use for scratch files, so a builder has
 * to remove what it writes. A last test checks how the share of non-finite samples is put into
 * words.
 */
#include "commandline/CommandLineValues.h"
#include "render/AudioFileInput.h"
#include "render/RenderReport.h"
#include "support/AudioFiles.h"
#include "support/ShellScript.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

// What velorina-render makes of malformed and extreme inputs, each a small file built here: a
// correct render, a render with a warning, or a refusal, with the exit code the help promises,
// and nothing left behind. Every case is read as a file, from a pipe on standard input, through a
// process substitution and from a FIFO, which must all come to the same end.
namespace
{
    using namespace AudioFiles;

    //==============================================================================
    // Files built byte by byte, so that each holds exactly the fault it stands for.
    juce::MemoryBlock bytesOf (const std::function<void (juce::MemoryOutputStream&)>& write)
    {
        // The callback runs to its end before this function returns, so callers may capture their
        // locals by reference.
        juce::MemoryOutputStream stream;
        write (stream);
        return stream.getMemoryBlock();
    }

    // A chunk of a WAV (little-endian sizes) or AIFF (big-endian) file, padded to an even length;
    // `claimedSize` replaces the size its header gives.
    juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, bool bigEndian,
                             std::optional<juce::uint32> claimedSize = std::nullopt)
    {
        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            // A claimed size changes the header alone: the body is still written whole, which is
            // how a chunk comes to lie about its length. The cast keeps all 32 bits, so 0xffffffff
            // goes out as four bytes of 0xff. A claim of 0x7ffffff0 bytes over 2-byte mono frames
            // reads as 2147483632 / 2 = 1073741816 frames, the number the expected warning quotes.
            const auto size = (int) claimedSize.value_or ((juce::uint32) body.getSize());
            out.write (id, 4);
            // Byte order applies to the size field only. The body is copied as it is, so samples
            // for an AIFF must already have been written big-endian.
            bigEndian ? out.writeIntBigEndian (size) : out.writeInt (size);
            out << body;

            // The pad byte is not counted in the size: a body of 5101 bytes says 5101 and takes up
            // 5102. Without it the next chunk would start on an odd offset, where a reader that
            // follows the RIFF or AIFF rules does not look.
            if (body.getSize() % 2 != 0)
                out.writeByte (0);
        });
    }

    // The outer size counts the form type and the chunks as really written, so it stays true even
    // when a chunk inside claims something else. A WAV of a 16-byte format and 9600 bytes of
    // samples takes 12 + 24 + 9608 = 9644 bytes, the total that the refusal of an oversized "fmt "
    // chunk names.
    juce::MemoryBlock container (const char* form, const char* type, std::initializer_list<juce::MemoryBlock> chunks, bool bigEndian)
    {
        // The four letters of the type belong to the body, since the size in a RIFF or FORM header
        // covers them.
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

    // A size beyond the end is clamped and gives the whole block, so cutting past the end changes
    // nothing instead of reading outside the data.
    juce::MemoryBlock first (const juce::MemoryBlock& bytes, size_t size) { return { bytes.getData(), juce::jmin (size, bytes.getSize()) }; }

    juce::MemoryBlock wav (std::initializer_list<juce::MemoryBlock> chunks) { return container ("RIFF", "WAVE", chunks, false); }
    juce::MemoryBlock aiff (std::initializer_list<juce::MemoryBlock> chunks) { return container ("FORM", "AIFF", chunks, true); }

    // Writes the 16 bytes of a plain format chunk. Block align is a parameter of its own, not
    // worked out from channels and bits, so that a case can make them disagree: 2 channels of 12
    // bits with a block align of 3 leave fewer than the 4 bytes that two 2-byte samples need.
    juce::MemoryBlock wavFormatBody (int tag, int channels, int bits, int blockAlign)
    {
        constexpr int rate = 48000;

        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            // The casts to short keep the low 16 bits, so a tag of 0xfffe or a count of 65535
            // channels reaches the file unchanged although neither fits a signed short.
            out.writeShort ((short) tag);
            out.writeShort ((short) channels);
            out.writeInt (rate);
            out.writeInt (rate * blockAlign);
            out.writeShort ((short) blockAlign);
            out.writeShort ((short) bits);
        });
    }

    juce::MemoryBlock wavFormat (int tag, int channels, int bits, int blockAlign)
    {
        return chunk ("fmt ", wavFormatBody (tag, channels, bits, blockAlign), false);
    }

    // The body is 2 + 4 + 2 + 10 = 18 bytes, a length that aiffCFormat relies on. The frame count
    // is independent of the sound data, so it can promise more than follows.
    juce::MemoryBlock aiffFormat (int channels, juce::uint32 frames, int bits)
    {
        return chunk ("COMM", bytesOf ([&] (juce::MemoryOutputStream& out) {
                          out.writeShortBigEndian ((short) channels);
                          out.writeIntBigEndian ((int) frames);
                          out.writeShortBigEndian ((short) bits);
                          // 48000 as an 80-bit extended number: exponent, then the mantissa.
                          out.writeShortBigEndian (0x400e);
                          // The exponent 0x400e is 16398, which less the bias of 16383 leaves 15.
                          // The mantissa's top half is 48000 (0xbb80) moved up so that its leading
                          // bit is set, as the extended format wants it.
                          out.writeIntBigEndian ((int) 0xbb800000);
                          out.writeIntBigEndian (0);
                      }),
                      true);
    }

    // At 48000 Hz this is the 0.1 s the messages speak of, and 9600 bytes as 16-bit mono.
    constexpr int fixtureFrames = 4800;
    constexpr int pcmFormatTag = 1, floatFormatTag = 3;

    // A mono sine, 16-bit, as WAV (little-endian) or AIFF (big-endian) stores it, low bits cleared
    // to `bits`.
    juce::MemoryBlock sine16 (bool bigEndian, int bits = 16, int frames = fixtureFrames)
    {
        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            for (int i = 0; i < frames; ++i)
            {
                // For 12 bits the mask is ~15 and clears the low four bits, leaving the sample
                // left-justified in its two bytes; for 16 bits it is ~0 and changes nothing. That
                // lets a 12-bit file and a 16-bit file share the same data and be expected to
                // render alike.
                const auto value = (short) ((int) (12000.0 * std::sin (0.05 * i)) & ~((1 << (16 - bits)) - 1));
                bigEndian ? out.writeShortBigEndian (value) : out.writeShort (value);
            }
        });
    }

    // Each pair is a step and a value. With { 100, infinity } and { 200, -infinity }, 4800 frames
    // get 48 replaced samples: the 24 at multiples of 200 become negative infinity, the other 24
    // positive. Hence the "48 of 4800" and "1 %" in the expected warning.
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

                // Written little-endian, so the result suits a WAV and not an AIFF.
                out.writeFloat (value);
            }
        });
    }

    // An SSND chunk opens with two 32-bit fields, offset and block size, before its first frame.
    // Both are zero here, and leaving them out would make a reader take the first 8 bytes of sound
    // for them.
    juce::MemoryBlock soundData (const juce::MemoryBlock& samples) { return join ({ juce::MemoryBlock (8, true), samples }); }

    // The same sine as `floats`, as 64-bit floats.
    juce::MemoryBlock doubles (bool bigEndian)
    {
        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            for (int i = 0; i < fixtureFrames; ++i)
            {
                // The value is rounded to a float before it is widened. Widening is exact, so a
                // reader that converts back to 32 bits gets the very samples of `floats`, and the
                // two renders can be compared for equality.
                const auto value = (double) (0.5f * (float) std::sin (0.05 * i));
                bigEndian ? out.writeDoubleBigEndian (value) : out.writeDouble (value);
            }
        });
    }

    // A stereo sine of 24-bit samples, packed in 3 bytes each or left-justified in slots of 4.
    juce::MemoryBlock stereoSine24 (int slotBytes)
    {
        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            for (int i = 0; i < fixtureFrames; ++i)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    // The peak of 3000000 stays within the 8388607 a signed 24-bit sample can
                    // hold, so the three bytes written below carry the whole value. The second
                    // channel runs at twice the frequency, which makes swapped or merged channels
                    // differ.
                    const auto value = (int) (3000000.0 * std::sin (0.05 * i * (channel + 1)));

                    // In little-endian order the lowest byte comes first, so a zero here puts the
                    // 24 bits at the top of the 32-bit slot. Frames are then 8 bytes instead of 6,
                    // as the block align of each case says.
                    if (slotBytes == 4)
                        out.writeByte (0);

                    out.writeByte ((char) value);
                    out.writeByte ((char) (value >> 8));
                    out.writeByte ((char) (value >> 16));
                }
            }
        });
    }

    // A stereo sine of 16-bit samples, with a third channel of padding in every frame where asked.
    juce::MemoryBlock stereoSine16 (bool padChannel)
    {
        return bytesOf ([&] (juce::MemoryOutputStream& out) {
            for (int i = 0; i < fixtureFrames; ++i)
            {
                out.writeShort ((short) (12000.0 * std::sin (0.05 * i)));
                out.writeShort ((short) (9000.0 * std::sin (0.08 * i)));

                // The padding is not zero, so a reader that took it for audio would give different
                // samples rather than a quiet extra value. Frames grow from 4 bytes to 6 while the
                // format still says 2 channels.
                if (padChannel)
                    out.writeShort (0x5a5a);
            }
        });
    }

    // Text that would render as loud noise were it taken for samples.
    juce::MemoryBlock text (size_t size)
    {
        // As 16-bit samples the letter x reads 0x7878, which is 30840 of 32767: a chunk of text
        // read as audio cannot pass for silence.
        juce::MemoryBlock bytes (size);
        bytes.fillWith ('x');
        return bytes;
    }

    // The chunks that writers put after the samples: a LIST of text, an ID3 tag.
    juce::MemoryBlock listChunk (bool bigEndian = false)
    {
        // The inner text has an odd length on purpose of the padding: the body comes to 4 + 8 +
        // 5101 + 1 = 5114 bytes, and the LIST size has to include the inner pad byte.
        return chunk ("LIST", join ({ juce::MemoryBlock ("INFO", 4), chunk ("ICMT", text (5101), bigEndian) }), bigEndian);
    }

    // The header's length is passed as 10 because it holds zero bytes, at which a plain C string
    // would end. Its last byte, 0x20, is the tag's size and has to match the 32 bytes of text
    // after it.
    juce::MemoryBlock id3Chunk() { return chunk ("id3 ", join ({ juce::MemoryBlock ("ID3\x04\0\0\0\0\0\x20", 10), text (32) }), false); }

    // The 16-bit sine with a chunk's header, whose size does not fit, in the middle of its samples.
    juce::MemoryBlock sine16HoldingAChunkName()
    {
        auto samples = sine16 (false);
        const auto header = chunk ("LIST", text (8), false);
        // Only the 8 header bytes are copied, over samples 1000 to 1003. They claim a body of 8
        // bytes, after which more samples follow and no further chunk, so a reader that looks for
        // the end of the data by chunk name alone would stop at byte 2000.
        samples.copyFrom (header.getData(), 2000, 8);
        return samples;
    }

    juce::MemoryBlock aiffC (std::initializer_list<juce::MemoryBlock> chunks) { return container ("FORM", "AIFC", chunks, true); }

    // Extends the plain AIFF format chunk by the compression type that AIFF-C adds, then repairs
    // its size.
    juce::MemoryBlock aiffCFormat (int channels, int bits, const char* type)
    {
        // Keeps the 8-byte chunk header and the 18 bytes of the body, to which the new fields are
        // appended.
        auto body = first (aiffFormat (channels, fixtureFrames, bits), 8 + 18);
        body.append (type, 4);
        body.append ("\0\0", 2);   // the compression's name, as an empty Pascal string
        // The header still says 18 at this point. The block is now 26 + 4 + 2 = 32 bytes, so the
        // body's size is 24; it is swapped to big-endian and written over bytes 4 to 7. Without
        // this a reader would look for the next chunk 6 bytes too early.
        const auto size = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) body.getSize() - 8);
        body.copyFrom (&size, 4, 4);
        return body;
    }

    // An Ogg stream of one page that holds one packet, as the first page of another codec's stream.
    juce::MemoryBlock oggPageOf (const char* packetText, size_t size)
    {
        ogg_stream_state stream;
        ogg_stream_init (&stream, 1234);
        ogg_packet packet {};
        // The length travels apart from the text because the packet holds zero bytes. The cast
        // only satisfies the C interface: libogg copies the packet into the stream's own buffer.
        packet.packet = (unsigned char*) packetText;
        packet.bytes = (long) size;
        // Marks the packet as the first of its stream, so that the page is flagged as the
        // beginning of one.
        packet.b_o_s = 1;
        ogg_stream_packetin (&stream, &packet);
        ogg_page page;
        juce::MemoryBlock bytes;

        // Flushing forces a page out even though a packet this small would not fill one. The page
        // points into the stream's memory, so its bytes have to be copied before the next flush or
        // the clear.
        while (ogg_stream_flush (&stream, &page) != 0)
        {
            bytes.append (page.header, (size_t) page.header_len);
            bytes.append (page.body, (size_t) page.body_len);
        }

        ogg_stream_clear (&stream);
        return bytes;
    }

    // A mono sine written by JUCE's own FLAC (16-bit) or Ogg Vorbis writer. Each Ogg stream written
    // has a serial number of its own, so that two of them make a chained stream.
    juce::MemoryBlock encoded (const juce::File& folder, const char* extension, int numSamples, double sampleRate = 48000.0)
    {
        // The extension picks the format, and the same name is used again on each call with that
        // extension.
        const auto file = folder.getChildFile (juce::String ("encoded") + extension);
        writeAudio (file, makeSines (1, numSamples, sampleRate, 0.5f), sampleRate, juce::String (extension) == ".ogg" ? 32 : 16);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // The folder is the one whose contents the first test lists after each run, so a file left
        // here would count as something the renderer left behind.
        file.deleteFile();
        return bytes;
    }

    // FLAC: the stream information's 36-bit total length, and where the frames begin.
    constexpr size_t streamInfoTotalOffset = 8 + 13;

    juce::MemoryBlock withFlacLength (juce::MemoryBlock bytes, juce::uint64 total)
    {
        // The offset is 4 bytes of signature, 4 of block header and 13 of stream information. The
        // total's top 4 bits share this byte with the end of the sample size, so the upper half is
        // kept; overwriting it would change the format as well as the length.
        auto* info = static_cast<juce::uint8*> (bytes.getData()) + streamInfoTotalOffset;
        info[0] = (juce::uint8) ((info[0] & 0xf0) | ((total >> 32) & 0x0f));

        // The remaining 32 bits go out highest byte first. An hour at 48000 Hz is 172800000, or
        // 0x0a4cb800, giving 0a 4c b8 00; 2^32 puts a 1 in the shared byte and leaves these four
        // at zero, which catches a reader that keeps just 32 bits.
        for (int i = 1; i < 5; ++i)
            info[i] = (juce::uint8) (total >> (8 * (4 - i)));

        return bytes;
    }

    // Walks the metadata blocks after the 4-byte signature and returns the offset of the first
    // audio frame. Cases cut exactly here to keep the headers alone, or halfway between here and
    // the end to land among the frames.
    size_t flacFramesStart (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        size_t position = 4;

        for (bool last = false; ! last && position + 4 <= bytes.getSize();)
        {
            // The top bit marks the last metadata block; the next three bytes are the length of
            // its body, big-endian, without the 4-byte header. After stream information of 34
            // bytes the position moves from 4 to 42.
            last = (data[position] & 0x80) != 0;
            position += 4 + (size_t) ((data[position + 1] << 16) | (data[position + 2] << 8) | data[position + 3]);
        }

        return position;
    }

    // Changes one bit of the byte at the position, in a copy of its own, so the caller's block
    // stays as it was. The position must lie inside the block.
    juce::MemoryBlock withByteFlipped (juce::MemoryBlock bytes, size_t position)
    {
        static_cast<juce::uint8*> (bytes.getData())[position] ^= 0x10;
        return bytes;
    }

    // Ogg: where each page starts, and whether it holds audio (a granule position above 0).
    std::vector<std::pair<size_t, bool>> oggPages (const juce::MemoryBlock& bytes)
    {
        std::vector<std::pair<size_t, bool>> pages;
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());

        // Stops at the first place where a page's fixed header no longer fits or the signature is
        // missing. The size is tested first, which keeps the comparison inside the data. The pages
        // themselves are expected to be complete, as those of a freshly written file are.
        for (size_t position = 0; position + 27 <= bytes.getSize() && std::memcmp (data + position, "OggS", 4) == 0;)
        {
            // Header pages carry a granule position of 0, and a page on which no packet ends
            // carries -1; being signed, both fail the test for audio.
            const auto granule = (juce::int64) juce::ByteOrder::littleEndianInt64 (data + position + 6);
            const auto numSegments = (size_t) data[position + 26];
            size_t bodySize = 0;

            // A page does not store its body's size directly: it is the sum of the segment table,
            // so entries of 255, 255 and 45 make 555 bytes. The next page starts after the 27
            // fixed bytes, the table and that body.
            for (size_t i = 0; i < numSegments; ++i)
                bodySize += data[position + 27 + i];

            pages.push_back ({ position, granule > 0 });
            position += 27 + numSegments + bodySize;
        }

        return pages;
    }

    // A stream without an audio page gives the size of the whole block, a position that can still
    // be handed to `first`.
    size_t firstAudioPage (const juce::MemoryBlock& bytes)
    {
        for (const auto& [start, holdsAudio] : oggPages (bytes))
            if (holdsAudio)
                return start;

        return bytes.getSize();
    }

    //==============================================================================
    enum class Outcome
    {
        // This does not settle whether a warning is printed, which the case's `message` does: a
        // FLAC that claims an hour renders all it holds and warns as well.
        rendered,                     // exit 0, the output as long as `length`
        renderedWhatTheWarningSays,   // exit 0, the output as long as the "after N samples" of its warning
        refused                       // exit 1, no output
    };

    // The table fills these members by position, so a new one belongs at the end with a default,
    // or each entry has to be changed.
    struct Case
    {
        // Also the key by which the libsndfile comparison finds its known differences, so a
        // renamed case must be renamed there too.
        const char* what;
        // Called by both tests, each with its own folder. It may use the folder for scratch files
        // but has to leave it as it was.
        std::function<juce::MemoryBlock (const juce::File& folder)> make;
        Outcome outcome;
        // When this is empty, the run must print nothing at all on standard error.
        const char* message;   // in the warning or the error, after the input's name
        // In frames. It is looked at for `rendered` alone; the other outcomes leave it at 0.
        int length = 0;
        const char* flags = "";
        // Builds a plainer file that must give the same samples, for inputs whose oddity should
        // make no difference to the sound.
        std::function<juce::MemoryBlock (const juce::File& folder)> sameRenderAs = {};
    };

    // The ways the same bytes reach the renderer; the extension-less name leaves their format to
    // their contents.
    struct Path
    {
        const char* name;
        // Run by a shell that must know process substitution, which plain sh does not promise. The
        // FIFO's command saves the renderer's exit code before `wait` and `rm` can replace it, and
        // removes the FIFO, which would otherwise show up in the list of files left behind.
        const char* command;
    };

    // FLAGS stands for the flags of the case.
    const Path paths[] {
        { "file", "\"$R\" input.bin out.wav FLAGS" },
        { "pipe on standard input", "cat input.bin | \"$R\" - out.wav FLAGS" },
        { "process substitution", "\"$R\" <(cat input.bin) out.wav FLAGS" },
        { "FIFO", "mkfifo fifo; cat input.bin > fifo & \"$R\" fifo out.wav FLAGS; code=$?; wait; rm fifo; exit $code" },
    };

    // Reads the count out of the warning's own words: "ended after 20000 samples (0.417 s)" gives
    // 20000. Text without " after " gives 0, which the caller's check for a length above 0 then
    // turns into a failure.
    int samplesNamedIn (const juce::String& message)
    {
        return message.fromFirstOccurrenceOf (" after ", false, false).upToFirstOccurrenceOf (" sample", false, false).getIntValue();
    }

    // Every case of an input: what its bytes are, and what the renderer must make of them.
    std::vector<Case> inputCases()
    {
        // The one value here that a case has to capture, which is why that case's lambda copies
        // its surroundings and the others capture nothing.
        const auto infinity = std::numeric_limits<float>::infinity();
        // Being compile-time constants passed by value, these can be used in the lambdas without a
        // capture. The lengths reappear in the expected messages: 20000 frames at 48000 Hz are
        // 0.417 s.
        constexpr int flacLength = 20000, oggLength = 480000;   // ten seconds of a sine fill a few Ogg pages

        // clang-format off
        return {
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
            { "chained Ogg of two links",
              [] (auto& f) { return join ({ encoded (f, ".ogg", 48000), encoded (f, ".ogg", 24000) }); },
              Outcome::rendered, "", 72000 },
            { "chained Ogg whose second link has another rate",
              [] (auto& f) { return join ({ encoded (f, ".ogg", 48000), encoded (f, ".ogg", 24000, 44100.0) }); },
              Outcome::renderedWhatTheWarningSays, "changes after 48000 samples (1 s) to a link of 1 channel at 44100 Hz (a chained Ogg stream); "
                                                   "one render keeps one format, so the 48000 samples before the change were rendered" },
            { "Ogg cut inside its headers",
              [] (auto& f) { const auto b = encoded (f, ".ogg", 48000); return first (b, oggPages (b)[1].first + 20); },
              Outcome::refused, "is cut short in its headers: it ends before its Ogg Vorbis audio begins" },
            { "Ogg of Opus",
              [] (auto&) { return oggPageOf ("OpusHead\x01\x01\x38\x01\x80\xbb\0\0\0\0\0", 19); },
              Outcome::refused, "is an Ogg file of Opus, not Vorbis audio, which is not supported" },
            { "Ogg cut inside its first audio page",
              [] (auto& f) { const auto b = encoded (f, ".ogg", oggLength); return first (b, firstAudioPage (b) + 100); },
              Outcome::refused, "holds no audio: it ends before its first sample" },
            { "WAV claiming more than it holds",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16 (false), false, 0x7ffffff0) }); },
              Outcome::rendered, "ended after 4800 samples (0.1 s), before the 1073741816 its header claims", fixtureFrames },
            { "AIFF claiming more than it holds",
              [] (auto&) { return aiff ({ aiffFormat (1, 0x7ffffff0, 16), chunk ("SSND", soundData (sine16 (true)), true, 0x7ffffff0) }); },
              Outcome::rendered, "ended after 4800 samples (0.1 s), before the 2147483632 its header claims", fixtureFrames },
            { "AIFF whose format claims more frames than its sound data holds",
              [] (auto&) { return aiff ({ aiffFormat (1, 2 * fixtureFrames, 16), chunk ("SSND", soundData (sine16 (true)), true), chunk ("COMT", text (300), true) }); },
              Outcome::rendered, "ended after 4800 samples (0.1 s), before the 9600 its header claims (is it cut short?)", fixtureFrames },
            { "AIFF of unknown length followed by a text chunk",
              [] (auto&) { return aiff ({ aiffFormat (1, fixtureFrames, 16), chunk ("SSND", soundData (sine16 (true)), true, 0), chunk ("COMT", text (300), true) }); },
              Outcome::rendered, "", fixtureFrames, "",
              [] (auto&) { return aiff ({ aiffFormat (1, fixtureFrames, 16), chunk ("SSND", soundData (sine16 (true)), true) }); } },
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
              Outcome::refused, "holds 12-bit PCM samples in frames of 3 bytes (its block align), fewer than 2 channels of 2-byte samples take: "
                                "packed samples are not supported, or the file is damaged" },
            { "WAV of 24-bit samples in 4-byte slots",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 2, 24, 8), chunk ("data", stereoSine24 (4), false) }); },
              Outcome::rendered, "", fixtureFrames, "",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 2, 24, 6), chunk ("data", stereoSine24 (3), false) }); } },
            { "WAV of 16-bit samples and a pad channel",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 2, 16, 6), chunk ("data", stereoSine16 (true), false) }); },
              Outcome::rendered, "", fixtureFrames, "",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 2, 16, 4), chunk ("data", stereoSine16 (false), false) }); } },
            { "WAV whose block align is too small for its samples",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 2, 16, 2), chunk ("data", stereoSine16 (false), false) }); },
              Outcome::refused, "holds 16-bit PCM samples in frames of 2 bytes (its block align), fewer than 2 channels of 2-byte samples take" },
            { "WAV of unknown length (0) followed by a LIST chunk",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16 (false), false, 0), listChunk() }); },
              Outcome::rendered, "", fixtureFrames, "",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16 (false), false) }); } },
            { "WAV of unknown length (0x7ffff000) followed by LIST and id3 chunks",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16 (false), false, 0x7ffff000), listChunk(), id3Chunk() }); },
              Outcome::rendered, "", fixtureFrames, "",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16 (false), false) }); } },
            { "WAV of unknown length whose samples hold a chunk's header",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16HoldingAChunkName(), false, 0xffffffff) }); },
              Outcome::rendered, "", fixtureFrames, "",
              [] (auto&) { return wav ({ wavFormat (pcmFormatTag, 1, 16, 2), chunk ("data", sine16HoldingAChunkName(), false) }); } },
            { "WAV of a truncated extensible format",
              [] (auto&) { return wav ({ chunk ("fmt ", join ({ wavFormatBody (0xfffe, 1, 16, 2), juce::MemoryBlock (2, true) }), false),
                                         chunk ("data", sine16 (false), false) }); },
              Outcome::refused, "has an extensible format chunk (\"fmt \") of 18 bytes, which ends before the sub-format that names its samples' encoding" },
            { "WAV of 16-bit float samples",
              [] (auto&) { return wav ({ wavFormat (floatFormatTag, 1, 16, 2), chunk ("data", sine16 (false), false) }); },
              Outcome::refused, "holds 16-bit float samples, which are not supported; accepted WAV samples are" },
            { "WAV of 64-bit float samples",
              [] (auto&) { return wav ({ wavFormat (floatFormatTag, 1, 64, 8), chunk ("data", doubles (false), false) }); },
              Outcome::rendered, "", fixtureFrames, "",
              [] (auto&) { return wav ({ wavFormat (floatFormatTag, 1, 32, 4), chunk ("data", floats ({}), false) }); } },
            { "AIFF-C of 64-bit float samples",
              [] (auto&) { return aiffC ({ aiffCFormat (1, 64, "fl64"), chunk ("SSND", soundData (doubles (true)), true) }); },
              Outcome::rendered, "", fixtureFrames, "",
              [] (auto&) { return wav ({ wavFormat (floatFormatTag, 1, 32, 4), chunk ("data", floats ({}), false) }); } },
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
    }
}

// Each case is written once, its reference is rendered if it has one, and then each path reads the
// same bytes. Every run has to start with nothing but input.bin in the folder, or the check for
// leftovers would report an earlier run's file.
TEST (RenderInput, EveryInputEndsInARenderAWarningOrARefusalWhateverPathItComesBy)
{
    const auto cases = inputCases();

    const auto folder = makeTestFolder();
    const auto input = folder.getChildFile ("input.bin");
    const auto output = folder.getChildFile ("out.wav");

    for (const auto& c : cases)
    {
        // Names the case in any failure below, as the trace of the path does further down.
        SCOPED_TRACE (c.what);
        const auto bytes = c.make (folder);
        // Creates the file first and appends to it because replaceWithData deletes the file when
        // given no bytes, and the empty case needs a file that exists with a length of 0.
        ASSERT_TRUE (input.deleteFile() && input.create() && input.appendData (bytes.getData(), bytes.getSize()));

        std::optional<AudioFile> reference;

        // The reference goes through the renderer too, so both sides carry the same processing and
        // can be compared exactly. It is rendered without the case's flags, so a case with a
        // reference must have none, as those in the table do.
        if (c.sameRenderAs)
        {
            const auto same = c.sameRenderAs (folder);
            const auto sameFile = folder.getChildFile ("same.bin");
            sameFile.replaceWithData (same.getData(), same.getSize());
            ASSERT_EQ (ShellScript::run ("\"$R\" same.bin out.wav --quiet", folder).exitCode, 0);
            // Taken into memory before the file is deleted, since the runs below write to the same
            // name.
            reference = readAudio (output);
            sameFile.deleteFile();
            output.deleteFile();
        }

        for (const auto& path : paths)
        {
            SCOPED_TRACE (path.name);
            // The checks count on --quiet to keep everything but warnings and errors off standard
            // error; the case's own flags follow it.
            const auto result = ShellScript::run (juce::String (path.command).replace ("FLAGS", juce::String ("--quiet ") + c.flags), folder);
            const auto& messages = result.standardError;

            EXPECT_EQ (result.exitCode, c.outcome == Outcome::refused ? 1 : 0) << messages;
            EXPECT_TRUE (messages.contains (c.message)) << messages;
            // Works in both directions: a case that expects no message fails on any output, and
            // one that expects a message fails on silence.
            EXPECT_EQ (juce::String (c.message).isEmpty(), messages.isEmpty()) << messages;
            // A level worked out from infinite samples, or from none that sound, would print like
            // this; "-inf dB" matches as well.
            EXPECT_FALSE (messages.contains ("inf dB")) << messages;

            const auto rendered = c.outcome != Outcome::refused;
            // Checked before the output is deleted, so a refusal that had already begun to write
            // out.wav shows here, as does a temporary file after a successful render.
            EXPECT_EQ (filesBelow (folder).joinIntoString (" "), rendered ? "input.bin out.wav" : "input.bin") << "a file was left behind, or none written";

            // A missing output has already failed the check above; going on would only try to read
            // a file that is not there.
            if (! rendered || ! output.existsAsFile())
                continue;

            const auto audio = readAudio (output);
            // Where the exact length depends on the damage, the warning itself is the measure: the
            // file must hold as many samples as the warning says were rendered.
            EXPECT_EQ (audio.audio.getNumSamples(), c.outcome == Outcome::rendered ? c.length : samplesNamedIn (messages));
            EXPECT_GT (audio.audio.getNumSamples(), 0);

            if (reference.has_value())
            {
                // The comparison is of the first channel, bit-exact values included. The lengths
                // are compared before std::equal runs, because it reads as many reference samples
                // as there are rendered ones.
                const auto* samples = audio.audio.getReadPointer (0);
                EXPECT_TRUE (reference->audio.getNumSamples() == audio.audio.getNumSamples()
                             && std::equal (samples, samples + audio.audio.getNumSamples(), reference->audio.getReadPointer (0)))
                    << "it renders as the same samples in their whole bytes do";
            }

            // Otherwise the next path could fail to write anything and still pass on this run's
            // file.
            output.deleteFile();
        }
    }
}

namespace
{
    // What a decoder made of an input: its frames, interleaved, or a refusal.
    struct Decoding
    {
        // Refused until proven otherwise, so a decoder that gives up at any point needs no further
        // step to say so.
        bool refused = true;
        int numChannels = 0;
        std::vector<float> samples;

        bool operator== (const Decoding& other) const
        {
            // Floats are compared exactly, without a tolerance. Infinities equal themselves, which
            // the fixture with infinite samples needs; a NaN would make even identical decodings
            // differ.
            return refused == other.refused && numChannels == other.numChannels && samples == other.samples;
        }
    };

    // Uses the input classes directly, without the shell or an output file, and so sees the
    // samples before they are written to a WAV.
    Decoding decodeWithTheRenderer (const juce::File& file)
    {
        Decoding decoding;

        try
        {
            auto input = openAudioInput (file);
            juce::AudioBuffer<float> block (input.numChannels, 4096);

            // A read that fills less than the block is taken as the end. 4800 frames come as 4096
            // and then 704; an input that ends exactly on a block's edge takes one more read,
            // which returns 0.
            for (int count = block.getNumSamples(); count == block.getNumSamples();)
            {
                count = input.samples->read (block, block.getNumSamples());

                // Frame by frame, then channel by channel, the order in which soundfile's array is
                // written to disk, so the two lists can be compared directly.
                for (int i = 0; i < count; ++i)
                    for (int channel = 0; channel < input.numChannels; ++channel)
                        decoding.samples.push_back (block.getSample (channel, i));
            }

            // Comes after the samples have been read to the end. The decoding counts as read only
            // after this call, so a Failure thrown while opening, reading or checking the ending
            // leaves it refused; other exceptions are not caught.
            input.samples->checkEnding();
            decoding.refused = false;
            decoding.numChannels = input.numChannels;
        }
        catch (const CommandLineValues::Failure&)
        {
        }

        return decoding;
    }

    // libsndfile's reading of each file, through Python's soundfile: the frames as 32-bit floats.
    std::vector<Decoding> decodeWithLibsndfile (const juce::Array<juce::File>& files)
    {
        // One Python process reads all the files and prints one line for each, a channel count or
        // "refused", so that line i belongs to file i. Catching the exception inside the loop
        // keeps that order when a file cannot be read. always_2d gives mono files a second
        // dimension as well, from which the count is taken.
        juce::StringArray command { "/usr/bin/python3", "-c",
                                    "import soundfile, sys\n"
                                    "for path in sys.argv[1:]:\n"
                                    "    try:\n"
                                    "        data, rate = soundfile.read(path, dtype='float32', always_2d=True)\n"
                                    "        data.astype('<f4').tofile(path + '.f32')\n"
                                    "        print(data.shape[1])\n"
                                    "    except Exception:\n"
                                    "        print('refused')\n" };

        for (const auto& file : files)
            command.add (file.getFullPathName());

        juce::ChildProcess process;
        std::vector<Decoding> decodings;

        // An empty result differs in size from the list of cases, so the caller fails instead of
        // comparing nothing.
        if (! process.start (command))
            return decodings;

        // Trimmed so that the last line break does not add an empty line, which would be taken for
        // a further file.
        const auto lines = juce::StringArray::fromLines (process.readAllProcessOutput().trim());

        for (int i = 0; i < lines.size() && i < files.size(); ++i)
        {
            Decoding decoding;
            // Python appends its suffix to the whole name, so case0.bin becomes case0.bin.f32;
            // replacing the extension with ".bin.f32" arrives at the same name.
            const auto raw = files[i].withFileExtension (files[i].getFileExtension() + ".f32");
            juce::MemoryBlock bytes;

            // A count without a readable file of samples still counts as a refusal.
            if (lines[i] != "refused" && raw.loadFileAsData (bytes))
            {
                decoding.refused = false;
                decoding.numChannels = lines[i].getIntValue();
                // Four bytes make one sample, over all channels: 4800 stereo frames are 76800
                // bytes and 19200... of those bytes belong to each second of neither channel
                // alone.
                decoding.samples.resize (bytes.getSize() / sizeof (float));
                bytes.copyTo (decoding.samples.data(), 0, decoding.samples.size() * sizeof (float));
            }

            decodings.push_back (decoding);
        }

        return decodings;
    }
}

// libsndfile, the reader most programs use, reads the same fixtures: where both read a file, the
// frames are the same. The files that both read but differently are named here, with the reason
// the renderer's reading stands.
TEST (RenderInput, DecodesTheFramesLibsndfileDecodesWhereBothReadAnInput)
{
    // Looked up by a case's exact name. A name that no longer matches puts its case back under the
    // strict comparison, where the known difference fails.
    const std::map<juce::String, const char*> readDifferently {
        { "WAV of 16-bit samples and a pad channel", "libsndfile reads the pad channel as a third of the samples" },
        { "WAV of unknown length (0) followed by a LIST chunk", "libsndfile takes the size of 0 for no samples" },
        { "WAV of unknown length (0x7ffff000) followed by LIST and id3 chunks", "libsndfile reads the chunks as samples" },
        { "AIFF of unknown length followed by a text chunk", "libsndfile reads the chunk as samples" },
        { "chained Ogg of two links", "libsndfile stops after the first link" },
    };

    const auto folder = makeTestFolder();
    const auto cases = inputCases();
    juce::Array<juce::File> files;

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto bytes = cases[i].make (folder);
        // Each case has a file of its own, since libsndfile reads them all in one go. The shared
        // index ties case, file and decoding together, and the neutral extension leaves the format
        // to the contents.
        files.add (folder.getChildFile ("case" + juce::String ((int) i) + ".bin"));
        // replaceWithData writes no file for an empty block, so the empty case is let through
        // here; both decoders then meet a path they cannot open.
        ASSERT_TRUE (files.getLast().replaceWithData (bytes.getData(), bytes.getSize()) || bytes.isEmpty());
    }

    const auto libsndfile = decodeWithLibsndfile (files);
    // Has to stop the test, because the loop below uses the case's index on this list.
    ASSERT_EQ (libsndfile.size(), cases.size()) << "soundfile did not read every file";
    int readByBoth = 0;

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].what);
        const auto renderer = decodeWithTheRenderer (files[(int) i]);

        // A file that either side refuses is not compared. Whether the renderer should refuse it
        // is the first test's business.
        if (renderer.refused || libsndfile[i].refused)
            continue;

        ++readByBoth;
        const auto known = readDifferently.find (cases[i].what);

        // A listed case must still differ. Once the two agree the entry is out of date, and the
        // failure asks for its removal.
        if (known == readDifferently.end())
            EXPECT_TRUE (renderer == libsndfile[i]) << "libsndfile reads " << libsndfile[i].samples.size() << " samples of "
                                                    << libsndfile[i].numChannels << " channels, the renderer "
                                                    << renderer.samples.size() << " of " << renderer.numChannels;
        else
            EXPECT_FALSE (renderer == libsndfile[i]) << "now read alike; no longer: " << known->second;
    }

    // Guards against passing without having compared much, as when one of the decoders refuses
    // nearly everything.
    EXPECT_GT (readByBoth, 10) << "too few inputs read by both to compare";
}

// The share of an input's samples that were not finite, as its warning gives it: a tiny share is
// never "0 %", and only all of them are "100 %".
TEST (RenderInput, TheShareOfSamplesThatAreNotFiniteIsNeverShownAsNoneOrAllUnlessItIs)
{
    // Hides the Case of the render table within this test.
    struct Case
    {
        juce::int64 part, whole;
        const char* shown;
    };

    // The pairs sit at the edges of the rounding. 995 of 1000 is 99.5 %, which would round up to
    // 100 and so reads "more than 99 %", while 994 of 1000 is 99.4 % and reads "99 %". 1 of 4800
    // is 0.0208 % and keeps two decimals; 1 of 10000000 would round to 0.00 and becomes "less than
    // 0.01 %".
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

    for (const auto& c : cases)
        EXPECT_EQ (RenderReport::describeShare (c.part, c.whole), c.shown) << c.part << " of " << c.whole;
}
