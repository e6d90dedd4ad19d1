#pragma once

#include "PluginProcessor.h"

// The tests' one way in to the processor's private parts, so that a change inside the processor
// changes this file and not every test. The fuzz targets use it too; it needs no test framework.
struct ProcessorInternals
{
    static const OversamplingSwitch& oversamplingSwitch (const VelorinaAudioProcessor& p) noexcept { return p.oversamplingSwitch; }
    static const SignalChain& chain (const VelorinaAudioProcessor& p) noexcept { return p.chain; }
    static double preparedSampleRate (const VelorinaAudioProcessor& p) noexcept { return p.currentSampleRate.load(); }
    static int preparedBlockSize (const VelorinaAudioProcessor& p) noexcept { return p.currentBlockSize.load(); }

    // The control members as the audio path reads them.
    static const ControlValues& controls (const VelorinaAudioProcessor& p) noexcept { return p.controls; }
    static const ControlValues& lastBlockControls (const VelorinaAudioProcessor& p) noexcept { return p.lastBlockControls; }
    static float inputDb (const VelorinaAudioProcessor& p) noexcept { return p.inputDb.load(); }
    static float colorAmount (const VelorinaAudioProcessor& p) noexcept { return p.colorAmount.load(); }
    static bool gainCompensationOn (const VelorinaAudioProcessor& p) noexcept { return p.gainCompensationOn.load(); }
};
