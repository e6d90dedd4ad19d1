#pragma once

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// Real audio files for the renderer's tests: written and read back with JUCE's own formats, in a
// fresh folder of the running test's own.
namespace AudioFiles
{
    // A fresh folder for the running test inside the TMPDIR that ctest gives the suite.
    inline juce::File makeTestFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto name = (juce::String (info->test_suite_name()) + "_" + info->name()).replaceCharacters ("/", "_");
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("RenderCommandTest").getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    // Every file below the folder (hidden ones too), by its path from there, sorted.
    inline juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (file.getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }

    inline juce::AudioFormatManager& formats()
    {
        static juce::AudioFormatManager manager;

        if (manager.getNumKnownFormats() == 0)
            manager.registerBasicFormats();

        return manager;
    }

    inline void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
    {
        auto* format = formats().findFormatForFileExtension (file.getFileExtension());
        ASSERT_NE (format, nullptr) << file.getFileName();

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                                  (unsigned int) audio.getNumChannels(),
                                                                                  bits, {}, 0));
        ASSERT_NE (writer, nullptr) << file.getFileName();
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    struct AudioFile
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        bool isFloat = false;
        juce::String formatName;
    };

    inline AudioFile readAudio (const juce::File& file)
    {
        AudioFile result;
        std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));

        if (reader == nullptr)
        {
            ADD_FAILURE() << "cannot read " << file.getFullPathName();
            return result;
        }

        result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = (int) reader->bitsPerSample;
        result.isFloat = reader->usesFloatingPointData;
        result.formatName = reader->getFormatName();
        return result;
    }

    // A sine per channel, each channel at its own frequency so that a swap or a lost channel shows.
    inline juce::AudioBuffer<float> makeSines (int numChannels, int numSamples, double sampleRate, float amplitude)
    {
        constexpr double frequencies[] { 1000.0, 1500.0 };
        juce::AudioBuffer<float> audio (numChannels, numSamples);

        // clang-format off
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi
                                                                            * frequencies[channel] * i / sampleRate));
        // clang-format on

        return audio;
    }

}
