#pragma once

#include "app/Design/Palette.h"

#include <QPalette>

namespace pelk {

// The standard controls' palette (line edits, scroll bars, menus) drawn
// from the design palette, so they match the window's scheme.
QPalette qtPalette(const Palette& palette);

} // namespace pelk
