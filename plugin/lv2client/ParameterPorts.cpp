/*
 * Moves values from the host's control ports into the processor's parameters. Each run compares a
 * port with the value last seen there; a difference, or a pending restore, leads to
 * takeChangedHostValues, which converts the value, sets the parameter and then publishes what it
 * saw for other threads. The audio thread compares with its own seenValues, while the atomic
 * copies serve readers elsewhere.
 */
#include "ParameterPorts.h"

#include <cmath>
#include <limits>

namespace
{
    // NaN equals nothing, itself included, so a port not yet seen counts as changed whatever it
    // holds.
    constexpr auto notSeen = std::numeric_limits<float>::quiet_NaN();
}

ParameterPorts::ParameterPorts (juce::AudioProcessor& processor)
{
    for (int control = 0; control < ControlPorts::numControls; ++control)
    {
        parameters[(size_t) control] = findParameter (processor, ControlPorts::controls[(size_t) control].id);
        jassert (parameters[(size_t) control] != nullptr);
        seenValues[(size_t) control] = notSeen;
        sharedSeenValues[(size_t) control].store (notSeen);
    }
}

juce::RangedAudioParameter* ParameterPorts::findParameter (juce::AudioProcessor& processor, const char* id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

void ParameterPorts::connect (int control, const float* data) noexcept
{
    if (juce::isPositiveAndBelow (control, ControlPorts::numControls))
        ports[(size_t) control] = data;
}

juce::RangedAudioParameter* ParameterPorts::getParameter (int control) const noexcept
{
    return juce::isPositiveAndBelow (control, ControlPorts::numControls) ? parameters[(size_t) control] : nullptr;
}

float ParameterPorts::parameterValueOf (int control, float portValue) const noexcept
{
    auto* parameter = getParameter (control);

    if (parameter == nullptr)
        return portValue;

    if (parameter->isBoolean())
        return portValue > 0.0f ? 1.0f : 0.0f;

    // Rounding comes before the range conversion: a port at 1.6 selects choice 2.
    if (ControlPorts::controls[(size_t) control].numChoices > 0)
        portValue = std::round (portValue);

    // Going to the normalised value and back gives the value the parameter would really hold.
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (portValue));
}

float ParameterPorts::valueInForce (int control) const noexcept
{
    auto* parameter = getParameter (control);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

float ParameterPorts::lastHostValue (int control) const noexcept
{
    return juce::isPositiveAndBelow (control, ControlPorts::numControls) ? sharedSeenValues[(size_t) control].load (std::memory_order_acquire)
                                                                         : notSeen;
}

bool ParameterPorts::portsHoldValuesInForce() const noexcept
{
    for (int control = 0; control < ControlPorts::numControls; ++control)
    {
        const auto seen = lastHostValue (control);
        auto* parameter = getParameter (control);

        // The finite test must come first: a seen value is published only for a control that has a
        // parameter, so it also keeps a null parameter from being used. Comparing normalised
        // values avoids mismatches from converting back.
        if (! std::isfinite (seen) || parameter->convertTo0to1 (parameterValueOf (control, seen)) != parameter->getValue())
            return false;
    }

    return true;
}

void ParameterPorts::stateRestored (bool savedWithPortValues) noexcept
{
    afterRestore.store (savedWithPortValues ? AfterRestore::applyEveryPort : AfterRestore::keepRestoredValues);
}

void ParameterPorts::takeChangedHostValues() noexcept
{
    // Reading and clearing in one step makes a restore count for a single run.
    const auto restore = afterRestore.exchange (AfterRestore::nothing);

    for (size_t control = 0; control < ports.size(); ++control)
    {
        auto* parameter = parameters[control];

        if (ports[control] == nullptr || parameter == nullptr)
            continue;

        const auto portValue = *ports[control];

        // Skipping a non-finite value leaves the last seen one in place, so the port is looked at
        // again next run.
        if (! std::isfinite (portValue) || (portValue == seenValues[control] && restore != AfterRestore::applyEveryPort))
            continue;

        // Recorded even when the restored state wins. With a restored 0.8 and a port at 0.5, the
        // parameter stays at 0.8 and 0.5 counts as seen, until the port moves off 0.5.
        seenValues[control] = portValue;

        if (restore != AfterRestore::keepRestoredValues)
        {
            const auto normalised = parameter->convertTo0to1 (parameterValueOf ((int) control, portValue));

            if (normalised != parameter->getValue())
                parameter->setValueNotifyingHost (normalised);
        }

        // Published after the parameter, so that whoever sees the new port value sees its effect.
        sharedSeenValues[control].store (portValue, std::memory_order_release);
    }
}
