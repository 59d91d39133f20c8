#pragma once

#include "app/Design/Palette.h"

#include <QString>
#include <QStringList>

namespace pelk {

class Strings;

// What the floating windows compute for their views, apart from the
// widgets, so tests reach it without a display.
namespace ScratchpadLayout {

// The footer's candidate hints, widest first: the full hint dropping its
// trailing clauses one by one down to one more clause than the short hint
// has, then the short hint. Only the short hint when it has as many clauses
// as the full one, or more.
QStringList footerSteps(const QString& full, const QString& shortHint);

// The width a footer needs to show `leading` and `trailing` on one line.
double footerIdealWidth(const QString& leading, const QString& trailing, double scale);
// The first step whose footer fits `width`; the last when none does.
QString fittingStep(const QStringList& steps, const QString& trailing, double width, double scale);

// The title band's height: never below 28.
double bandHeight(double scale);

// The note over an empty editor.
struct Note {
    QString text;
    double fontSize = 0;
    Rgba colour;
    // From the text area's top left: leading, top, trailing padding.
    double leading = 0;
    double top = 0;
    double trailing = 0;
};
Note emptyNote(const Strings& strings, bool writable, const Palette& palette, double scale);

} // namespace ScratchpadLayout

} // namespace pelk
