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

} // namespace statusMenuViewWidgetTest
