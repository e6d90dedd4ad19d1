// The settings files that the stand-alone program of release 1.0.4 wrote at the golden settings,
// read as its holder reads them when it starts: the "filterState" value of the properties file,
// decoded from JUCE's base64 and handed to setStateInformation. The VST3 and LV2 states of the same
// settings are restored through their wrappers by the hosts in tests/vst3check and tests/lv2state.
#include "support/GoldenStates.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
    juce::File goldenState (const std::string& fileName)
    {
        return juce::File (VELORINA_GOLDEN_STATES).getChildFile (fileName);
    }

    void restoreAsTheStandaloneHolderDoes (VelorinaAudioProcessor& processor, const juce::File& settingsFile)
    {
        juce::PropertiesFile settings (settingsFile, juce::PropertiesFile::Options());
        juce::MemoryBlock data;

        if (data.fromBase64Encoding (settings.getValue ("filterState")) && data.getSize() > 0)
            processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    }

    // Prepared as a host prepares it, with the oversampling switch that the restore started run out.
    GoldenStates::Signal renderTestSignal (VelorinaAudioProcessor& processor)
    {
        processor.prepareToPlay (GoldenStates::sampleRate, GoldenStates::blockSize);
        tick (processor, switchSequenceTicks);

        const auto signal = GoldenStates::makeTestSignal();
        juce::AudioBuffer<float> buffer (GoldenStates::numChannels, GoldenStates::signalLength);

        for (int channel = 0; channel < GoldenStates::numChannels; ++channel)
            buffer.copyFrom (channel, 0, signal[(size_t) channel].data(), GoldenStates::signalLength);

        processInBlocks (processor, buffer, GoldenStates::blockSize);

        GoldenStates::Signal output (GoldenStates::numChannels);

        for (int channel = 0; channel < GoldenStates::numChannels; ++channel)
            output[(size_t) channel].assign (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + GoldenStates::signalLength);

        return output;
    }
}

TEST (GoldenState, TheStandaloneSettingsOfReleaseOneZeroFourRestoreEveryValueAndTheSameAudio)
{
    for (auto& setting : GoldenStates::settings)
    {
        SCOPED_TRACE (setting.name);
        const auto settingsFile = goldenState (GoldenStates::standaloneSettingsFile (setting));
        ASSERT_TRUE (settingsFile.existsAsFile()) << settingsFile.getFullPathName();

        VelorinaAudioProcessor restored, setByHost;
        restoreAsTheStandaloneHolderDoes (restored, settingsFile);

        for (auto& stored : setting.values)
            setParameter (setByHost, stored.id, stored.value);

        for (auto& stored : setting.values)
        {
            EXPECT_EQ (parameterValue (restored, stored.id), parameterValue (setByHost, stored.id)) << stored.id;
            EXPECT_NEAR (parameterValue (restored, stored.id), stored.value, 1.0e-5f) << stored.id;
        }

        const auto output = renderTestSignal (restored);
        EXPECT_TRUE (output == renderTestSignal (setByHost)) << "the restored processor renders other audio than one set to the same values";

        const auto release = GoldenStates::readRender (goldenState (GoldenStates::renderFile (setting)).getFullPathName().toStdString());
        ASSERT_TRUE (release.has_value());
        EXPECT_LE (GoldenStates::relativeDifferenceDb (output, *release), GoldenStates::releaseAgreementDb);
    }
}
