#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace pelk::test {

// The widget as drawn, at device pixel ratio 1, on a transparent background
// (so translucent fills keep their own alpha).
QImage grab(QWidget& widget);

// Saves `image` as build/tests/screenshots/<name>.png for reviewers to look
// at; returns the path.
QString saveScreenshot(const QImage& image, const QString& name);

// The smallest rectangle holding every pixel for which `matches` is true;
// null when none does.
QRect boundingBox(const QImage& image, const std::function<bool(QColor)>& matches);
// The same for every pixel that is not fully transparent.
QRect inkBox(const QImage& image);

// A left-button drag from `from` to `to` (in `widget`'s coordinates) as the
// pointer delivers it: to the deepest child under `from`, which keeps the
// pointer until the release; the window is shown first. `during` runs while the button is still down.
void drag(QWidget& widget, QPoint from, QPoint to, const std::function<void()>& during = {});

// Every text under `root` (itself included) that is shown cut: a label or
// button narrower or shorter than its text, a combo box choice wider than
// the box's field, a list row's text wider than its row, or a text widget
// that reaches past an ancestor's edge (past a scroll area's viewport only
// sideways, as scrolling shows the rest). Each entry names the widget and
// its text. Widgets that elide on purpose (pelk::ElidingLabel) are left out.
std::vector<QString> clippedTexts(QWidget& root);

// Channels equal within `tolerance` (0 to 255), alpha included.
bool sameColour(QColor a, QColor b, int tolerance = 1);

// The union of the regions a widget it filters is asked to paint.
class PaintedRegion final : public QObject {
public:
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region |= static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace pelk::test
