#include "app/Design/Palette.h"

namespace pelk {

const Palette& Palette::light()
{
    static const Palette palette{
        rgba(0xC9C9CC, 1.0),   // desk
        rgba(0x1A1A1A, 1.0),   // bar
        rgba(0xFFFFFF, 1.0),   // body
        0.86,                  // bodyOpacity
        1.0,                   // barOpacity
        rgba(0xFFFFFF, 1.0),   // onBar
        rgba(0x000000, 0.6),   // muted
        rgba(0x1A1A1A, 1.0),   // value
        rgba(0x000000, 0.07),  // selection
        rgba(0xEDEDED, 1.0),   // selectionOverImage
        rgba(0x1A1A1A, 1.0),   // onSelection
        rgba(0x000000, 0.58),  // onSelectionMuted
        rgba(0x000000, 0.58),  // hintOnSelection
        rgba(0x000000, 0.45),  // copyGlyph
        rgba(0x000000, 0.55),  // rowSubtitle
        rgba(0x000000, 0.55),  // pageNote
        rgba(0x3A5BC7, 1.0),   // sectionTitle
        rgba(0x000000, 0.58),  // footerHint
        rgba(0xFFFFFF, 0.55),  // barMeta
        rgba(0xE5484D, 1.0),   // accent
        rgba(0xCE2C31, 1.0),   // accentOnSelection
        rgba(0xFF6363, 1.0),   // action
        rgba(0xFF7A7A, 1.0),   // actionHover
        rgba(0x1A1A1A, 1.0),   // onAction
        rgba(0x000000, 0.08),  // divider
        rgba(0x000000, 0.04),  // hoverOverlay
        rgba(0x000000, 0.035), // linkBand
        rgba(0x000000, 0.07),  // controlHover
        rgba(0x000000, 0.18),  // shadow
        22.0,                  // shadowRadius
        20.0,                  // shadowY
        rgba(0x000000, 0.12),  // placeholderStripe
        rgba(0x000000, 0.14),  // placeholderBorder
        rgba(0x000000, 0.06),  // hiddenPillFill
        rgba(0x000000, 0.08),  // hiddenPillFillOnSelection
        rgba(0x000000, 0.6),   // hiddenPillText
        rgba(0x000000, 0.6),   // hiddenPillTextOnSelection
        rgba(0xE5484D, 0.06),  // dropZoneFill
        rgba(0xE5484D, 0.5),   // dropZoneBorder
        rgba(0x9C4F2E, 1.0),   // warning
        rgba(0xEDEDED, 1.0),   // kbdFill
        rgba(0x000000, 0.12),  // kbdShadow
    };
    return palette;
}

const Palette& Palette::dark()
{
    static const Palette palette{
        rgba(0x3A3A3C, 1.0),   // desk
        rgba(0x4A494E, 1.0),   // bar
        rgba(0x4A494E, 1.0),   // body
        0.84,                  // bodyOpacity
        0.84,                  // barOpacity
        rgba(0xFFFFFF, 1.0),   // onBar
        rgba(0xFFFFFF, 0.7),   // muted
        rgba(0xFFFFFF, 0.92),  // value
        rgba(0xFFFFFF, 0.094), // selection
        rgba(0x5B5A5F, 1.0),   // selectionOverImage
        rgba(0xFFFFFF, 1.0),   // onSelection
        rgba(0xFFFFFF, 0.76),  // onSelectionMuted
        rgba(0xFFFFFF, 0.76),  // hintOnSelection
        rgba(0xFFFFFF, 0.5),   // copyGlyph
        rgba(0xFFFFFF, 0.66),  // rowSubtitle
        rgba(0xFFFFFF, 0.62),  // pageNote
        rgba(0xB4C2FF, 1.0),   // sectionTitle
        rgba(0xFFFFFF, 0.68),  // footerHint
        rgba(0xFFFFFF, 0.66),  // barMeta
        rgba(0xFF6363, 1.0),   // accent
        rgba(0xFF9592, 1.0),   // accentOnSelection
        rgba(0xFF6363, 1.0),   // action
        rgba(0xFF7A7A, 1.0),   // actionHover
        rgba(0x1A1A1A, 1.0),   // onAction
        rgba(0xFFFFFF, 0.08),  // divider
        rgba(0xFFFFFF, 0.05),  // hoverOverlay
        rgba(0x000000, 0.12),  // linkBand
        rgba(0x000000, 0.15),  // controlHover
        rgba(0x000000, 0.4),   // shadow
        24.0,                  // shadowRadius
        22.0,                  // shadowY
        rgba(0xFFFFFF, 0.12),  // placeholderStripe
        rgba(0xFFFFFF, 0.14),  // placeholderBorder
        rgba(0xFFFFFF, 0.08),  // hiddenPillFill
        rgba(0xFFFFFF, 0.1),   // hiddenPillFillOnSelection
        rgba(0xFFFFFF, 0.76),  // hiddenPillText
        rgba(0xFFFFFF, 0.8),   // hiddenPillTextOnSelection
        rgba(0xFF6363, 0.06),  // dropZoneFill
        rgba(0xFF6363, 0.45),  // dropZoneBorder
        rgba(0xDDBB7C, 1.0),   // warning
        rgba(0x605F64, 1.0),   // kbdFill
        rgba(0x000000, 0.3),   // kbdShadow
    };
    return palette;
}

} // namespace pelk
