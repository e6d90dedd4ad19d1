#pragma once

#include "Urids.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>

#include <atomic>
#include <vector>

// The property plug-in's parameters, as release 1.0 offered them: each one a patch property named
// <plug-in URI>:<parameter ID>, set by the host's patch:Set messages on the event input, and
// reported as patch:Set on the event output whenever anything but the host's own message changed
// it (the editor), and in answer to patch:Get. The first run, and the first after a restored
// state, report every value. Needs the host's URID map; without it the event ports stay silent.
class PatchProperties
{
public:
    PatchProperties (juce::AudioProcessor& processor, const char* pluginUri, const Urids& urids);

    void connectInput (const void* data) noexcept { input = static_cast<const LV2_Atom_Sequence*> (data); }
    void connectOutput (void* data) noexcept { output = static_cast<LV2_Atom_Sequence*> (data); }

    // In run, before the block: the host's messages take effect. Never allocates or waits.
    void takeHostMessages() noexcept;

    // In run, after the block: the changes and answers go out.
    void reportChanges() noexcept;

    // After a state was restored (never during run): the host may have reset its view of every
    // value, so the next run reports all of them, changed or not.
    void stateRestored() noexcept;

private:
    struct Property
    {
        juce::RangedAudioParameter* parameter;
        LV2_URID urid;
        float reportedValue;
    };

    void take (const LV2_Atom_Object& message) noexcept;
    void set (Property& property, const LV2_Atom& value) noexcept;
    bool readNumber (const LV2_Atom& atom, float& number) const noexcept;
    Property* findProperty (const LV2_Atom* key) noexcept;
    bool report (Property& property, float value) noexcept;

    const Urids urids;
    std::vector<Property> properties;
    bool answerEveryProperty = false;
    std::atomic<bool> reportEveryPropertyAfterRestore { false };
    const LV2_Atom_Sequence* input = nullptr;
    LV2_Atom_Sequence* output = nullptr;
    LV2_Atom_Forge forge {};
};
