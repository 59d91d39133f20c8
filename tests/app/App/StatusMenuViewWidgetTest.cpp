#include "app/App/StatusIcon.h"
#include "app/App/StatusMenuView.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"

#include "tests/app/support/TopEdgeCases.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <memory>

namespace statusMenuViewWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

QStringList visibleTexts(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        if (action->isVisible())
            texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

TEST(StatusMenuViewWidgetTest, RowsTitlesAndSubtitle)
{
    const Strings strings{AppLanguage::english};
    std::vector<StatusAction> performed;
    StatusMenuView::Items items;
    std::unique_ptr<QMenu> menu(StatusMenuView::make(
        StatusMenu::rows(strings, {}, false), [&](StatusAction a) { performed.push_back(a); }, items));
    StatusMenuView::complete(strings, items, QStringLiteral("Alt+Space"), QString(), true);
    EXPECT_EQ(visibleTexts(*menu),
              (QStringList{QStringLiteral("Open pelk  (Alt+Space)"), strings.say("menuOpenPelkTopEdge"),
                           strings.say("settingsOpenScratchpad"), QStringLiteral("-"), strings.say("menuLockPelk"),
                           QStringLiteral("-"), strings.say("menuKeyboardShortcuts"), strings.say("menuSettings"),
                           QStringLiteral("-"), strings.say("menuQuit")}));
    EXPECT_FALSE(items.subtitle->isEnabled());
    // No row promises a key: Ctrl+L, Ctrl+/, Ctrl+, and Ctrl+Q work only
    // inside pelk's windows, never from the tray with another window in
    // front; the open row names its global chord in its title.
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    menu->actions()[6]->trigger();
    EXPECT_EQ(performed, std::vector<StatusAction>{StatusAction::openKeymap});

    menu->adjustSize();
    saveScreenshot(grab(*menu), QStringLiteral("tray-menu"));

    StatusMenuView::complete(strings, items, QString(), QString(), false);
    EXPECT_EQ(items.open->text(), strings.say("menuOpenPelk"));
    EXPECT_FALSE(items.subtitle->isVisible());
}

// The line that offers the top edge over whether the top edge can open
// the panel here (a native Wayland client's cannot) and whether it is on.
TEST(StatusMenuViewWidgetTest, TheTopEdgeLineOnlyWhereTheTopEdgeWorks)
{
    Strings strings{AppLanguage::english};
    MemoryDefaults defaults;
    const std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    for (const test::TopEdgeCase& c : test::topEdgeCases) {
        SCOPED_TRACE(::testing::Message() << "works " << c.works << ", enabled " << c.enabled);
        preferences.setTopEdgeOnThisDesktop(c.works);
        preferences.setTopEdgeEnabled(c.enabled);
        StatusMenuView::Items items;
        std::unique_ptr<QMenu> menu(StatusMenuView::make(
            StatusMenu::rows(strings, {}, false), [](StatusAction) {}, items));
        StatusMenuView::complete(strings, items, preferences);
        EXPECT_EQ(visibleTexts(*menu).contains(strings.say("menuOpenPelkTopEdge")), c.offered);
        EXPECT_TRUE(visibleTexts(*menu).contains(strings.say("menuOpenPelk") + QStringLiteral("  (Alt+Space)")));
    }
}

TEST(StatusMenuViewWidgetTest, AttentionRowsAndTheNoticeIcon)
{
    const Strings strings{AppLanguage::english};
    StatusAttention attention;
    attention.backupMessage = QStringLiteral("No backup for 3 days");
    attention.overwrittenValues = true;
    StatusMenuView::Items items;
    std::unique_ptr<QMenu> menu(StatusMenuView::make(
        StatusMenu::rows(strings, attention, false), [](StatusAction) {}, items));
    StatusMenuView::complete(strings, items, QStringLiteral("Alt+Space"), QStringLiteral("Alt+Shift+Space"), false);
    menu->adjustSize();
    saveScreenshot(grab(*menu), QStringLiteral("tray-menu-attention"));
    EXPECT_EQ(visibleTexts(*menu).mid(0, 3),
              (QStringList{QStringLiteral("No backup for 3 days…"),
                           strings.say("syncOverwrittenNotice") + QChar(0x2026), QStringLiteral("-")}));
    for (bool notice : {false, true}) {
        const QIcon icon = StatusIcon::icon(notice, false);
        const QImage image = icon.pixmap(QSize(36, 36)).toImage();
        saveScreenshot(image, notice ? QStringLiteral("tray-icon-notice") : QStringLiteral("tray-icon"));
        EXPECT_FALSE(image.isNull());
    }
}

// Quitting or locking from the tray hides a problem's row, so the menu is
// made anew while Qt is still inside the click on the menu's row, and Qt's
// menu writes into itself after the row's action returns. The menu clicked
// outlives the click, then goes once the event loop is back, its rows with
// it. (Deleted at once, it corrupted the heap: pelk aborted at Quit.)
TEST(StatusMenuViewWidgetTest, AMenuMadeAnewFromItsOwnRowGoesOnlyOnceTheClickIsOver)
{
    const Strings strings{AppLanguage::english};
    StatusAttention failed;
    failed.backupMessage = QStringLiteral("The last backup failed");
    for (const StatusAction clickedRow : {StatusAction::lockNow, StatusAction::quit}) {
        StatusMenuView::Owner owner;
        std::vector<StatusAction> performed;
        std::function<void(StatusAction)> perform = [&](StatusAction action) {
            performed.push_back(action);
            StatusMenuView::Items fresh;
            owner.replace(StatusMenuView::make(StatusMenu::rows(strings, {}, false), perform, fresh));
        };
        StatusMenuView::Items items;
        owner.replace(StatusMenuView::make(StatusMenu::rows(strings, failed, false), perform, items));
        const QPointer<QMenu> clicked = owner.get();
        const QString title = strings.say(clickedRow == StatusAction::quit ? "menuQuit" : "menuLockPelk");
        SCOPED_TRACE(title.toStdString());
        QPointer<QAction> row;
        for (QAction* action : clicked->actions())
            if (action->text() == title)
                row = action;
        ASSERT_TRUE(row);

        clicked->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(clicked));
        QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->actionGeometry(row).center());
        ASSERT_EQ(performed, std::vector<StatusAction>{clickedRow});
        EXPECT_TRUE(clicked) << "the menu was deleted inside the click on its own row";
        EXPECT_NE(owner.get(), clicked.data());

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(clicked);
        EXPECT_FALSE(row);
    }
}

} // namespace statusMenuViewWidgetTest
