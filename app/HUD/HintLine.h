#pragma once

#include "app/HUD/KeyHint.h"
#include "app/HUD/State/ShortcutChord.h"

#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace pelk {

struct Palette;

// A key hint laid out as the footer draws it: its clauses side by side, each
// a row of key caps and words; a clause that starts with a chord the parser
// accepts can be clicked to perform it.
struct HintLineLayout {
    struct Piece {
        bool isKey = false;
        TypesetText text;
        QRectF rect; // the cap for a key, the words' box otherwise
    };
    struct Clause {
        QString clause;
        std::optional<ShortcutChord> chord; // set when clickable
        QRectF rect;
        std::vector<Piece> pieces;
        // The plate a clickable clause lights under the pointer.
        QRectF plateRect(double scale) const;
    };

    std::vector<Clause> clauses;
    double width = 0;
    double height = 0;

    // The clause under `point` (in the line's coordinates) that can be
    // clicked; none elsewhere.
    std::optional<std::size_t> clickableClauseAt(QPointF point) const;
};

// The height of a line of key caps at `scale`, whatever the hint.
double hintLineHeight(double scale);
// `canPerform`: a view above installed the chord replay; without it no clause
// is clickable.
HintLineLayout layoutHintLine(const QString& hint, double scale, bool canPerform);
// Draws `line` with its top left at `origin`; `hovered` names the clause under
// the pointer.
void paintHintLine(QPainter& painter, const HintLineLayout& line, QPointF origin, const Palette& palette,
                   std::optional<std::size_t> hovered, double scale);

} // namespace pelk
