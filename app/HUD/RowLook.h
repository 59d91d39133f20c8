#pragma once

#include "app/Design/Palette.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace pelk {

class Strings;

// A colour of the palette, named by its member, so a row model can say
// which colour it wants without holding a palette.
using PaletteRole = Rgba Palette::*;

enum class TextWeight { regular, medium, semibold };
enum class TextElide { none, end, middle };

// The font a row text is drawn in: the size already times the interface
// scale, the desktop's sans or its monospaced face, and extra advance after
// each character (already scaled).
struct TextStyle {
    double size = 0;
    TextWeight weight = TextWeight::regular;
    bool monospaced = false;
    double tracking = 0;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// One text of a row as it is to be drawn. `lineLimit` 0 wraps without
// limit.
struct RowText {
    QString text;
    TextStyle style;
    PaletteRole color = &Palette::value;
    double opacity = 1;
    int lineLimit = 1;
    TextElide elide = TextElide::end;
    // The pointer may select it (and a selection is copied).
    bool selectable = false;
};

// One icon action of a row's strip.
struct RowActionModel {
    QString symbol;                  // the icon's name
    QString help;                    // the chord, shown as a tooltip
    QString label;                   // spoken
    std::optional<PaletteRole> tint; // none: the row's muted colour
    bool plate = true;               // a hover plate under the pointer
};

// The short hint a row shows on its selected copy or open mark: a leading
// Return glyph drawn large, then the rest in the small monospaced face.
struct KeyHintModel {
    std::optional<RowText> glyph;
    RowText rest;
    double glyphGap = 0; // between the glyph and the rest (scaled)
};

// A longer hint of clauses: chords and words set apart, "·" between the
// clauses.
struct RowKeyHintModel {
    struct Part {
        RowText text;
        bool isKey = false;
    };
    struct Clause {
        std::optional<RowText> separator; // none before the first
        std::vector<Part> parts;
    };
    std::vector<Clause> clauses;
    double height = 0;
    double partGap = 0;      // between the parts of a clause (scaled)
    double separatorGap = 0; // on either side of a separator (scaled)
};

// The look every list row shares, at one interface scale. A view makes it
// from the scale of its design context (`of`) and hands it to the row models
// it builds, which keep it for their layout; lengths and text sizes are base
// points times the scale.
class RowLook {
public:
    explicit constexpr RowLook(double scale) : m_scale(scale) { }
    // At the scale `widget` lays itself out at.
    static RowLook of(const QWidget* widget);

    double scale() const { return m_scale; }
    double scaled(double base) const { return base * m_scale; }
    TextStyle style(double baseSize, TextWeight weight = TextWeight::regular, bool monospaced = false) const;

    // Base lengths in points; callers scale them.
    static constexpr double plateRadius = 6;
    static constexpr double trailingSlotWidth = 15;
    static constexpr double labelWidth = 110;
    static constexpr double actionWidth = 15;
    static constexpr double actionSpacing = 10;
    static constexpr double fadeWidth = 12;

    static RowText text(QString content, TextStyle style, PaletteRole color, int lineLimit = 1,
                        TextElide elide = TextElide::end);
    // The muted colour of a row's secondary texts.
    static PaletteRole muted(bool selected);

    // The plate behind a row: `selection` when selected, else `hoverOverlay`
    // under the pointer, else none.
    static std::optional<PaletteRole> plate(bool selected, bool hovering);

    // The width past the value's fade that an action strip of `actionCount`
    // actions covers (scaled): 4 + 25 × (actions − 1) − 12, never negative.
    double valueClearTail(int actionCount) const;

    // Appends an action of a row's own kinds (a RowActionModel with a `kind`).
    template <class Action, class Kind>
    static void appendAction(std::vector<Action>& actions, Kind kind, RowActionModel action)
    {
        Action entry;
        static_cast<RowActionModel&>(entry) = std::move(action);
        entry.kind = kind;
        actions.push_back(std::move(entry));
    }

    // The edit, trash and favourite actions the field and card rows share.
    static RowActionModel editAction(const Strings& strings);
    static RowActionModel trashAction(const Strings& strings, bool armed);
    static RowActionModel favoriteAction(const Strings& strings, bool isFavorite, bool selected);

    // The caller chooses the colour the hint is drawn in.
    KeyHintModel keyHint(const QString& text, PaletteRole color) const;
    RowKeyHintModel rowKeyHint(const QString& text, PaletteRole color) const;

    // Trims spaces and tabs, not line breaks, at both ends.
    static QString trimSpaces(const QString& text);

private:
    double m_scale;
};

} // namespace pelk
