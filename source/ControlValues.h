#pragma once

#include "state/ParameterIDs.h"

#include <atomic>
#include <optional>
#include <string_view>

// The control values that a newly opened editor takes back from the processor. The processor holds
// them twice: as the controls stand (the parameter listener and the editor's knobs write them) and
// as the last block ran with them. Each value is shared between threads whole, with relaxed access;
// nothing relies on an order between them.
struct ControlValues
{
    std::atomic<double> saturationAmount { 0.1 };
    std::atomic<float> intensityPercent { 0.0f };
    std::atomic<float> outputDb { 0.0f };
    std::atomic<float> oversamplingChoice { 1.0f };

    void copyFrom (const ControlValues& other) noexcept
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        saturationAmount.store (other.saturationAmount.load (relaxed), relaxed);
        intensityPercent.store (other.intensityPercent.load (relaxed), relaxed);
        outputDb.store (other.outputDb.load (relaxed), relaxed);
        oversamplingChoice.store (other.oversamplingChoice.load (relaxed), relaxed);
    }

    // The value held for the control with this parameter ID; none for the controls not held here.
    std::optional<double> valueOf (std::string_view parameterID) const noexcept
    {
        constexpr auto relaxed = std::memory_order_relaxed;

        if (parameterID == ParameterIDs::saturation)
            return saturationAmount.load (relaxed);

        if (parameterID == ParameterIDs::intensity)
            return intensityPercent.load (relaxed);

        if (parameterID == ParameterIDs::output)
            return outputDb.load (relaxed);

        return std::nullopt;
    }
};
