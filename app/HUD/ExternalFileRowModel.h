#pragma once

#include "app/HUD/RowLook.h"

#include <optional>

namespace pelk {

class Strings;

struct RecentFile;

// A recently touched file of this computer as a row: its icon (18 square),
// its name cut in the middle, the name of its folder and an open mark.
struct ExternalFileRowModel {
    RowText name;
    RowText folder;
    // Selected: the open hint; else the "↗" glyph, 1.5 lower.
    std::optional<KeyHintModel> openHint;
    std::optional<RowText> openGlyph;
    double openGlyphDrop = 0;
    double iconSize = 0;
    double spacing = 0;
    double paddingSide = 0;
    double paddingVertical = 0;
    std::optional<PaletteRole> plate;

    static ExternalFileRowModel make(const Strings& strings, RowLook look, const RecentFile& file, bool isSelected,
                                     bool isHovering);
};

// The trash icon at the end of a row: accent when armed (and no plate),
// else the row's muted colour with a plate under the pointer.
struct RowTrashButtonModel {
    PaletteRole color = &Palette::muted;
    bool plate = true;
    QString help;
    QString label;

    static RowTrashButtonModel make(const Strings& strings, bool isSelected, bool isArmed);
};

} // namespace pelk
