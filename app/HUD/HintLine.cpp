/*
 * Lays out a key hint as a row of clauses, finds the clickable clause under a point and paints the
 * row. layoutHintLine measures the text once and stores rectangles in the line's own coordinates;
 * hit testing and painting both read these, so they agree. Painting needs the same scale the
 * layout was made with, since paddings are multiplied by it again.
 */
#include "app/HUD/HintLine.h"

#include "app/Design/Palette.h"
#include "app/Design/Widgets/Colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pelk {

namespace {

constexpr double hintSize = 11.5;

// The 3 points are split evenly: paintHintLine starts a key's text 1.5 below the cap's top.
double capHeight(const TypesetText& text, double scale) { return text.height() + 3 * scale; }

} // namespace

QRectF HintLineLayout::Clause::plateRect(double scale) const
{
    // The plate is wider than the area that takes clicks, which is `rect` alone. With clauses 9
    // apart, neighbouring plates still keep 3 between them.
    return rect.adjusted(-3 * scale, -1 * scale, 3 * scale, 1 * scale);
}

std::optional<std::size_t> HintLineLayout::clickableClauseAt(QPointF point) const
{
    for (std::size_t i = 0; i < clauses.size(); ++i)
        if (clauses[i].chord && clauses[i].rect.contains(point))
            return i;
    return std::nullopt;
}

double hintLineHeight(double scale)
{
    // Measuring a fixed sample keeps the height the same for every hint, even an empty one.
    return capHeight(KeyHint::typeset(QStringLiteral("Ctrl+"), hintSize, true, scale), scale);
}

HintLineLayout layoutHintLine(const QString& hint, double scale, bool canPerform)
{
    HintLineLayout line;
    line.height = hintLineHeight(scale);
    double x = 0;
    for (const QString& clauseText : KeyHint::clauses(hint)) {
        HintLineLayout::Clause clause;
        clause.clause = clauseText;
        if (canPerform)
            clause.chord = KeyHint::clickableChord(clauseText);
        const double start = x;
        bool firstPiece = true;
        for (const KeyHint::Part& part : KeyHint::parts(clauseText)) {
            // The gap goes between pieces only, so a clause's rectangle starts exactly at its
            // first piece.
            if (!firstPiece)
                x += 4 * scale;
            firstPiece = false;
            HintLineLayout::Piece piece;
            piece.isKey = part.kind == KeyHint::Part::Kind::key;
            piece.text = KeyHint::typeset(part.string, hintSize, true, scale);
            if (piece.isKey) {
                const double h = capHeight(piece.text, scale);
                // The extra 8 is 4 of padding on each side; paintHintLine insets the text by the
                // same 4.
                piece.rect = QRectF(x, (line.height - h) / 2, piece.text.width() + 8 * scale, h);
            } else {
                const double h = piece.text.height();
                piece.rect = QRectF(x, (line.height - h) / 2, piece.text.width(), h);
            }
            x += piece.rect.width();
            clause.pieces.push_back(std::move(piece));
        }
        clause.rect = QRectF(start, 0, x - start, line.height);
        line.clauses.push_back(std::move(clause));
        x += 9 * scale;
    }
    // Each clause leaves a gap of 9 after it, and the last one is taken off here. At scale 1,
    // clauses 40 and 30 wide bring x to 88, and the width is 79.
    line.width = line.clauses.empty() ? 0 : x - 9 * scale;
    return line;
}

void paintHintLine(QPainter& painter, const HintLineLayout& line, QPointF origin, const Palette& palette,
                   std::optional<std::size_t> hovered, double scale)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    for (std::size_t i = 0; i < line.clauses.size(); ++i) {
        const HintLineLayout::Clause& clause = line.clauses[i];
        // An empty `hovered` equals no index, so nothing is lit then; a clause without a chord
        // stays unlit even when hovered.
        const bool lit = clause.chord && hovered == i;
        if (lit) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(toQColor(palette.hoverOverlay));
            painter.drawRoundedRect(clause.plateRect(scale), 3.5 * scale, 3.5 * scale);
        }
        for (const HintLineLayout::Piece& piece : clause.pieces) {
            if (piece.isKey) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(toQColor(palette.kbdShadow));
                // The shadow is the cap's own shape half a point lower, and has to be drawn before
                // the fill that goes over it.
                painter.drawRoundedRect(piece.rect.translated(0, 0.5 * scale), 3.5 * scale, 3.5 * scale);
                painter.setBrush(toQColor(palette.kbdFill));
                painter.drawRoundedRect(piece.rect, 3.5 * scale, 3.5 * scale);
                const QPointF at(piece.rect.left() + 4 * scale, piece.rect.top() + 1.5 * scale);
                piece.text.draw(painter, at, toQColor(palette.footerHint));
            } else {
                piece.text.draw(painter, piece.rect.topLeft(), toQColor(lit ? palette.value : palette.footerHint));
            }
        }
    }
    painter.restore();
}

} // namespace pelk
