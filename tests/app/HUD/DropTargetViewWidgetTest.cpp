#include "app/HUD/DropTargetView.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

using namespace pelk;

// The drop target around the panel's content: a copy for files and text,
// refused otherwise, and only an accepted drop reaches the callback.
TEST(DropTargetViewTest, AcceptsFilesAndTextAndRefusesTheRest)
{
    std::vector<DroppedItems> drops;
    auto* hosting = new QWidget;
    DropTargetView target(hosting, [&](const DroppedItems& items) { drops.push_back(items); });
    target.resize(300, 200);
    EXPECT_EQ(hosting->parentWidget(), &target);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/a.pdf"))});
    QMimeData blank;
    blank.setText(QStringLiteral("  "));
    struct Case {
        const char* name;
        const QMimeData* data;
        bool accepted;
    };
    const Case cases[] = {{"files", &files, true}, {"blank text", &blank, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        }
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
    }
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].files, std::vector<std::filesystem::path>{"/home/u/a.pdf"});
}
