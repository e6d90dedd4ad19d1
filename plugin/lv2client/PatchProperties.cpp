/*
 * Translates between patch messages in the event ports and the processor's parameters. Incoming
 * Set messages move a parameter at once, while Get messages only mark what has to be answered;
 * reportChanges later writes the answers together with any other change into the output sequence.
 * Both directions meet in reportedValue, the value the host is taken to know: a property is sent
 * when its current value differs from it. Hence takeHostMessages belongs before reportChanges in a
 * run.
 */
#include "PatchProperties.h"

#include <lv2/atom/util.h>

#include <cmath>
#include <limits>

namespace
{
    float plainValue (const juce::RangedAudioParameter& parameter) noexcept
    {
        return parameter.convertFrom0to1 (parameter.getValue());
    }
}

PatchProperties::PatchProperties (juce::AudioProcessor& processor, const char* pluginUri, const Urids& hostUrids)
    : urids (hostUrids)
{
    if (! urids.isMapped())
        return;

    lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (urids.map));

    // The list is filled here and not resized later, so the run methods need no allocation. NaN as
    // the reported value makes the first report include the property.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            properties.push_back ({ ranged, urids.mapUri ((juce::String (pluginUri) + ":" + ranged->getParameterID()).toRawUTF8()),
                                    std::numeric_limits<float>::quiet_NaN() });
}

void PatchProperties::takeHostMessages() noexcept
{
    if (! urids.isMapped() || input == nullptr || input->atom.type != urids.atomSequence)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (input, event)
    {
        // Blank is the older atom type for an object and has the same layout, so both are read
        // alike.
        if (event->body.type == urids.atomObject || event->body.type == urids.atomBlank)
            take (*reinterpret_cast<const LV2_Atom_Object*> (&event->body));
    }
}

void PatchProperties::take (const LV2_Atom_Object& message) noexcept
{
    const LV2_Atom* key = nullptr;
    const LV2_Atom* value = nullptr;
    // The closing 0 ends the list of keys; a key the message lacks leaves its pointer null, which
    // the code below relies on.
    lv2_atom_object_get (&message, urids.patchProperty, &key, urids.patchValue, &value, 0);

    if (message.body.otype == urids.patchSet)
    {
        if (auto* property = findProperty (key); property != nullptr && value != nullptr)
            set (*property, *value);
    }
    else if (message.body.otype == urids.patchGet)
    {
        // Forgetting the reported value makes this property look changed, so the next report sends
        // it.
        if (auto* property = findProperty (key))
            property->reportedValue = std::numeric_limits<float>::quiet_NaN();
        else
            answerEveryProperty = true;
    }
}

PatchProperties::Property* PatchProperties::findProperty (const LV2_Atom* key) noexcept
{
    // The type is checked before the cast, since only a URID atom has a URID as its body.
    if (key == nullptr || key->type != urids.atomUrid)
        return nullptr;

    const auto urid = reinterpret_cast<const LV2_Atom_URID*> (key)->body;

    for (auto& property : properties)
        if (property.urid == urid)
            return &property;

    return nullptr;
}

bool PatchProperties::readNumber (const LV2_Atom& atom, float& number) const noexcept
{
    // The value follows directly after the atom's header. Each branch below checks the size as
    // well as the type before reading it.
    const auto* body = LV2_ATOM_BODY_CONST (&atom);

    if (atom.type == urids.atomFloat && atom.size == sizeof (float))
        number = *static_cast<const float*> (body);
    else if (atom.type == urids.atomDouble && atom.size == sizeof (double))
        number = static_cast<float> (*static_cast<const double*> (body));
    else if ((atom.type == urids.atomInt || atom.type == urids.atomBool) && atom.size == sizeof (std::int32_t))
        number = static_cast<float> (*static_cast<const std::int32_t*> (body));
    else if (atom.type == urids.atomLong && atom.size == sizeof (std::int64_t))
        number = static_cast<float> (*static_cast<const std::int64_t*> (body));
    else
        return false;

    // A NaN or infinite number is refused, so it never reaches the parameter.
    return std::isfinite (number);
}

void PatchProperties::set (Property& property, const LV2_Atom& value) noexcept
{
    float number = 0.0f;

    if (! readNumber (value, number))
        return;

    auto& parameter = *property.parameter;
    // The host sends a plain value, while the parameter is compared and set in its normalised
    // form.
    const auto normalised = parameter.convertTo0to1 (number);

    if (normalised != parameter.getValue())
        parameter.setValueNotifyingHost (normalised);

    // The host knows what it sent: its own change goes back to it only in answer to patch:Get.
    property.reportedValue = plainValue (parameter);
}

void PatchProperties::reportChanges() noexcept
{
    if (! urids.isMapped() || output == nullptr)
        return;

    // The host gives the buffer's capacity as the size of the atom it connected; some count the
    // atom's header in it, some do not, so the header is taken to be part of it.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (output), output->atom.size);
    // Writing the sequence head replaces the capacity in output->atom.size with the size of the
    // content, so the capacity must be read before this.
    LV2_Atom_Forge_Frame sequence;

    if (lv2_atom_forge_sequence_head (&forge, &sequence, 0) == 0)
        return;

    if (reportEveryPropertyAfterRestore.exchange (false, std::memory_order_acquire))
        answerEveryProperty = true;

    for (auto& property : properties)
    {
        const auto value = plainValue (*property.parameter);
        // Written as a negated equality so that a NaN in reportedValue counts as a change; it
        // stays so until a report succeeds.
        const auto changed = ! (value == property.reportedValue);

        // Once the buffer is full the loop stops. A changed property that did not fit keeps its
        // old reportedValue, so the next run finds it changed again.
        if ((changed || answerEveryProperty) && ! report (property, value))
            break;
    }

    answerEveryProperty = false;
    lv2_atom_forge_pop (&forge, &sequence);
}

void PatchProperties::stateRestored() noexcept
{
    reportEveryPropertyAfterRestore.store (true, std::memory_order_release);
}

bool PatchProperties::report (Property& property, float value) noexcept
{
    LV2_Atom_Forge_Frame object;

    // Time 0 places the event at the first frame of the block.
    if (lv2_atom_forge_frame_time (&forge, 0) == 0 || lv2_atom_forge_object (&forge, &object, 0, urids.patchSet) == 0)
        return false;

    // The forge returns 0 when the buffer has no room, and the chain stops at the first such
    // write.
    const auto written = lv2_atom_forge_key (&forge, urids.patchProperty) != 0
        && lv2_atom_forge_urid (&forge, property.urid) != 0
        && lv2_atom_forge_key (&forge, urids.patchValue) != 0
        && lv2_atom_forge_float (&forge, value) != 0;
    // Popped even after a failed write: the forge's stack would otherwise keep pointing at this
    // local frame after the return.
    lv2_atom_forge_pop (&forge, &object);

    if (written)
        property.reportedValue = value;

    return written;
}
