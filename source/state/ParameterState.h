#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in state the host stores: the parameter tree's state ("PARAM" children with "id" and
// "value" under a root of type "Foo") as XML, the root saying which version of this layout it is.
// Restoring trusts nothing in the data: each parameter takes a stored value only when it appears
// exactly once, reads as a finite number and lies inside the parameter's range; every other
// parameter keeps its current value.
//
// The versions so far:
//   1  1.0.4 and every release before it: no version attribute, and no value in the child of a
//      parameter that had not changed since the instance was made (it held its default then).
//      Such a child is read as today: the parameter keeps its current value.
//   2  the same children, each with its value, and the version on the root. 1.0.4 reads it
//      fully: it looks at the children only.
//
// Users' saved sessions hold states of every version ever released, so a later build
//   - reads every older version to the values that version meant: the golden states under
//     tests/fixtures/state keep restoring to the same parameters and the same audio;
//   - never gives a stored ID a new meaning (another unit, range or curve): such a change takes a
//     new ID, and restore converts the old ID's value of an older state, chosen by the version on
//     its root (none means 1);
//   - raises currentVersion whenever it writes something that the reading of an older version
//     would take wrongly, and adds golden states of the new version;
//   - reads a state of a newer version than it knows as well as it can: the children whose IDs it
//     knows, with values inside its ranges. It skips everything else (other IDs, elements and
//     attributes), keeps the parameters that such a state does not set, and saves the state
//     again as its own version.
namespace ParameterState
{
    inline constexpr const char* versionAttribute = "stateVersion";
    inline constexpr int currentVersion = 2;

    void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData);

    // False, with every parameter left as it was, when the data is no such document.
    bool restore (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);
}
