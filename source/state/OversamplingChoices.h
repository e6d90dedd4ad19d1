#pragma once

#include <array>
#include <cstddef>
#include <optional>

// The four choices of the oversampling parameter, and every name they go by: the parameter's value
// (hosts store it, so it never changes), the factor the saturation runs at, the word an LV2 host
// lists, the editor's selector item and the renderer's word for --oversampling. Plain constants, so
// that every part of the project reads them from here.
namespace OversamplingChoices
{
    struct Choice
    {
        float parameterValue;          // also the selector's item id
        int factor;                    // times the host rate: a power of two
        const char* label;             // "X4"
        const char* itemText;          // "X4 Oversampling"
        const char* commandLineWord;   // "4"

        // The oversampler's factor-2 stages: none for the factor 1.
        constexpr int stages() const noexcept
        {
            auto count = 0;

            while ((1 << count) < factor)
                ++count;

            return count;
        }
    };

    // clang-format off
    inline constexpr std::array<Choice, 4> choices { {
        { 1.0f,  1, "Off", "Oversampling Off", "off" },
        { 2.0f,  4, "X4",  "X4 Oversampling",  "4" },
        { 3.0f,  8, "X8",  "X8 Oversampling",  "8" },
        { 4.0f, 16, "X16", "X16 Oversampling", "16" },
    } };
    // clang-format on

    inline constexpr size_t offIndex = 0;
    inline constexpr const Choice& off = choices[offIndex];

    // The choice whose value this is, exactly; none for a value between two of them, which host
    // automation can set (the parameter moves in steps of 0.01).
    constexpr std::optional<size_t> indexOf (float parameterValue) noexcept
    {
        for (size_t index = 0; index < choices.size(); ++index)
            if (choices[index].parameterValue == parameterValue)
                return index;

        return std::nullopt;
    }

    // The choice in effect for a value: its own, or Off for a value between two of them.
    constexpr size_t indexInEffect (float parameterValue) noexcept
    {
        return indexOf (parameterValue).value_or (offIndex);
    }

    // The choice that runs at this factor; null for a factor no choice has.
    constexpr const Choice* withFactor (int factor) noexcept
    {
        for (const auto& choice : choices)
            if (choice.factor == factor)
                return &choice;

        return nullptr;
    }
}
