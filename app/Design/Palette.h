#pragma once

#include <cstdint>

namespace pelk {

// An sRGB colour with its opacity. Each channel is an 8-bit value; drawing
// code turns it into the toolkit's colour type.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double alpha = 1.0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Six hex digits (0xRRGGBB) and an opacity.
constexpr Rgba rgba(std::uint32_t hex, double alpha = 1.0)
{
    return Rgba{std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), alpha};
}

// Every colour, opacity and shadow length the panel, the scratchpad and the
// pop-out window draw with. A window's root picks the light or the dark
// palette from its appearance and hands it down; it may then replace `bar`
// and `barOpacity` in its own copy (an opaque black band under a notch), so
// those two alone are not const.
struct Palette {
    Rgba desk;
    Rgba bar;
    Rgba body;
    double bodyOpacity;
    double barOpacity;
    Rgba onBar;
    Rgba muted;
    Rgba value;
    Rgba selection;
    Rgba selectionOverImage;
    Rgba onSelection;
    Rgba onSelectionMuted;
    Rgba hintOnSelection;
    Rgba copyGlyph;
    Rgba rowSubtitle;
    Rgba pageNote;
    Rgba sectionTitle;
    Rgba footerHint;
    Rgba barMeta;
    Rgba accent;
    Rgba accentOnSelection;
    Rgba action;
    Rgba actionHover;
    Rgba onAction;
    Rgba divider;
    Rgba hoverOverlay;
    Rgba linkBand;
    Rgba controlHover;
    Rgba shadow;
    double shadowRadius;
    double shadowY;
    Rgba placeholderStripe;
    Rgba placeholderBorder;
    Rgba hiddenPillFill;
    Rgba hiddenPillFillOnSelection;
    Rgba hiddenPillText;
    Rgba hiddenPillTextOnSelection;
    Rgba dropZoneFill;
    Rgba dropZoneBorder;
    Rgba warning;
    Rgba kbdFill;
    Rgba kbdShadow;

    static const Palette& light();
    static const Palette& dark();
};

} // namespace pelk
