/*
 * Sends Qt's drag events by hand to a DropTargetView and records which handlers they reach and in
 * what order. The event's accepted flag and drop action are then compared with what the handlers
 * returned. One drag ends in a drop, a second leaves, and a third is refused on entering.
 */
#include "app/HUD/DropTargetView.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dropTargetViewWidgetTest {

using namespace pelk;

// The drop target around the panel's content hands every drag event on and
// answers with the copy action or a refusal, as its handlers say.
TEST(DropTargetViewTest, ForwardsTheDragAndAnswersAsTold)
{
    std::vector<std::string> calls;
    // The handlers hold this by reference, so changing it later changes their answer without
    // building a new target.
    bool accepting = true;
    // Not deleted here: the target becomes its parent, as checked below, and a Qt parent deletes
    // its children.
    auto* hosting = new QWidget;
    DropTargetView target(hosting, DropPanel::Handlers{[&](const QMimeData&) {
                                                           calls.push_back("entered");
                                                           return accepting;
                                                       },
                                                       [&](const QMimeData&) {
                                                           calls.push_back("moved");
                                                           return accepting;
                                                       },
                                                       [&] { calls.push_back("left"); },
                                                       [&](const QMimeData&) {
                                                           calls.push_back("dropped");
                                                           return accepting;
                                                       }});
    target.resize(300, 200);
    EXPECT_EQ(hosting->parentWidget(), &target);

    QMimeData data;
    data.setText(QStringLiteral("note"));
    // The drag offers both copy and move, so the check on the action shows that the target settles
    // on copy. The event holds a bare pointer to data, which has to outlive it.
    auto enter = [&] {
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    };
    EXPECT_TRUE(enter());
    QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    EXPECT_TRUE(drop.isAccepted());

    EXPECT_TRUE(enter());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&target, &leave);

    accepting = false;
    EXPECT_FALSE(enter());
    // The refused drag is in the list as well: its handler is asked, and the refusal is its
    // answer. A drop is not followed by "left".
    EXPECT_EQ(calls, (std::vector<std::string>{"entered", "moved", "dropped", "entered", "left", "entered"}));
}

} // namespace dropTargetViewWidgetTest
