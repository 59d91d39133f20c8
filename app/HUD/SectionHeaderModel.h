#pragma once

#include "app/HUD/RowLook.h"

#include <QString>

#include <optional>

namespace pelk {

// The caption that opens a section of a list: a tracked monospaced title,
// a 1-point rule in the rest of the width, and an optional trailing text.
struct SectionHeaderModel {
    RowText title;
    PaletteRole rule = &Palette::sectionTitle;
    double ruleOpacity = 0.3;
    std::optional<RowText> trailing;
    double paddingTop = 0;
    double paddingBottom = 0;
    double paddingSide = 0;
    double spacing = 0;
    // Hidden from a screen reader when invisible.
    bool trailingAccessible = false;

    static SectionHeaderModel make(RowLook look, const QString& title, bool isFirst,
                                   const std::optional<QString>& trailing, double trailingOpacity);
};

} // namespace pelk
