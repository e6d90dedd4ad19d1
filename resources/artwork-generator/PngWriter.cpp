/*
 * Saves images as PNG files, replacing the target only once the new file has been written. write()
 * leaves the encoding to JUCE, while write16BitRgba() builds the byte stream itself, from header
 * through compressed rows to end chunk. Both hand a writer callback to writeThroughTemporary,
 * which reports failure as a juce::Result.
 */
#include "PngWriter.h"

namespace PngWriter
{
    namespace
    {
        // The result still lacks the final inversion, which appendChunk applies. The crc parameter
        // lets a sum continue over further bytes.
        juce::uint32 crc32 (const juce::uint8* bytes, size_t count, juce::uint32 crc = 0xffffffffu)
        {
            for (size_t i = 0; i < count; ++i)
            {
                crc ^= bytes[i];
                // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
                // polynomial is applied without a branch.
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
            }
            return crc;
        }

        void appendBigEndian (juce::MemoryBlock& block, juce::uint32 value)
        {
            const juce::uint8 bytes[] { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16),
                                        (juce::uint8) (value >> 8), (juce::uint8) value };
            block.append (bytes, sizeof (bytes));
        }

        void appendChunk (juce::MemoryBlock& file, const char* type, const juce::MemoryBlock& payload)
        {
            // The checksum covers type and payload but the length counts the payload alone, hence
            // the joined copy.
            juce::MemoryBlock typed (type, 4);
            typed.append (payload.getData(), payload.getSize());

            appendBigEndian (file, (juce::uint32) payload.getSize());
            file.append (typed.getData(), typed.getSize());
            appendBigEndian (file, crc32 (static_cast<const juce::uint8*> (typed.getData()), typed.getSize()) ^ 0xffffffffu);
        }

        juce::Result writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writer)
        {
            juce::TemporaryFile temporary (target);
            {
                // The stream must close before the replacement below, since some platforms refuse
                // to replace a file that is open.
                juce::FileOutputStream out (temporary.getFile());
                if (! out.openedOk() || ! writer (out))
                    return juce::Result::fail ("cannot write " + temporary.getFile().getFullPathName());
                // Output is buffered, so a full disk may not show until the flush; the status is
                // read after it.
                out.flush();
                if (out.getStatus().failed())
                    return juce::Result::fail ("cannot write " + temporary.getFile().getFullPathName()
                                               + ": " + out.getStatus().getErrorMessage());
            }

            if (! temporary.overwriteTargetFileWithTemporary())
                return juce::Result::fail ("cannot replace " + target.getFullPathName());

            return juce::Result::ok();
        }
    }

    juce::Result write (const juce::Image& image, const juce::File& target)
    {
        return writeThroughTemporary (target, [&image] (juce::OutputStream& out) {
            juce::PNGImageFormat png;
            return png.writeImageToStream (image, out);
        });
    }

    juce::Result write16BitRgba (int width, int height, const std::vector<juce::uint16>& rgba,
                                 const juce::File& target)
    {
        constexpr juce::uint8 bitDepth = 16, colourTypeRgba = 6, noFilter = 0;
        // Four values a pixel, row by row from the top: an image of 2 by 3 needs 24.
        jassert (rgba.size() == (size_t) (width * height * 4));

        juce::MemoryBlock header;
        appendBigEndian (header, (juce::uint32) width);
        appendBigEndian (header, (juce::uint32) height);
        const juce::uint8 rest[] { bitDepth, colourTypeRgba, 0 /* deflate */, 0 /* adaptive filters */, 0 /* no interlace */ };
        header.append (rest, sizeof (rest));

        juce::MemoryBlock rows;
        for (int y = 0; y < height; ++y)
        {
            // PNG puts a filter byte before each row, so a row of 2 pixels takes 1 + 16 bytes.
            rows.append (&noFilter, 1);
            for (int i = 0; i < width * 4; ++i)
            {
                const auto value = rgba[(size_t) (y * width * 4 + i)];
                const juce::uint8 bytes[] { (juce::uint8) (value >> 8), (juce::uint8) value };
                rows.append (bytes, 2);
            }
        }

        juce::MemoryOutputStream compressed;
        {
            // The compressor writes its last data when it is destroyed, so compressed is complete
            // only after this block.
            juce::GZIPCompressorOutputStream zlib (compressed, 9);   // zlib framing, as PNG requires
            zlib.write (rows.getData(), rows.getSize());
        }

        juce::MemoryBlock file;
        const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        file.append (signature, sizeof (signature));
        appendChunk (file, "IHDR", header);
        appendChunk (file, "IDAT", compressed.getMemoryBlock());
        appendChunk (file, "IEND", {});

        return writeThroughTemporary (target, [&file] (juce::OutputStream& out) {
            return out.write (file.getData(), file.getSize());
        });
    }
}
