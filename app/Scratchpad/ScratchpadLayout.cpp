/*
 * Works out the texts and measures the scratchpad's views show, as plain functions that hold no
 * state. The footer takes two calls: footerSteps lists the hints, then fittingStep measures them
 * in order and takes the first that fits.
 */
#include "app/Scratchpad/ScratchpadLayout.h"

#include "app/Design/Strings.h"
#include "app/HUD/HintLine.h"
#include "app/HUD/KeyHint.h"

#include <algorithm>

namespace pelk::ScratchpadLayout {

namespace {

const QString separator = QStringLiteral(" · ");

// The footer's own margins: 18 on either side, 8 between its two lines.
constexpr double sideMargin = 18;
constexpr double spacing = 8;

} // namespace

QStringList footerSteps(const QString& full, const QString& shortHint)
{
    const QStringList clauses = full.split(separator);
    const qsizetype n = clauses.size();
    // With four clauses against a short hint of two, the steps hold four clauses, then three, then
    // the short hint. A string without the separator counts as one clause, so k is at least 1.
    const qsizetype k = shortHint.split(separator).size();
    if (k >= n)
        return {shortHint};
    QStringList steps;
    for (qsizetype count = n; count > k; --count)
        steps.append(clauses.first(count).join(separator));
    steps.append(shortHint);
    return steps;
}

double footerIdealWidth(const QString& leading, const QString& trailing, double scale)
{
    const double lead = layoutHintLine(leading, scale, true).width;
    const double trail = layoutHintLine(trailing, scale, true).width;
    return 2 * sideMargin * scale + lead + spacing * scale + trail;
}

QString fittingStep(const QStringList& steps, const QString& trailing, double width, double scale)
{
    // Relies on the order of footerSteps, widest first; the 0.01 absorbs rounding in the summed
    // widths.
    for (const QString& step : steps)
        if (footerIdealWidth(step, trailing, scale) <= width + 0.01)
            return step;
    return steps.isEmpty() ? QString() : steps.last();
}

double bandHeight(double scale) { return std::max(28 * scale, 28.0); }

Note emptyNote(const Strings& strings, bool writable, const Palette& palette, double scale)
{
    Note note;
    if (writable) {
        note.text = strings.say("scratchpadNote");
        note.fontSize = 12 * scale;
        note.colour = palette.pageNote;
    } else {
        note.text = strings.say("scratchpadUnavailable");
        note.fontSize = 14 * scale;
        note.colour = palette.warning;
    }
    // Part of the inset is fixed: 15 at scale 1, but 25 at scale 2.
    note.leading = 10 * scale + 5;
    note.top = 12 * scale;
    note.trailing = 15 * scale;
    return note;
}

} // namespace pelk::ScratchpadLayout
