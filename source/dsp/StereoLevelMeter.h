#pragma once

#include "LevelMeter.h"

#include <atomic>

// A left and a right peak meter that fall at the same rate. The audio thread takes the readings
// (prepareToPlay too, under the block lock); the levels it publishes after each block may be read
// from any thread.
class StereoLevelMeter
{
public:
    explicit StereoLevelMeter (double fallSecondsToUse) noexcept
        : fallSeconds (fallSecondsToUse)
    {
        // Silent until the first preparation: an editor opened before any audio shows no glow.
        left.setCurrentAndTargetValue (LevelMeter::floorDb);
        right.setCurrentAndTargetValue (LevelMeter::floorDb);
    }

    void prepare (double sampleRate) noexcept
    {
        LevelMeter::prepare (left, sampleRate, fallSeconds);
        LevelMeter::prepare (right, sampleRate, fallSeconds);
        publish();
    }

    // Moves both falls on by the samples of a block, before its readings are taken.
    void skip (int numSamples) noexcept
    {
        left.skip (numSamples);
        right.skip (numSamples);
    }

    // Reads channel 0 into the left meter and, for a stereo block only, channel 1 into the right.
    void takeReadings (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                       bool stereo, float offsetDb) noexcept
    {
        LevelMeter::takeReading (left, LevelMeter::peakLevelDb (buffer, 0, startSample, numSamples) + offsetDb);

        if (stereo)
            LevelMeter::takeReading (right, LevelMeter::peakLevelDb (buffer, 1, startSample, numSamples) + offsetDb);
    }

    // From any thread: the levels read as the floor until the next block publishes its own, as
    // after a preparation.
    void publishFloor() noexcept
    {
        publishedLeft.store (LevelMeter::floorDb, std::memory_order_relaxed);
        publishedRight.store (LevelMeter::floorDb, std::memory_order_relaxed);
    }

    void publish() noexcept
    {
        publishedLeft.store (left.getCurrentValue(), std::memory_order_relaxed);
        publishedRight.store (right.getCurrentValue(), std::memory_order_relaxed);
    }

    float getPublishedLeftDb() const noexcept { return publishedLeft.load (std::memory_order_relaxed); }
    float getPublishedRightDb() const noexcept { return publishedRight.load (std::memory_order_relaxed); }

private:
    const double fallSeconds;
    juce::LinearSmoothedValue<float> left, right;
    std::atomic<float> publishedLeft { LevelMeter::floorDb }, publishedRight { LevelMeter::floorDb };
};
