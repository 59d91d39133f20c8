#include "app/App/SettingsWindow.h"

#include "app/Design/Strings.h"
#include "app/Platform/LoginItem.h"

#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryLoginItemService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

using namespace pelk;
using namespace pelk::test;

namespace {

struct Fixture {
    ManualMainQueue queue;
    bool active = true;
    int restarts = 0;
    int pagesMade = 0;
    MemoryLoginItemService service;
    LoginItem loginItem{service, queue};
    const Strings strings{AppLanguage::english};
    SettingsWindowController controller{queue, strings, 1.0, &loginItem,
                                        [this](SettingsTab tab) {
                                            ++pagesMade;
                                            auto page = std::make_unique<QWidget>();
                                            page->setObjectName(QStringLiteral("page-%1").arg(int(tab)));
                                            return page;
                                        },
                                        [this] { return active; }};
    Fixture() { controller.setOnRestartOnboarding([this] { ++restarts; }); }
};

} // namespace

TEST(SettingsWindowWidgetTest, TheTabIsKeptAcrossShowsAndReselectingChangesNothing)
{
    Fixture f;
    f.controller.show(std::nullopt);
    EXPECT_EQ(f.controller.tab(), SettingsTab::general);
    EXPECT_EQ(f.controller.window()->windowTitle(), SettingsTabs::label(f.strings, SettingsTab::general));
    saveScreenshot(grab(*f.controller.window()), QStringLiteral("settings-general"));
    f.controller.select(SettingsTab::security);
    f.controller.window()->close();
    f.controller.show(std::nullopt);
    EXPECT_EQ(f.controller.tab(), SettingsTab::security);
    const int pages = f.pagesMade;
    f.controller.select(SettingsTab::security);
    EXPECT_EQ(f.pagesMade, pages) << "no refit for the tab already shown";
    f.controller.show(SettingsTab::files);
    EXPECT_EQ(f.controller.tab(), SettingsTab::files);
    EXPECT_EQ(f.controller.window()->width(), 184 + 460);
}

TEST(SettingsWindowWidgetTest, ShowingReadsTheLoginItemAfresh)
{
    Fixture f;
    (void)f.loginItem.status();
    QSignalSpy changed(&f.loginItem, &LoginItem::changed);
    f.controller.show(std::nullopt);
    EXPECT_EQ(changed.count(), 1) << "forgotten, so the content reads it again";
}

TEST(SettingsWindowWidgetTest, RestartFromAVisibleWindowRunsOnceAfterItCloses)
{
    Fixture f;
    f.controller.show(std::nullopt);
    f.controller.restartOnboarding();
    EXPECT_FALSE(f.controller.window()->isVisible());
    EXPECT_TRUE(f.controller.restartPending());
    EXPECT_EQ(f.restarts, 0);
    f.queue.advance(0.5);
    EXPECT_EQ(f.restarts, 1);
    f.queue.advance(5);
    EXPECT_EQ(f.restarts, 1);
}

TEST(SettingsWindowWidgetTest, ShowingAgainCallsOffAPendingRestart)
{
    Fixture f;
    f.controller.show(std::nullopt);
    f.controller.restartOnboarding();
    f.controller.show(std::nullopt);
    f.queue.advance(1);
    EXPECT_EQ(f.restarts, 0);
}

TEST(SettingsWindowWidgetTest, RestartWhileHiddenOrInactiveRunsAtOnce)
{
    Fixture hidden;
    hidden.controller.restartOnboarding();
    EXPECT_EQ(hidden.restarts, 1);

    Fixture inactive;
    inactive.active = false;
    inactive.controller.show(std::nullopt);
    inactive.controller.restartOnboarding();
    EXPECT_EQ(inactive.restarts, 1);
    EXPECT_FALSE(inactive.controller.window()->isVisible());
}
