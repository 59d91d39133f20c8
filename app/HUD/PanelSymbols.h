#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace pelk {

// The panel's symbols ("plus", "gearshape", "note.text", "pencil", the
// lessons' symbols, ...), drawn as line art in one colour, sized like a
// symbol of `pointSize` centred in `box`. An unknown name draws a circle.
void paintPanelSymbol(QPainter& painter, const QString& name, QRectF box, QColor colour, double pointSize);

} // namespace pelk
