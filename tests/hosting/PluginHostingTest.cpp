/*
 * Checks the built VST3 and LV2 bundles as a host sees them: identity, layouts, parameters, sound,
 * latency, bypass and state. Each test runs once per format on a newly loaded instance. Expected
 * values come from a shared parameter table, a reference oversampler and the command-line
 * renderer, so the hosted plug-in is compared with something outside itself. Tests that process
 * audio first start playback, then set parameters, then pass a silent block so the values reach
 * the plug-in. Oversampling changes also need the message loop to run before latency or sound can
 * be judged.
 */
#include "LoadedPlugin.h"
#include "support/DelayMeasurement.h"
#include "support/ExpectedParameters.h"
#include "support/RenderSetting.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using LoadedPlugin::Format;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // Each stage doubles the rate, so four stages give 2^4 = 16 times.
    constexpr int sixteenTimesStages = 4;

    // Long enough for the plug-in's own oversampling switch (15 ticks of 10 ms) to complete.
    constexpr int switchMilliseconds = 200;

    // What the host shows as a parameter's ID: VST3 hosts see a number derived from the ID,
    // JUCE's LV2 host the symbol of the parameter's control port, which is the ID.
    juce::String hostParameterId (Format format, const juce::String& id)
    {
        // Clearing the top bit keeps the number between 0 and 2147483647, so a negative hash still
        // gives a non-negative ID.
        if (format == Format::vst3)
            return juce::String (static_cast<int> (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu));

        return "sym:" + id;
    }

    juce::String hostParameterId (juce::AudioProcessorParameter& parameter)
    {
        // A parameter without a hosted ID yields an empty string, which then fails the comparison
        // with the expected ID.
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
            return withId->getParameterID();

        return {};
    }

    // Maps a value in the parameter's own unit to the 0 to 1 scale that hosts use: in a range from
    // 0 to 10, 5 becomes 0.5. Nothing is clamped, so the value must lie within the range.
    float normalised (const ExpectedParameter& expected, float value)
    {
        return (value - expected.minimum) / (expected.maximum - expected.minimum);
    }

    const ExpectedParameter& expectedParameter (const char* id)
    {
        if (const auto* expected = findExpectedParameter (id))
            return *expected;

        // A mistyped ID ends the test with that ID as the message, instead of going on with a null
        // pointer.
        throw std::invalid_argument (id);
    }

    juce::AudioBuffer<float> sine (int channels, int length, double frequency, float amplitude)
    {
        juce::AudioBuffer<float> buffer (channels, length);

        // The channel number is added to the phase in radians, so the second channel runs one
        // radian ahead and a swap of the channels would show.
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
                buffer.setSample (channel, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate + channel)));

        return buffer;
    }

    // A test signal with a bright and a dark part, different on each channel.
    juce::AudioBuffer<float> programme (int length)
    {
        auto buffer = sine (2, length, 220.0, 0.5f);
        // The fixed seed gives the same noise on every run. Noise of up to 0.3 on a sine of 0.5
        // peaks at 0.8 at most, below full scale.
        juce::Random random (42);

        for (int i = length / 2; i < length; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.addSample (channel, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));

        return buffer;
    }

    // Returns the largest sample difference when the first buffer is taken to lag the second by
    // the given delay. With a delay of 60, sample 60 of the first is compared with sample 0 of the
    // second, and samples 0 to 59 are compared with silence. The second buffer must have at least
    // the channels and samples of the first.
    float maximumDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int delayOfA = 0)
    {
        float worst = 0.0f;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto reference = i - delayOfA >= 0 ? b.getSample (channel, i - delayOfA) : 0.0f;
                worst = juce::jmax (worst, std::abs (a.getSample (channel, i) - reference));
            }

        return worst;
    }

    juce::File scratchFolder (const juce::String& name)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("hosting-" + name);
        // Files of an earlier run are removed, so a test cannot pass on an old output.
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        juce::WavAudioFormat wav;
        // At 32 bits JUCE writes floating-point WAV, so the samples reach the file without being
        // rounded to integers. The writer owns the stream and completes the file when it is
        // destroyed at the end of this function, before anyone reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                              static_cast<unsigned int> (buffer.getNumChannels()), 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));

        // An unreadable file gives an empty buffer, which the caller's check of the sample count
        // then catches.
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }
}

// Holds one freshly loaded plug-in per test, with helpers that address parameters by the plug-in's
// own IDs and values.
class PluginHosting : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = LoadedPlugin::load (GetParam(), sampleRate, blockSize);
        // A failure here keeps the test body from running, so the tests use the pointer without
        // checking it.
        ASSERT_NE (plugin, nullptr);
    }

    // Goes from the ID to the displayed name and searches by that, because the name is the same in
    // both formats while the ID the host shows is not.
    juce::AudioProcessorParameter& parameter (const char* id)
    {
        auto* found = LoadedPlugin::findParameter (*plugin, expectedParameter (id).name);

        if (found == nullptr)
            throw std::invalid_argument (id);

        return *found;
    }

    // Takes the value in the parameter's own unit. Tests follow it with a processed block before
    // they rely on the plug-in having received it.
    void set (const char* id, float value)
    {
        parameter (id).setValueNotifyingHost (normalised (expectedParameter (id), value));
    }

    // Prepares as a host does when playback starts, lets the plug-in's own switch sequence run
    // on the message loop, and hands it one silent block so every host has delivered the
    // parameters and learnt the latency. The tests set parameters only after it, as a host sets
    // them while playing: JUCE's LV2 host rebuilds the plug-in in prepareToPlay and then takes the
    // control ports' values back from the rebuilt one, so a value set before it never arrives.
    void startPlaying (int channels = 2)
    {
        plugin->setPlayConfigDetails (channels, channels, sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
        processSilence (channels);
        LoadedPlugin::runMessageLoop (switchMilliseconds);
        processSilence (channels);
    }

    void processSilence (int channels = 2)
    {
        juce::AudioBuffer<float> silence (channels, blockSize);
        // A new AudioBuffer holds undefined samples until it is cleared.
        silence.clear();
        LoadedPlugin::render (*plugin, silence, blockSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (PluginHosting, IsFoundAsVelorinaByBrightmoss)
{
    const auto found = LoadedPlugin::scan (GetParam());
    ASSERT_EQ (found.size(), 1);

    const auto& description = *found[0];
    EXPECT_EQ (description.name, "velorina");
    EXPECT_EQ (description.manufacturerName, "brightmoss");
    EXPECT_FALSE (description.isInstrument);
    // Each format has its own vocabulary for categories, so the same effect is described by two
    // different strings.
    EXPECT_EQ (description.category, GetParam() == Format::vst3 ? "Fx|Distortion" : "Distortion Plugin");

    // JUCE's LV2 host does not read the bundle's version; the bundle validation checks it there.
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (description.version, "1.0.4");
    }
}

TEST_P (PluginHosting, AcceptsOnlyTheSameMonoOrStereoLayoutOnBothSides)
{
    // One layout to offer, with the answer expected from each format.
    struct Case
    {
        juce::AudioChannelSet input, output;
        bool acceptedByVst3, acceptedByLv2;
    };
    const Case cases[] {
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true, false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true, true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false, false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false, false },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false, false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1(), false, false },
    };

    // An LV2 bundle fixes its audio ports when it is built: the stereo pair only.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.input.getDescription() + " -> " + c.output.getDescription());
        // This is a copy, and the check below only asks about it, so the plug-in keeps its layout
        // and the cases do not affect each other.
        auto layout = plugin->getBusesLayout();
        layout.inputBuses.getReference (0) = c.input;
        layout.outputBuses.getReference (0) = c.output;
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), GetParam() == Format::vst3 ? c.acceptedByVst3 : c.acceptedByLv2);
    }

    // One bus each way also means that no side chain is offered.
    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
}

TEST_P (PluginHosting, ShowsEveryParameterWithItsIdRangeAndDefault)
{
    for (auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        auto* found = LoadedPlugin::findParameter (*plugin, expected.name);
        ASSERT_NE (found, nullptr);

        EXPECT_EQ (hostParameterId (*found), hostParameterId (GetParam(), expected.id));

        // A step of 1 with a maximum of 1 marks an on/off switch, which is checked by its two
        // words instead of by numbers.
        if (expected.step == 1.0f && expected.maximum == 1.0f)
        {
            EXPECT_EQ (found->getNumSteps(), 2);
            EXPECT_EQ (found->getText (0.0f, 64), "Off");
            EXPECT_EQ (found->getText (1.0f, 64), "On");
            EXPECT_EQ (found->getDefaultValue(), 0.0f);
            continue;
        }

        // An LV2 host shows the oversampling choice as its four words, never a value between them.
        if (GetParam() == Format::lv2 && juce::String (expected.id) == ParameterIDs::oversampling)
        {
            EXPECT_EQ (found->getNumSteps(), 4);
            EXPECT_EQ (found->getAllValueStrings(), juce::StringArray ({ "Off", "X4", "X8", "X16" }));
            EXPECT_EQ (found->getText (found->getDefaultValue(), 64), "Off");
            continue;
        }

        // The number is read from the start of the text, so a unit after it does not matter.
        EXPECT_FLOAT_EQ (found->getText (0.0f, 64).getFloatValue(), expected.minimum);
        EXPECT_FLOAT_EQ (found->getText (1.0f, 64).getFloatValue(), expected.maximum);
        EXPECT_NEAR (found->getDefaultValue(), normalised (expected, expected.defaultValue), 1.0e-6f);
        EXPECT_FLOAT_EQ (found->getText (found->getDefaultValue(), 64).getFloatValue(), expected.defaultValue);
    }

    // Besides them the host shows its own bypass, and nothing else.
    EXPECT_EQ (plugin->getParameters().size(), static_cast<int> (expectedParameters.size()) + 1);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    // Bypass has to start switched off, or a newly loaded plug-in would leave the sound unchanged.
    EXPECT_EQ (plugin->getBypassParameter()->getValue(), 0.0f);
}

// Sends one signal through the hosted plug-in and through the command-line renderer with the same
// settings and block size, then compares the two outputs. One second is 48000 samples, so the
// hosted render takes 93 full blocks of 512 and a last one of 384, which covers a short block too.
TEST_P (PluginHosting, RendersLikeTheProcessorItself)
{
    const auto folder = scratchFolder ("render-" + LoadedPlugin::formatName (GetParam()));
    const auto input = programme (static_cast<int> (sampleRate));
    const auto inputFile = folder.getChildFile ("in.wav");
    const auto outputFile = folder.getChildFile ("out.wav");
    writeWav (inputFile, input);

    juce::StringArray command { VELORINA_RENDER_BINARY, inputFile.getFullPathName(), outputFile.getFullPathName(),
                                "--block", juce::String (blockSize) };

    startPlaying();

    // The same table feeds both sides: the flag goes to the renderer and the value to the plug-in,
    // so the two cannot drift apart.
    for (auto& setting : RenderSetting::controls)
    {
        command.add (setting.flag);
        command.add (setting.flagValue);
        set (setting.id, setting.value);
    }

    processSilence();

    juce::ChildProcess renderer;
    ASSERT_TRUE (renderer.start (command));
    // Reading until the output ends waits for the renderer and keeps it from stalling on a full
    // pipe. The exit code is asked for only after that.
    const auto rendererOutput = renderer.readAllProcessOutput();
    ASSERT_EQ (renderer.getExitCode(), 0u) << rendererOutput;
    const auto reference = readWav (outputFile);
    ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());
    // The comparison below shifts nothing, so it holds only while the plug-in adds no delay.
    ASSERT_EQ (plugin->getLatencySamples(), 0);
    const auto hosted = LoadedPlugin::render (*plugin, input, blockSize);

    // Guards against two silent outputs, which would agree perfectly and prove nothing.
    EXPECT_GT (hosted.getMagnitude (0, hosted.getNumSamples()), 0.1f);
    EXPECT_LE (maximumDifference (hosted, reference), 1.0e-6f);
}

TEST_P (PluginHosting, SixteenTimesOversamplingDelaysTheAudioByTheReportedLatency)
{
    const auto expectedLatency = DelayMeasurement::referenceOversamplerLatency (sixteenTimesStages, blockSize);
    // With a reference of 0 the later checks could pass without the oversampling ever having
    // changed.
    ASSERT_GT (expectedLatency, 0);

    startPlaying();
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    set (ParameterIDs::oversampling, 4.0f);
    processSilence();
    // Each poll also processes a silent block, because the host learns a new latency through
    // processing and the message loop alone would not be enough. Waiting for the value instead of
    // a fixed time allows for a slow machine.
    LoadedPlugin::runMessageLoop (switchMilliseconds, [&] { processSilence(); return plugin->getLatencySamples() == expectedLatency; });
    ASSERT_EQ (plugin->getLatencySamples(), expectedLatency);

    // The new latency comes with the rebuild; the oversampler returns to the path five ticks later.
    LoadedPlugin::runMessageLoop (switchMilliseconds);

    // At intensity 0 the chain is linear, so its output is a scaled copy of the input.
    const auto input = sine (2, 16 * blockSize, 300.0, 0.25f);
    const auto output = LoadedPlugin::render (*plugin, input, blockSize);
    // Compares the delay measured in the audio itself with the reported one, since a plug-in could
    // report a latency that its sound does not have.
    EXPECT_EQ (DelayMeasurement::bestFittingDelay (input, output, 3 * expectedLatency, output.getNumSamples(), 3 * expectedLatency), expectedLatency);
}

// Runs once without oversampling, where the latency is 0, and once at sixteen times, where
// bypassed audio must still arrive as late as processed audio would.
TEST_P (PluginHosting, HostBypassGivesTheInputDelayedByTheReportedLatency)
{
    for (auto choice : { 1.0f, 4.0f })
    {
        SCOPED_TRACE (choice);
        startPlaying();
        set (ParameterIDs::oversampling, choice);
        // Strong settings make sure that any processing left active during bypass would change the
        // signal clearly.
        set (ParameterIDs::saturation, 8.0f);
        set (ParameterIDs::intensity, 100.0f);
        const auto latency = choice > 1.0f ? DelayMeasurement::referenceOversamplerLatency (sixteenTimesStages, blockSize) : 0;
        LoadedPlugin::runMessageLoop (switchMilliseconds, [&] { processSilence(); return plugin->getLatencySamples() == latency; });
        ASSERT_EQ (plugin->getLatencySamples(), latency);

        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
        // The first silent block carries the bypass to the plug-in; the short run of the message
        // loop and the second block let the change settle before anything is measured.
        processSilence();
        LoadedPlugin::runMessageLoop (20);
        processSilence();

        const auto input = programme (8 * blockSize);
        const auto output = LoadedPlugin::render (*plugin, input, blockSize);
        // Bypass must be exact to the last bit. The samples before the delayed input arrives must
        // be exactly zero, as only silence went in before.
        EXPECT_EQ (maximumDifference (output, input, latency), 0.0f);

        // The same instance serves the next choice, which must start with bypass off.
        plugin->getBypassParameter()->setValueNotifyingHost (0.0f);
    }
}

TEST_P (PluginHosting, StateRestoresIntoAFreshInstance)
{
    startPlaying();
    // This and the settings below move the parameters off their defaults, so a restored value can
    // be told from one that was never touched.
    set (ParameterIDs::oversampling, 3.0f);

    for (auto& setting : RenderSetting::controls)
        set (setting.id, setting.value);

    processSilence();
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // The first instance stays loaded, because its live values are what the restored ones are
    // compared with.
    auto fresh = LoadedPlugin::load (GetParam(), sampleRate, blockSize);
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // An LV2 plug-in tells its host the restored values from its next process call.
    fresh->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    LoadedPlugin::render (*fresh, silence, blockSize);
    // Gives parameter changes that travel through the message thread time to arrive before the
    // values are read.
    LoadedPlugin::runMessageLoop (50);

    for (auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        auto* original = LoadedPlugin::findParameter (*plugin, expected.name);
        auto* restored = LoadedPlugin::findParameter (*fresh, expected.name);
        ASSERT_NE (restored, nullptr);
        EXPECT_NEAR (restored->getValue(), original->getValue(), 1.0e-6f);
        // Without this check, a state that restored nothing would pass for a parameter still at
        // its default in both instances.
        EXPECT_NE (restored->getValue(), restored->getDefaultValue());
    }
}

// As a validator does in any order of its tests: values set and saved, others set, the state
// restored, and the values read back straight away. JUCE's LV2 host reads back what its control
// ports hold.
TEST_P (PluginHosting, RestoringAStateOverOtherValuesGivesTheSavedOnesBack)
{
    startPlaying();
    juce::Random random (18);
    // Sets every listed parameter to a random step and returns the normalised values the host then
    // holds.
    const auto randomise = [&] {
        std::map<juce::String, float> values;

        for (auto& expected : expectedParameters)
        {
            // A range 10 wide with steps of 0.1 has 100 steps. Since nextInt excludes its upper
            // bound, the added 1 lets the draw run from 0 to 100 and reach both ends.
            const auto steps = juce::roundToInt ((expected.maximum - expected.minimum) / expected.step);
            const auto value = expected.minimum + expected.step * (float) random.nextInt (steps + 1);
            // Oversampling is rounded to a whole choice, 2.3 becoming 2, because a host that shows
            // only its four words cannot hold a value in between.
            const auto onAChoice = juce::String (expected.id) == ParameterIDs::oversampling ? std::round (value) : value;
            set (expected.id, onAChoice);
            // Reading the value back, instead of keeping the one asked for, records what the host
            // really stored.
            values[expected.id] = parameter (expected.id).getValue();
        }

        // Delivers the values to the plug-in, so a state saved next contains them.
        processSilence();
        return values;
    };

    const auto saved = randomise();
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto other = randomise();
    // If both draws were equal, the restore would have nothing to change and the test would show
    // nothing.
    ASSERT_NE (saved, other);

    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // No block is processed between the restore and this reading, so values that the host updates
    // only while processing would still be the old ones here.
    for (auto& expected : expectedParameters)
        EXPECT_NEAR (parameter (expected.id).getValue(), saved.at (expected.id), 1.0e-6f) << expected.id;
}

// The format's name becomes the suffix of each test's name, so a failure shows at once which
// bundle it concerns.
INSTANTIATE_TEST_SUITE_P (BuiltBundles, PluginHosting, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& test) { return LoadedPlugin::formatName (test.param).toStdString(); });
