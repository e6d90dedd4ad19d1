#pragma once

#include "PanelLayout.h"

// The editor window's size limits and its fixed shape, which the editor's constrainer holds and
// the renderer's screenshots keep to.
namespace WindowShape
{
    inline constexpr int minimumWidth = 300;
    inline constexpr int minimumHeight = 524;
    inline constexpr int maximumWidth = PanelLayout::width;
    inline constexpr int maximumHeight = PanelLayout::height;

    // Width over height: not the panel's own 900 / 1573, so the panel's parts stretch a little.
    inline constexpr double aspectRatio = 0.5725;
}
