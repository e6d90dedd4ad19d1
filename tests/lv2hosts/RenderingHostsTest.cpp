#include "HostPrograms.h"
#include "support/AudioFiles.h"
#include "support/RenderSetting.h"
#include "support/RendererProcess.h"
#include "state/ParameterIDs.h"

#include <gtest/gtest.h>

// Hosts that render a file through the port plug-in, offline and as fast as they can: lv2apply
// (lilv-utils), which offers the plug-in no feature at all and runs it one sample at a time,
// ecasound, which offers no options either and sets the control ports by position, and lv2file,
// which activates the plug-in before it connects and sets its ports. Each must give, sample for
// sample, what velorina-render gives at the same setting; none compensates the latency, so their
// output is shifted by what the renderer reports.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int signalLength = 12000;

    struct Oversampling
    {
        const char* flagValue;
        float choice;
    };

    // A tone with a bright, noisy second half, different on each channel.
    juce::AudioBuffer<float> programme()
    {
        auto buffer = AudioFiles::makeSines (2, signalLength, sampleRate, 0.5f);
        juce::Random random (7);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = signalLength / 2; i < signalLength; ++i)
                buffer.addSample (channel, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));

        return buffer;
    }

    struct Rendered
    {
        juce::AudioBuffer<float> audio;
        int latency = 0;
    };

    Rendered renderReference (const juce::File& input, const juce::File& output, const Oversampling& oversampling, int blockSize)
    {
        juce::StringArray arguments { input.getFullPathName(), output.getFullPathName(), "--block", juce::String (blockSize),
                                      "--oversampling", oversampling.flagValue, "--json" };

        for (auto& control : RenderSetting::controls)
            arguments.addArray ({ control.flag, control.flagValue });

        const auto result = RendererProcess::run (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        const auto report = juce::JSON::parse (result.output.fromFirstOccurrenceOf ("{", true, false));
        return { AudioFiles::readAudio (output).audio, (int) report["files"][0]["latencySamples"] };
    }

    class RenderingHost : public ::testing::TestWithParam<Oversampling>
    {
    protected:
        void SetUp() override
        {
            scratch = HostPrograms::makeScratchFolder();
            input = scratch.getChildFile ("in.wav");
            AudioFiles::writeAudio (input, programme(), sampleRate, 32);
        }

        void expectRenderedAsTheRendererDoes (const juce::File& output, int blockSize)
        {
            const auto reference = renderReference (input, scratch.getChildFile ("reference.wav"), GetParam(), blockSize);
            const auto hosted = AudioFiles::readAudio (output).audio;

            ASSERT_EQ (hosted.getNumChannels(), 2);
            ASSERT_EQ (hosted.getNumSamples(), signalLength);
            EXPECT_GT (reference.audio.getMagnitude (0, reference.audio.getNumSamples()), 0.1f);
            EXPECT_EQ (HostPrograms::maximumDifference (hosted, reference.audio, reference.latency), 0.0f)
                << "latency " << reference.latency << ", difference "
                << HostPrograms::relativeDifferenceDb (hosted, reference.audio, 0, reference.latency) << " dB";
        }

        juce::File scratch, input;
    };
}

TEST_P (RenderingHost, Lv2applyRendersAsTheRendererDoes)
{
    const auto lv2apply = HostPrograms::find ("lv2apply");

    if (lv2apply.isEmpty())

    {
        GTEST_SKIP() << "lv2apply (lilv-utils) is not installed";
    }

    const auto output = scratch.getChildFile ("lv2apply.wav");
    juce::StringArray command { lv2apply, "-i", input.getFullPathName(), "-o", output.getFullPathName() };

    for (auto& control : RenderSetting::controls)
        command.addArray ({ "-c", control.id, juce::String (control.value) });

    command.addArray ({ "-c", ParameterIDs::oversampling, juce::String (GetParam().choice), VELORINA_LV2_URI });

    const auto result = HostPrograms::run (scratch, command);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // lv2apply runs one sample at a time.
    expectRenderedAsTheRendererDoes (output, 1);
}

TEST_P (RenderingHost, EcasoundRendersAsTheRendererDoes)
{
    const auto ecasound = HostPrograms::find ("ecasound");

    if (ecasound.isEmpty())

    {
        GTEST_SKIP() << "ecasound is not installed";
    }

    // ecasound sets the control inputs in port order and every one it is not given to 0, the
    // bypass among them: the plug-in is enabled by the last value.
    auto operatorText = juce::String ("-elv2:") + VELORINA_LV2_URI;

    for (auto& control : RenderSetting::controls)
        operatorText << "," << control.value;

    operatorText << "," << GetParam().choice << ",1";

    const auto output = scratch.getChildFile ("ecasound.wav");
    constexpr int ecasoundBlock = 1024;
    const auto result = HostPrograms::run (scratch, { ecasound, "-q", "-z:nodb", "-b:" + juce::String (ecasoundBlock), "-f:f32_le,2,48000", "-i", input.getFullPathName(), "-o", output.getFullPathName(), operatorText });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_FALSE (result.output.containsIgnoreCase ("error")) << result.output;

    expectRenderedAsTheRendererDoes (output, ecasoundBlock);
}

TEST_P (RenderingHost, Lv2fileRendersAsTheRendererDoes)
{
    const auto lv2file = HostPrograms::find ("lv2file");

    if (lv2file.isEmpty())
    {
        GTEST_SKIP() << "lv2file is not installed";
    }

    for (auto blockSize : { 512, 1 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        const auto output = scratch.getChildFile ("lv2file-" + juce::String (blockSize) + ".wav");
        juce::StringArray command { lv2file, "-i", input.getFullPathName(), "-o", output.getFullPathName(), "-b", juce::String (blockSize), "--ignore-clipping" };

        for (auto& control : RenderSetting::controls)
            command.addArray ({ "-p", juce::String (control.id) + ":" + juce::String (control.value) });

        command.addArray ({ "-p", juce::String (ParameterIDs::oversampling) + ":" + juce::String (GetParam().choice), VELORINA_LV2_URI });

        const auto result = HostPrograms::run (scratch, command);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        expectRenderedAsTheRendererDoes (output, blockSize);
    }
}

INSTANTIATE_TEST_SUITE_P (Oversampling, RenderingHost, ::testing::Values (Oversampling { "off", 1.0f }, Oversampling { "8", 3.0f }),
                          [] (const auto& test) { return test.param.choice > 1.0f ? "X" + std::string (test.param.flagValue) : "Off"; });
