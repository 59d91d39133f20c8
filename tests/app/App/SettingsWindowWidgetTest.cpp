/*
 * Tests the settings window in two set-ups. Fixture gives it blank pages that are counted as they
 * are made, and a manual queue that stands in for time, to check the tabs, the login item and the
 * onboarding restart. LiveWindow gives it the real pages and sidebar and lets it follow the
 * preferences, so a choice goes from a picker to the preferences and comes back as a refit or a
 * repaint. After such a choice settle() has to run before widgets are looked up again.
 */
#include "app/App/SettingsWindow.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/ApplyTheme.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Platform/LoginItem.h"
#include "app/Settings/SettingsView.h"

#include "tests/app/Settings/SettingsTesting.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/MemoryLoginItemService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace settingsWindowWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

struct Fixture {
    ManualMainQueue queue;
    // Read through the controller's last callback at each call, so a test can change it after
    // construction.
    bool active = true;
    int restarts = 0;
    int pagesMade = 0;
    MemoryLoginItemService service;
    LoginItem loginItem{service, queue};
    const Strings strings{AppLanguage::english};
    SettingsWindowController controller{queue,
                                        strings,
                                        1.0,
                                        loginItem,
                                        [this](SettingsTab tab) {
                                            // Counting the pages made lets a test tell that
                                            // selecting a tab did not build its page again.
                                            ++pagesMade;
                                            auto page = std::make_unique<QWidget>();
                                            page->setObjectName(QStringLiteral("page-%1").arg(int(tab)));
                                            return page;
                                        },
                                        [this] { return active; }};
    Fixture()
    {
        controller.setOnRestartOnboarding([this] { ++restarts; });
    }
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
    // Taken once security is on show again, so a further page could come only from the repeated
    // select().
    const int pages = f.pagesMade;
    f.controller.select(SettingsTab::security);
    EXPECT_EQ(f.pagesMade, pages) << "no refit for the tab already shown";
    f.controller.show(SettingsTab::files);
    EXPECT_EQ(f.controller.tab(), SettingsTab::files);
    // The sidebar's 184 and the page's 460 at scale 1.0, 644 together; the size test below scales
    // the same 460.
    EXPECT_EQ(f.controller.window()->width(), 184 + 460);
}

TEST(SettingsWindowWidgetTest, ShowingReadsTheLoginItemAfresh)
{
    Fixture f;
    (void)f.loginItem.status();
    // The status is read once before this, so there is something to forget, and the spy is
    // attached afterwards, so it counts only the signal that show() causes.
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
    // Half a second is enough for the waiting restart to run; the five seconds after it show that
    // it does not run again.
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
    // The window was shown again before the queue moved, while the restart was still waiting. A
    // whole second is twice what the test above needs, so a restart still pending would have run
    // by now.
    f.queue.advance(1);
    EXPECT_EQ(f.restarts, 0);
}

TEST(SettingsWindowWidgetTest, RestartWhileHiddenOrInactiveRunsAtOnce)
{
    Fixture hidden;
    // The queue is not advanced in this test, so the restart must have run by the time
    // restartOnboarding() returns.
    hidden.controller.restartOnboarding();
    EXPECT_EQ(hidden.restarts, 1);

    Fixture inactive;
    inactive.active = false;
    inactive.controller.show(std::nullopt);
    inactive.controller.restartOnboarding();
    EXPECT_EQ(inactive.restarts, 1);
    EXPECT_FALSE(inactive.controller.window()->isVisible());
}

namespace {

// The settings window with its real pages and sidebar, following the
// preferences as the application has it: the size and the language refit
// it, the theme repaints it.
struct LiveWindow : SettingsDesk {
    RecordingSettingsBackup backup{lock};
    FixedAppearance appearance;
    // The queue, strings, preferences and loginItem come from the base class, so they exist before
    // this initializer runs. Pages are given the addresses of lock and backup, which therefore
    // have to outlive them.
    SettingsWindowController controller{queue, strings, preferences.uiScale(), loginItem, [this](SettingsTab tab) {
                                            return std::make_unique<SettingsView>(
                                                preferences, &lock, &backup, [] {}, loginItem, true, tab, services);
                                        }};

    LiveWindow()
    {
        controller.setSidebar([this](SettingsTab tab, std::function<void(SettingsTab)> onSelect) {
            return std::make_unique<SettingsSidebar>(preferences, strings, tab, std::move(onSelect));
        });
        controller.setOnBuilt([this](QWidget& window) {
            applyTheme(&window, preferences.theme(), appearance);
            // The window is the context object of the connection, so Qt drops the connection when
            // the window is destroyed and the captured reference is not used after that.
            QObject::connect(&preferences, &Preferences::themeChanged, &window,
                             [this, &window](AppTheme theme) { applyTheme(&window, theme, appearance); });
        });
        controller.follow(preferences);
    }
    // This body runs before the members are destroyed, so the controller that follows the
    // preferences is still there when the scale goes back to 1.0.
    ~LiveWindow() { preferences.setUiScale(1.0); }

    // Runs what the choice posted and lets the old pages go.
    void settle()
    {
        // One step can give rise to the next: queued work may post events, and handling those may
        // queue more work or schedule deletions. Hence several rounds.
        for (int round = 0; round < 3; ++round) {
            queue.runUntilIdle();
            QCoreApplication::processEvents();
            // Outside a running event loop processEvents() leaves deferred deletions pending, so
            // they are sent explicitly. Otherwise an old page could linger and findChild() might
            // return its box.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Looks the box up by name on every call, because a choice may rebuild the page and leave an
    // earlier pointer dangling. Gives null if no such box exists.
    QComboBox* picker(const char* name) const
    {
        return controller.window()->findChild<QComboBox*>(QString::fromLatin1(name));
    }

    // Chooses the row `index` of the picker `name` as the keyboard does:
    // every arrow press activates the row it lands on, which may rebuild
    // the page. The box must outlive the delivery of its own signals.
    void choose(const char* name, int index)
    {
        // Each press moves one row and the row is checked before the press, so the target can be
        // at most seven rows away: from row 0 to row 7 takes seven presses, and the eighth pass
        // finds it and returns.
        for (int presses = 0; presses < 8; ++presses) {
            // A QPointer turns null when its box is destroyed, which is how the check after the
            // key press notices it.
            QPointer<QComboBox> box = picker(name);
            ASSERT_TRUE(box) << name;
            if (box->currentIndex() == index)
                return;
            QSignalSpy activated(box.data(), &QComboBox::textActivated);
            QTest::keyClick(box.data(), index > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_TRUE(box) << name << ": the box was destroyed inside its own signal";
            EXPECT_EQ(activated.count(), 1);
            settle();
        }
        FAIL() << name << " never reached row " << index;
    }
};

} // namespace

// Every size, language and theme chosen through the window's own pickers
// while it is open, as the user chooses them; each takes, and the window
// keeps its width for the size and its sidebar's names whole.
TEST(SettingsWindowWidgetTest, EverySizeLanguageAndThemeChosenInTheWindowTakes)
{
    LiveWindow w;
    w.controller.show(SettingsTab::appearance);
    w.settle();
    const std::vector<Preferences::Choice> sizes = Preferences::uiScaleChoices(w.strings);
    ASSERT_GE(sizes.size(), 3u);
    for (int pass = 0; pass < 2; ++pass) {
        // Up the list, then down it again.
        for (std::size_t step = 0; step < sizes.size(); ++step) {
            // The second pass counts down: with three sizes, steps 0, 1 and 2 give rows 2, 1 and
            // 0.
            const std::size_t i = pass == 0 ? step : sizes.size() - 1 - step;
            SCOPED_TRACE(sizes[i].label.toStdString());
            // A fatal failure inside choose() returns only from choose(), so the macro is needed
            // to end this test as well.
            ASSERT_NO_FATAL_FAILURE(w.choose("settingsInterfaceSize", static_cast<int>(i)));
            EXPECT_DOUBLE_EQ(w.preferences.uiScale(), sizes[i].value);
            // Checks the stored value too, so a size that was applied but not saved fails; a
            // missing value reads as 0.
            EXPECT_DOUBLE_EQ(w.defaults.real(QStringLiteral("uiScale")).value_or(0), sizes[i].value);
            QComboBox* box = w.picker("settingsInterfaceSize");
            ASSERT_TRUE(box);
            EXPECT_EQ(box->currentIndex(), static_cast<int>(i));
            const QWidget* sidebar = w.controller.window()->findChild<SettingsSidebar*>();
            ASSERT_TRUE(sidebar);
            // At a size of 1.3, for instance, the page takes 460 × 1.3 = 598 pixels beside the
            // sidebar.
            EXPECT_EQ(w.controller.window()->width(),
                      sidebar->width() + static_cast<int>(std::lround(460 * sizes[i].value)));
        }
    }

    const char* const themes[] = {"followTheSystem", "themeLight", "themeDark"};
    // With the system set to light, following it is not dark either, so row 2 is the only dark one
    // and isDark() can be compared with i == 2.
    w.appearance.setPrefersDark(false);
    for (const int i : {2, 1, 0, 2}) {
        SCOPED_TRACE(themes[i]);
        ASSERT_NO_FATAL_FAILURE(w.choose("settingsDrawPelkIn", i));
        EXPECT_EQ(w.preferences.theme(), static_cast<AppTheme>(i));
        EXPECT_EQ(DesignContext::of(w.controller.window())->isDark(), i == 2);
    }

    w.controller.select(SettingsTab::general);
    w.settle();
    QComboBox* languages = w.picker("settingsShowPelkIn");
    ASSERT_TRUE(languages);
    const int count = languages->count();
    for (int pass = 0; pass < 2; ++pass) {
        for (int step = 0; step < count; ++step) {
            const int i = pass == 0 ? count - 1 - step : step;
            ASSERT_NO_FATAL_FAILURE(w.choose("settingsShowPelkIn", i));
            // Fetched again, since the change of language may have replaced the page that held the
            // earlier box.
            QComboBox* box = w.picker("settingsShowPelkIn");
            ASSERT_TRUE(box);
            SCOPED_TRACE(box->itemText(i).toStdString());
            EXPECT_EQ(static_cast<double>(w.preferences.language()), box->itemData(i).toDouble());
            EXPECT_EQ(w.controller.window()->windowTitle(), SettingsTabs::label(w.strings, SettingsTab::general));
            // Each sidebar text reported as cut off adds its own failure, so one run names them
            // all.
            for (const QString& cut : clippedTexts(*w.controller.window()->findChild<SettingsSidebar*>()))
                ADD_FAILURE() << cut.toStdString();
        }
    }
}

} // namespace settingsWindowWidgetTest
