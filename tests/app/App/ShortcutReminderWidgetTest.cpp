/*
 * Checks where the reminder panel goes and how long it stays. Placement is tested as a function
 * from a tray rectangle and a screen to a frame, with no panel made. The lifetime runs on a manual
 * queue, so its seconds pass only through advance.
 */
#include "app/App/ShortcutReminder.h"

#include "app/Design/Strings.h"

#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace shortcutReminderWidgetTest {

using namespace pelk;
using namespace pelk::test;
using Panel = ShortcutReminderPanel;

TEST(ShortcutReminderWidgetTest, PlacedUnderTheTrayIconInsideTheScreen)
{
    const QRect screen(0, 0, 1440, 900);
    struct Case {
        const char* name;
        std::optional<QRect> tray;
        QRect expected;
    };
    // In the first case the icon's centre is 700 + 12 = 712 and half of 278 is 139, so the left
    // edge is 573; the top is the icon's bottom, 24, plus a gap of 6. Near a side, the margin of 8
    // wins over centring.
    const Case cases[] = {
        {"centred under the icon", QRect(700, 0, 24, 24), QRect(712 - 139, 24 + 6, 278, 66)},
        {"far right: 8 inside", QRect(1420, 0, 20, 24), QRect(1440 - 8 - 278, 30, 278, 66)},
        {"far left: 8 inside", QRect(0, 0, 20, 24), QRect(8, 30, 278, 66)},
        {"a bottom tray: above the icon", QRect(700, 876, 24, 24), QRect(573, 876 - 6 - 66, 278, 66)},
        {"no icon place: top right", std::nullopt, QRect(1440 - 8 - 278, 8, 278, 66)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Panel::frame(c.tray, screen), c.expected);
    }
}

TEST(ShortcutReminderWidgetTest, ClosesAfterEightSecondsAndIsReplaced)
{
    const Strings strings{AppLanguage::english};
    ManualMainQueue queue;
    ShortcutReminder reminder(queue);
    reminder.show(strings.onboardingShortcutReminder(QStringLiteral("Alt+Space")), QRect(700, 0, 24, 24),
                  QRect(0, 0, 1440, 900));
    ASSERT_NE(reminder.panel(), nullptr);
    EXPECT_TRUE(reminder.panel()->isVisible());
    EXPECT_TRUE(reminder.panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    saveScreenshot(grab(*reminder.panel()), QStringLiteral("shortcut-reminder"));
    ShortcutReminderPanel* first = reminder.panel();
    reminder.show(strings.onboardingShortcutReminder(QString()), std::nullopt, QRect(0, 0, 1440, 900));
    EXPECT_NE(reminder.panel(), first);
    saveScreenshot(grab(*reminder.panel()), QStringLiteral("shortcut-reminder-no-key"));
    // No time has passed since the second show, so 7.9 is just short of its eight seconds and the
    // next 0.2 carries it past them.
    queue.advance(7.9);
    EXPECT_NE(reminder.panel(), nullptr);
    queue.advance(0.2);
    EXPECT_EQ(reminder.panel(), nullptr);
    // Closing must also be harmless when the panel has already gone.
    reminder.close();
}

} // namespace shortcutReminderWidgetTest
