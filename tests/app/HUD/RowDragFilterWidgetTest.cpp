#include "app/HUD/RowDragFilter.h"

#include "tests/app/support/WindowMouse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::rowDragFilterWidgetTest {
namespace {

// A row that notes the presses and releases that reach it.
class Row final : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<std::string> seen;

protected:
    void mousePressEvent(QMouseEvent*) override { seen.push_back("press"); }
    void mouseReleaseEvent(QMouseEvent*) override { seen.push_back("release"); }
};

struct Fixture {
    Fixture()
    {
        space.resize(200, 200);
        row.setGeometry(0, 0, 200, 40);
        RowDragFilter::Callbacks callbacks;
        callbacks.changed = [this](double) { events.push_back("changed"); };
        callbacks.ended = [this](double) { events.push_back("ended"); };
        callbacks.cancelled = [this] { events.push_back("cancelled"); };
        filter = new RowDragFilter(row, space, 4, std::move(callbacks));
        // Dragged by its handle, the row's left 20 points.
        filter->setPressArea([](QPointF at) { return at.x() < 20; });
        space.show();
    }
    void press(QPointF at) { test::mouseAt(row, QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void move(QPointF at) { test::mouseAt(row, QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QPointF at) { test::mouseAt(row, QEvent::MouseButtonRelease, at, Qt::NoButton); }

    QWidget space;
    Row row{&space};
    RowDragFilter* filter = nullptr;
    std::vector<std::string> events;
};

using Seen = std::vector<std::string>;

// A drag abandoned whose release never reaches the row (the pointer went
// up in another window) leaves nothing behind: the next press, on the
// handle or beside it, is a gesture of its own, and its click is the row's.
TEST(RowDragFilterWidgetTest, AnAbandonedDragWhoseReleaseNeverCameLeavesTheNextClickAlone)
{
    for (const double x : {10.0, 100.0}) {
        SCOPED_TRACE(x);
        Fixture f;
        f.press({10, 20});
        f.move({10, 60});
        ASSERT_TRUE(f.filter->isDragging());
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&f.row, &deactivate);
        EXPECT_FALSE(f.filter->isDragging());
        EXPECT_EQ(f.events, (Seen{"changed", "cancelled"}));

        f.row.seen.clear();
        f.press({x, 20});
        f.release({x, 20});
        EXPECT_EQ(f.row.seen, (Seen{"press", "release"}));
        EXPECT_EQ(f.events, (Seen{"changed", "cancelled"}));
    }
}

// The release of an abandoned drag, when it does come, clicks nothing.
TEST(RowDragFilterWidgetTest, TheLateReleaseOfAnAbandonedDragClicksNothing)
{
    Fixture f;
    f.press({10, 20});
    f.move({10, 60});
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(&f.row, &ungrab);
    f.release({10, 60});
    EXPECT_EQ(f.row.seen, (Seen{"press"}));
    EXPECT_EQ(f.events, (Seen{"changed", "cancelled"}));
}

} // namespace
} // namespace pelk::rowDragFilterWidgetTest
