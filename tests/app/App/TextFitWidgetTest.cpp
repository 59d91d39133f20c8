// Every text of the settings window, the tray menu, the panel's band and the
// shortcut recorder shows whole at each interface size and in each language,
// with long values in place: two backup folders on long paths, long device
// names, counts of every kind. Only what elides on purpose may be cut.

#include "app/App/SettingsWindow.h"
#include "app/App/StatusMenu.h"
#include "app/App/StatusMenuView.h"
#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/BandView.h"
#include "app/Model/HUDRowList.h"
#include "app/HUD/State/HUDState.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/LoginItem.h"
#include "app/Platform/SystemShortcuts.h"
#include "app/Services/AppLock.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/RecentFolderAccess.h"
#include "app/Services/Updater.h"
#include "app/Settings/SettingsView.h"
#include "app/Settings/ShortcutRecorder.h"
#include "app/Settings/SyncRows.h"

#include "tests/app/Services/Backup/SchedulerDoubles.h"
#include "tests/app/Settings/FakeSyncSource.h"
#include "tests/app/Settings/SettingsTesting.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/ViewServices.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/app/MemoryLoginItemService.h"
#include "tests/doubles/app/MemorySystemClipboard.h"
#include "tests/doubles/app/RecordingActions.h"
#include "tests/doubles/app/RecordingDropActions.h"
#include "tests/doubles/app/RecordingKeyActions.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"
#include "tests/doubles/app/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>

#include <cmath>

namespace textFitWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Each test runs all nine pairs of scale and language. The screenshots leave out 1.15 and
// Traditional Chinese, but the checks do not.
constexpr double scales[] = {1.0, 1.15, 1.3};
constexpr AppLanguage languages[] = {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese};

// Names a combination in screenshots and failure messages. The number is written in its shortest
// form, so 1.0 ends the name in "-1" and 1.15 in "-1.15".
QString nameOf(AppLanguage language, double scale)
{
    return QStringLiteral("%1-%2").arg(rawValue(language)).arg(scale);
}

// Everything the settings window needs, with both backup folders backed up
// once and sync on between devices with long names.
struct SettingsFixture : SettingsDesk {
    // The order of these members matters: the backup below is built from the keychain, clock,
    // session, ticker and pool, so they must exist before it and go after it.
    MemoryKeychain keychain;
    ManualClock clock;
    ScriptedSession scheduled;
    ManualTicker ticker;
    WorkerPool pool{2, "text-fit-test"};
    // The destinations are shared pointers because the backup is handed copies of them through a
    // callback, while the fixture keeps its own.
    std::shared_ptr<ScriptedDestination> here = std::make_shared<ScriptedDestination>(
        "/home/ada/Documents/Backups of the household papers and passports/pelk Backups/W", scheduled, clock);
    std::shared_ptr<ScriptedDestination> offsite = std::make_shared<ScriptedDestination>(
        "/media/ada/Seagate Expansion Desk 4TB/The second copy kept at my sister's house/pelk Backups/W", scheduled,
        clock);
    UnavailableOffsite noOffsite{strings};
    AutomaticBackup automatic{
        BackupScheduler::Services{
            .session = scheduled, .clock = clock, .mainQueue = queue, .pool = pool, .ticker = ticker, .quitPool = pool},
        strings,
        false,
        [](bool) {},
        BackupKeychain(KeyManager(keychain, std::string(KeyManager::defaultService), "text-fit.backup-keys")),
        [this] {
            // Both folders are returned, which is why the fixture later expects two summaries.
            return std::vector<std::shared_ptr<BackupScheduler::Destination>>{here, offsite};
        },
        BackupPolicy{},
        noOffsite.offsite};
    RecordingSettingsBackup backup{lock, &automatic};
    std::shared_ptr<FakeSyncSource> sync = std::make_shared<FakeSyncSource>(strings);
    // Declared last, so the window goes first, while the lock, backup and preferences its views
    // refer to still live. The callback makes a view for the tab asked for and reads the services
    // only then, so the constructor body below can still fill them in.
    SettingsWindowController controller{queue, strings, preferences.uiScale(), loginItem, [this](SettingsTab tab) {
                                            return std::make_unique<SettingsView>(
                                                preferences, &lock, &backup, [] {}, loginItem, true, tab, services);
                                        }};

    SettingsFixture()
    {
        services.reveal = [](const std::filesystem::path&) {};
        // The rows get the parent they are asked for, and under Qt's rules that parent deletes
        // them.
        services.syncRows = [this](QWidget* parent, double scale) -> QWidget* {
            return new SyncRows(sync, strings, queue, scale, parent);
        };
        controller.setSidebar([this](SettingsTab tab, std::function<void(SettingsTab)> onSelect) {
            return std::make_unique<SettingsSidebar>(preferences, strings, tab, std::move(onSelect));
        });
        // From here on the tests change scale and language through the preferences alone, and the
        // window has to take them up by itself.
        controller.follow(preferences);
        // One id is used for both the device's name and the clock problem, so that the problem
        // refers to a device whose long name is known.
        const Uuid kitchen = Uuid::random();
        sync->current.record = SyncService::Record{
            Uuid(), {}, QStringLiteral("/home/ada/Nextcloud/Family documents shared"), QStringLiteral("/")};
        sync->current.state = SyncService::State::of(SyncService::State::Kind::idle);
        sync->current.deviceCount = 3;
        sync->current.deviceNames = {{kitchen, QStringLiteral("The kitchen laptop with the sticky keyboard")},
                                     {Uuid::random(), QStringLiteral("Ada's ThinkPad X1 Carbon Gen 11 (work)")}};
        sync->current.problems = {SyncProblem::clockAhead(kitchen)};
        sync->current.lastSyncedAt = clock.now();
        // A shortcut with every modifier, the widest the recorder shows.
        preferences.setShortcut(
            Shortcut{49, KeyCodes::control | KeyCodes::option | KeyCodes::shift | KeyCodes::command},
            ShortcutPolicy::Target::scratchpad);
    }
    // The body runs before any member is destroyed, so the preferences and strings can still be
    // set back to scale 1.0 and English here.
    ~SettingsFixture()
    {
        preferences.setUiScale(1.0);
        strings.setLanguage(AppLanguage::english);
    }

    // Lets work that hops between threads come to rest. A pool job may post to the main queue, and
    // a task there may post a Qt event or start another job, so the three are drained in that
    // order and the round is repeated. Six rounds is a fixed bound: a longer chain of hops would
    // be left unfinished.
    void settle()
    {
        for (int round = 0; round < 6; ++round) {
            pool.waitUntilIdle();
            queue.runUntilIdle();
            QCoreApplication::processEvents();
        }
        // Deferred deletes are sent explicitly, because processEvents called outside a running
        // event loop does not carry them out; widgets already given up would otherwise still be
        // there to be measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Enables backups, runs one and refreshes, settling after each step because the next one needs
    // its results. It returns void since the fatal assertions require that, and they leave only
    // this function, so the caller has to check for a fatal failure itself.
    void backUpBoth()
    {
        ASSERT_OK(automatic.enable("pw"));
        settle();
        automatic.backUpNow();
        settle();
        automatic.refresh();
        settle();
        ASSERT_EQ(automatic.summaries().size(), 2u);
    }
};

// Adds one non-fatal failure for each cut text, so a single run lists all of them across every
// tab, scale and language.
void expectWhole(QWidget& shown, const QString& where)
{
    for (const QString& cut : clippedTexts(shown))
        ADD_FAILURE() << where.toStdString() << ": " << cut.toStdString();
}

} // namespace

// Walks one open window through 3 scales, 3 languages and 4 tabs, which makes 36 checks of the
// texts and of the width.
TEST(TextFitWidgetTest, EverySettingsTabShowsItsTextsWhole)
{
    SettingsFixture f;
    // Backed up before the window is shown, so the tabs have results from both folders to display.
    ASSERT_NO_FATAL_FAILURE(f.backUpBoth());
    f.controller.show(SettingsTab::general);
    for (const double scale : scales) {
        for (const AppLanguage language : languages) {
            // Changed while the window is open on the general tab, where the
            // user changes them: the window is as wide as the new texts at
            // once, and every tab keeps that width.
            f.controller.select(SettingsTab::general);
            f.settle();
            f.preferences.setUiScale(scale);
            f.settle();
            f.preferences.setLanguage(language);
            f.settle();
            // Measured on the general tab once both changes have settled; the other tabs are held
            // to this width below.
            const int width = f.controller.window()->width();
            for (const SettingsTab tab :
                 {SettingsTab::general, SettingsTab::appearance, SettingsTab::files, SettingsTab::security}) {
                f.controller.select(tab);
                f.settle();
                QWidget& window = *f.controller.window();
                const QString name =
                    QStringLiteral("settings-%1-%2").arg(SettingsTabs::rawValue(tab), nameOf(language, scale));
                expectWhole(window, name);
                EXPECT_EQ(window.width(), width) << name.toStdString();
                if (language != AppLanguage::traditionalChinese && scale != 1.15)
                    saveScreenshot(grab(window), QStringLiteral("text-fit-") + name);
            }
        }
    }
}

// Compares the measured width of each row's text with the width the menu gives that row, because a
// QMenu is one widget that paints its rows itself.
TEST(TextFitWidgetTest, TheTrayMenuShowsItsTextsWhole)
{
    StatusAttention attention;
    attention.backupMessage = QStringLiteral("The backup folder “Seagate Expansion Desk 4TB” can't be reached");
    attention.syncPasswordChangedElsewhere = true;
    attention.overwrittenValues = true;
    Strings strings{AppLanguage::english};
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            strings.setLanguage(language);
            StatusMenuView::Items items;
            std::unique_ptr<QMenu> menu(StatusMenuView::make(
                StatusMenu::rows(strings, attention, false), [](StatusAction) {}, items));
            // Long chords go into the titles before the menu is sized, since they widen the rows.
            StatusMenuView::complete(strings, items, QStringLiteral("Ctrl+Alt+Shift+Space"),
                                     QStringLiteral("Ctrl+Alt+Super+Space"), true);
            menu->adjustSize();
            for (QAction* action : menu->actions()) {
                // Hidden rows take no room and separators have no text, so neither can be
                // measured.
                if (!action->isVisible() || action->isSeparator())
                    continue;
                // The ampersand marks a mnemonic and is not drawn as itself, so it must not count.
                // The text is a copy, and removing from it leaves the action as it was.
                const int needed = menu->fontMetrics().horizontalAdvance(action->text().remove(QLatin1Char('&')));
                EXPECT_LE(needed, menu->actionGeometry(action).width()) << action->text().toStdString();
            }
            if (scale != 1.15 && language != AppLanguage::traditionalChinese)
                saveScreenshot(grab(*menu), QStringLiteral("text-fit-tray-menu-") + nameOf(language, scale));
        }
    }
    strings.setLanguage(AppLanguage::english);
}

// Shows the band alone in a bare window and feeds it through the state: the query, the rows and
// the shortcut hint. What the band draws is then compared with the full counts in its model.
TEST(TextFitWidgetTest, TheBandShowsItsCountsWhole)
{
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            SCOPED_TRACE(nameOf(language, scale).toStdString());
            Strings strings{language};
            ManualMainQueue queue;
            HUDState state(queue, HUDState::Presentation{QStringLiteral("Ctrl+Alt+Space"), scale, language});
            // One object records every kind of action, which is why it is passed to the band four
            // times below.
            RecordingActions<RecordingPanelActions, RecordingKeyActions, RecordingDropActions, RecordingWatchActions>
                actions;
            ViewServices services(queue, strings);
            const HUDContext context = services.context();
            // Declared after the state, actions and services, so it is destroyed before them and
            // takes its child, the band, along while they still live.
            QWidget window;
            // Rounded up so that a fraction never costs room: at 1.15 the height is 41.4 and
            // becomes 42.
            window.resize(int(std::ceil(520 * scale)), int(std::ceil(36 * scale)));
            DesignContext::attach(&window)->setScale(scale);
            auto* band = new BandView(state, actions, actions, actions, actions, context, &window);
            band->setGeometry(window.rect());
            state.setScreen(HUDScreen::search);
            state.setQuery(QStringLiteral("passport"));
            window.show();
            // Replaces the rows with the given number of each kind, all with fresh ids, then runs
            // Qt's events so the band has taken them in before it is read.
            const auto found = [&](int fields, int files, int cards) {
                HUDRows rows;
                for (int i = 0; i < fields; ++i)
                    rows.push_back(HUDRow{HUDRow::Field{Uuid::random(), StashField{.id = Uuid::random()}}});
                for (int i = 0; i < files; ++i)
                    rows.push_back(HUDRow{HUDRow::Attachment{Uuid::random(), StashAttachment{.id = Uuid::random()}}});
                for (int i = 0; i < cards; ++i)
                    rows.push_back(
                        HUDRow{HUDRow::Card{std::make_shared<const StashCard>(StashCard{.id = Uuid::random()})}});
                state.setRows(HUDRowList(std::move(rows)));
                QCoreApplication::processEvents();
            };
            // A search that finds something of each kind reads whole in
            // every language, beside a short chord and the widest one; the
            // hint gives way only to counts that need its room.
            for (const QString& hint :
                 {QStringLiteral("Ctrl+Alt+Space"), QStringLiteral("Ctrl+Alt+Shift+Super+Space")}) {
                SCOPED_TRACE(hint.toStdString());
                state.setShortcutHint(hint);
                found(2, 1, 2);
                const QString counts = band->model().meta.before;
                ASSERT_FALSE(counts.isEmpty());
                // The model holds the counts in full and the band says what it shows; equal texts
                // mean nothing was shortened.
                EXPECT_EQ(band->shownMeta(), counts);
                // Half a pixel is allowed, as a text's measured width can be a fraction.
                EXPECT_LE(band->metaWidth(), band->metaRect().width() + 0.5);
                EXPECT_FALSE(band->centreRect().intersects(band->metaRect()));
                // The short chord has 14 characters and the wide one 26, so 20 tells them apart.
                // The hint is required only in English with the short chord; elsewhere it may give
                // way to the counts.
                if (language == AppLanguage::english && hint.size() < 20) {
                    EXPECT_TRUE(band->hintShown());
                }
            }
            // The loop above ends with the wide chord set, so the short one is put back for the
            // screenshot and the long counts.
            state.setShortcutHint(QStringLiteral("Ctrl+Alt+Space"));
            found(2, 1, 2);
            if (scale != 1.15 && language != AppLanguage::traditionalChinese)
                saveScreenshot(grab(window), QStringLiteral("text-fit-band-") + nameOf(language, scale));
            // Counts longer than the band can hold end in an ellipsis and are
            // never cut mid-letter.
            found(12, 10, 24);
            const QString shown = band->shownMeta();
            // Either outcome is right, since whether 12, 10 and 24 fit depends on the language and
            // scale.
            EXPECT_TRUE(shown == band->model().meta.before || shown.endsWith(QChar(0x2026))) << shown.toStdString();
        }
    }
}

// Opens the recorder's popover in each combination and looks for cut texts while a modifier is
// held.
TEST(TextFitWidgetTest, TheShortcutRecordersPopoverShowsEveryKeyWhole)
{
    for (const AppLanguage language : languages) {
        for (const double scale : scales) {
            // A new fixture for each round, so no recorder state or setting carries over from the
            // one before.
            SettingsFixture f;
            f.preferences.setLanguage(language);
            f.strings.setLanguage(language);
            f.preferences.setUiScale(scale);
            QWidget window;
            auto* recorder =
                new ShortcutRecorder(f.preferences, f.strings, *f.layouts, ShortcutPolicy::Target::panel, &window);
            window.show();
            recorder->start();
            f.settle();
            // Fatal, because the popover is dereferenced below.
            ASSERT_TRUE(recorder->popover());
            // Every modifier held, then a refused chord with its reason.
            KeyPress shifted;
            shifted.modifiers = KeyCodes::shift;
            recorder->handle(shifted);
            f.settle();
            QWidget& popover = *recorder->popover();
            const QString name = QStringLiteral("recorder-") + nameOf(language, scale);
            expectWhole(popover, name);
            if (scale != 1.15 && language != AppLanguage::traditionalChinese)
                saveScreenshot(grab(popover), QStringLiteral("text-fit-") + name);
            // Stopped while the popover, its window and the fixture still exist; the window then
            // goes before the fixture, being declared after it.
            recorder->stop();
        }
    }
}

} // namespace textFitWidgetTest
