/*
 * Builds the settings views, the sidebar and their row widgets against in-memory doubles, works
 * them as a user would, and checks what the widgets, the preferences and the doubles hold
 * afterwards. The tests share one pattern: a desk of doubles is set up first, a view is made for
 * one tab from it, controls are found by object name, and the result is read back. Authentication
 * replies and posted rebuilds wait until a test releases them, so a test answers the prompt,
 * settles the queue, and then looks widgets up again in the form now in place. Widgets are
 * declared after the desk, so they are destroyed before the preferences and services they refer
 * to. Some tests also save pictures of the windows in both themes.
 */
#include "app/Settings/SettingsView.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/QtPalette.h"
#include "app/Design/Palette.h"
#include "app/Platform/LoginItem.h"
#include "app/Platform/SystemShortcuts.h"
#include "app/Services/AppLock.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/RecentFolderAccess.h"
#include "app/Services/Updater.h"
#include "app/Settings/AutomaticBackupRows.h"
#include "app/Settings/SettingsBackup.h"
#include "app/Settings/SettingsRows.h"
#include "app/Settings/ShortcutRecorder.h"
#include "app/Settings/WrappingCheckBox.h"

#include "tests/app/Settings/FakeSyncSource.h"
#include "tests/app/Settings/SettingsTesting.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryLoginItemService.h"
#include "tests/doubles/app/MemorySystemClipboard.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"
#include "tests/doubles/app/TemporaryHome.h"

#include "core/Platform/Error.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QPushButton>
#include <QScrollArea>

#include <map>

namespace settingsViewWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

namespace fs = std::filesystem;
using Tab = SettingsTab;

// The desk plus recorders for the outgoing calls: alerts and opened URLs are appended in the order
// they arrive, so tests can check both their number and their content. The constructor's lambdas
// capture this, so a Fixture must stay where it was built; a copy or a move would leave them
// pointing at the old object.
struct Fixture : SettingsDesk {
    RecordingSettingsBackup backup{lock};
    std::vector<std::pair<QString, QString>> alerts;
    // Whether opening a URL succeeds. Left unset it counts as failure, because openUrl falls back
    // to false.
    std::optional<bool> mailOpens;
    std::vector<QUrl> opened;

    Fixture()
    {
        services.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return mailOpens.value_or(false);
        };
        services.alert = [this](const QString& m, const QString& i) { alerts.emplace_back(m, i); };
    }
    // The destructor body runs before the members and the base are destroyed, so preferences can
    // still take the change back to 100%.
    ~Fixture() { preferences.setUiScale(1.0); }

    // Makes and shows a view for one tab. By default the view gets no backup, no restart callback
    // and no lock, which is how tests reach the disabled states; the arguments add them one at a
    // time. The view keeps working with the Fixture's objects, so the caller must let it go before
    // the Fixture.
    std::unique_ptr<SettingsView> view(Tab tab, bool withBackup = false, std::function<void()> restart = {},
                                       AppLock* appLock = nullptr)
    {
        auto made = std::make_unique<SettingsView>(preferences, appLock, withBackup ? &backup : nullptr,
                                                   std::move(restart), loginItem, false, tab, services);
        made->show();
        return made;
    }

    // Lets the posted rebuilds run and the old forms go.
    void settle()
    {
        // The order matters: running the queue carries out the rebuilds, and these may leave old
        // widgets with a deferred delete. No event loop runs in these tests, so the delete events
        // are sent by hand afterwards. Pointers into a form that was replaced are dangling once
        // this returns.
        queue.runUntilIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Searches all the descendants of root, not root itself, and gives null when no object has both
// the name and the type. Tests use that null to show that a row is absent.
template <class T> T* named(QWidget& root, const char* name) { return root.findChild<T*>(QString::fromLatin1(name)); }

TEST(SettingsViewWidgetTest, TheControlSizeAndFormFollowTheScale)
{
    using Size = SettingsStyle::ControlSize;
    // The pairs sit on both sides of the two thresholds: 0.94 is small and 0.95 already regular,
    // 1.09 is still regular and 1.1 already large. A changed comparison such as > for >= fails at
    // one of them.
    const std::pair<double, Size> cases[] = {{0.94, Size::small},   {0.95, Size::regular}, {1.0, Size::regular},
                                             {1.09, Size::regular}, {1.1, Size::large},    {1.15, Size::large},
                                             {1.3, Size::large}};
    for (const auto& [scale, size] : cases) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(SettingsStyle::controlSize(scale), size);
    }

    Fixture f;
    f.preferences.setUiScale(1.3);
    auto view = f.view(Tab::appearance);
    // The width at 100% is 460, so 460 × 1.3 = 598. The font sizes below scale the same way: 13 ×
    // 1.3 = 16.9 for the form and 10 × 1.3 = 13 for a note.
    EXPECT_EQ(view->findChild<QScrollArea*>()->width(), 598);
    EXPECT_NEAR(view->form()->font().pointSizeF(), 16.9, 0.01);
    QLabel* note = named<QLabel>(*view->form(), "note");
    ASSERT_TRUE(note);
    EXPECT_NEAR(note->font().pointSizeF(), 13, 0.01);
    QComboBox* size = named<QComboBox>(*view->form(), "settingsInterfaceSize");
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->font().pointSizeF(), SettingsStyle::controlFontSize(Size::large, 1.3), 0.01);
    // The picker shows the size's name together with the percentage, so 1.3 has to read as 130%.
    EXPECT_EQ(size->currentText(), f.strings.say("sizeLarger") + QStringLiteral(" (130%)"));
}

// A check box grows with the interface size as its text does: the style's
// box is sized for 100%, and at 130% it was left half the height of its text.
TEST(SettingsViewWidgetTest, CheckBoxesGrowWithTheScale)
{
    // Keyed by the scale itself. Looking up a double is sound here because the loop and the final
    // check use the same literals, 1.0 and 1.3.
    std::map<double, int> sides;
    for (const double scale : {1.0, 1.3}) {
        SCOPED_TRACE(scale);
        Fixture f;
        f.preferences.setUiScale(scale);
        auto view = f.view(Tab::security);
        const QList<WrappingCheckBox*> boxes = view->form()->findChildren<WrappingCheckBox*>();
        // Without this the loop below could pass over nothing, and the final comparison would read
        // two zeros as equal.
        ASSERT_FALSE(boxes.isEmpty());
        for (WrappingCheckBox* box : boxes) {
            SCOPED_TRACE(box->text().toStdString());
            // Later boxes overwrite earlier ones, so the comparison after the loop is between the
            // last box found at the two scales.
            sides[scale] = box->indicatorSide();
            // The box stands beside the text's first line, as tall as its
            // letters at least half.
            EXPECT_GE(box->indicatorSide() * 2, box->fontMetrics().height());
            // The row must be at least as tall as its indicator, or a box with one short line of
            // text would be cut off.
            EXPECT_GE(box->heightForWidth(box->width()), box->indicatorSide());
        }
    }
    // The sides are whole pixels, so the scaled value may be off by rounding. A side of 16, for
    // instance, would give 20.8, and both 20 and 21 pass.
    EXPECT_NEAR(sides[1.3], sides[1.0] * 1.3, 1.0);
}

TEST(SettingsViewWidgetTest, AScaleChangeBuildsTheFormAfreshAndEndsARecording)
{
    Fixture f;
    auto view = f.view(Tab::general);
    // Kept for its address. After the rebuild it is compared with the new form but must not be
    // dereferenced, and the same goes for the recorder found inside it.
    QWidget* before = view->form();
    auto* recorder = named<ShortcutRecorder>(*before, "hudRecorder");
    ASSERT_TRUE(recorder);
    // Recording is a state of the preferences as well as of the widget. If the old form went
    // without ending it, the flag would stay set with no recorder left to clear it.
    recorder->start();
    ASSERT_TRUE(f.preferences.isRecordingShortcut());

    f.preferences.setUiScale(1.15);
    f.settle();
    ASSERT_NE(view->form(), before);
    EXPECT_FALSE(f.preferences.isRecordingShortcut()) << "the old recorder stopped on its way out";
    auto* fresh = named<ShortcutRecorder>(*view->form(), "hudRecorder");
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->isRecording());
    // 460 × 1.15 = 529, so the scroll area was resized along with the new form.
    EXPECT_EQ(view->findChild<QScrollArea*>()->width(), 529);
}

TEST(SettingsViewWidgetTest, ALanguageChangeRebuildsTheSidebarAndTheLoginRows)
{
    Fixture f;
    Tab picked = Tab::general;
    // The callback writes to picked, which is declared first so that it outlives the sidebar.
    SettingsSidebar sidebar(f.preferences, f.strings, Tab::general, [&](Tab tab) { picked = tab; });
    auto view = f.view(Tab::general);
    QListWidget* list = sidebar.list();
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(2)->text(), f.strings.say("settingsTabFiles"));
    EXPECT_FALSE(list->item(2)->icon().isNull());

    f.preferences.setLanguage(AppLanguage::japanese);
    f.settle();
    // The sidebar replaces its list widget instead of relabelling it, so the list has to be
    // fetched again; the old pointer serves only for this comparison.
    EXPECT_NE(sidebar.list(), list);
    EXPECT_EQ(sidebar.list()->item(2)->text(), f.strings.say("settingsTabFiles"));
    // Guards the check above it: if the lookup still gave English, the sidebar and the expected
    // text would agree without anything having been translated.
    EXPECT_NE(f.strings.say("settingsTabFiles"), QStringLiteral("Files"));
    auto* toggle = named<QCheckBox>(*view->form(), "settingsLoginItemToggle");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), f.strings.say("settingsLoginItemToggle"));
    auto* language = named<QComboBox>(*view->form(), "settingsShowPelkIn");
    // The languages keep their own names although the interface is now Japanese. Row 0 is the
    // choice to follow the system, so the languages start at row 1.
    EXPECT_EQ(language->itemText(1), QStringLiteral("English"));
    EXPECT_EQ(language->itemText(3), QStringLiteral("日本語"));

    sidebar.list()->setCurrentRow(3);
    EXPECT_EQ(picked, Tab::security);
}

// The open tab stays in the accent whether or not the list has the focus,
// in either theme: the windows' palette greys a selection without focus, and
// the tab's icon is drawn for the accent.
TEST(SettingsViewWidgetTest, TheSidebarShowsTheOpenTabInTheAccentWithoutTheFocus)
{
    Fixture f;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        auto* sidebar = new SettingsSidebar(f.preferences, f.strings, Tab::files, {}, &window);
        // The palette is set after the sidebar is built, so the sidebar has to pick its colours up
        // from a change on its parent and not just from the moment it was made.
        window.setPalette(qtPalette(dark ? Palette::dark() : Palette::light()));
        const QPalette shown = sidebar->list()->palette();
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            EXPECT_EQ(shown.color(QPalette::Inactive, role), shown.color(QPalette::Active, role));
        EXPECT_EQ(shown.color(QPalette::Active, QPalette::Highlight), window.palette().color(QPalette::Highlight));
    }
}

// On a dark window every control reads in the theme: an unchecked box
// stands out from the grey around it, and a picker's list (a window of its
// own) opens dark, and follows the window when the theme changes.
TEST(SettingsViewWidgetTest, InTheDarkThemeTheBoxesShowAndThePickersOpenDark)
{
    Fixture f;
    QWidget window;
    window.setPalette(qtPalette(Palette::dark()));
    window.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&window);
    // The window is the parent and owns the view. It is declared after the Fixture, so the view
    // goes before the preferences, the lock and the services it was given.
    auto* view = new SettingsView(
        f.preferences, &f.lock, nullptr, [] {}, f.loginItem, true, Tab::general, f.services, &window);
    layout->addWidget(view);
    window.resize(644, 660);
    window.show();
    f.settle();

    auto* box = named<QCheckBox>(*view->form(), "settingsLoginItemToggle");
    ASSERT_TRUE(box);
    // A checked box would be measured by its fill and mark, which says nothing about the outline
    // of an empty one.
    ASSERT_FALSE(box->isChecked());
    const QImage shot = grab(*box);
    saveScreenshot(shot, QStringLiteral("settings-dark-unchecked-box"));
    // Takes the lightest pixel in the indicator's area and compares it with the window's ground on
    // the 0 to 255 lightness scale. With a ground of 30, some pixel would have to reach 70. The
    // columns stop at the indicator's width so that the light text beside it can't satisfy the
    // check, and the bounds are held to the image because the box may be smaller than the area.
    const int ground = toQColor(Palette::dark().body).lightness();
    const int side = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    int lightest = 0;
    for (int y = 0; y < std::min(shot.height(), side + 4); ++y)
        for (int x = 0; x < std::min(shot.width(), side); ++x)
            lightest = std::max(lightest, shot.pixelColor(x, y).lightness());
    EXPECT_GE(lightest - ground, 40) << "the box is lost in the grey around it";

    // The list is drawn in the window's colours whichever theme it opens in.
    auto* picker = named<QComboBox>(*view->form(), "settingsShowPelkIn");
    ASSERT_TRUE(picker);
    // The same picker is opened twice, dark first, so the second pass shows that a list already
    // opened in one theme takes on the other.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const Palette& palette = dark ? Palette::dark() : Palette::light();
        window.setPalette(qtPalette(palette));
        picker->showPopup();
        f.settle();
        QWidget* popup = picker->view()->window();
        // The list must be a window of its own; otherwise the grab below would picture the
        // settings window and test the wrong surface.
        ASSERT_NE(popup, &window);
        const QImage list = grab(*popup);
        saveScreenshot(list, QStringLiteral("settings-picker-%1").arg(dark ? "dark" : "light"));
        // A row away from the selected one shows the window's ground.
        const QRect row = picker->view()->visualRect(picker->model()->index(1, 0));
        // Samples 6 pixels in from the popup's right edge, away from where the row's text begins.
        // The row's centre is in viewport coordinates and has to be mapped, since the popup may
        // have a frame or margins around the viewport.
        const QPoint inRow(popup->width() - 6, picker->view()->viewport()->mapTo(popup, row.center()).y());
        ASSERT_TRUE(list.rect().contains(inRow)) << inRow.x() << "," << inRow.y();
        EXPECT_TRUE(sameColour(list.pixelColor(inRow), toQColor(palette.body)))
            << list.pixelColor(inRow).name().toStdString();
        // Closed before the theme changes, so the next pass goes through opening the list again.
        picker->hidePopup();
    }
}

// Every language is listed by its own name, whatever the language in force,
// and the row picked becomes the choice.
TEST(SettingsViewWidgetTest, TheLanguagePickerListsEveryLanguageByItsOwnName)
{
    Fixture f;
    for (const LanguageFacts& inForce : spokenLanguageFacts) {
        SCOPED_TRACE(inForce.raw);
        f.preferences.setLanguage(inForce.language);
        // Settled before the view is made, so that no rebuild posted by the language change is
        // still waiting when the picker is read.
        f.settle();
        auto view = f.view(Tab::general);
        auto* picker = named<QComboBox>(*view->form(), "settingsShowPelkIn");
        ASSERT_TRUE(picker);
        // The rows are the follow-the-system choice plus the spoken languages, which is why index
        // i in the facts is row i + 1 here and in the current index below.
        ASSERT_EQ(picker->count(), int(allAppLanguages.size()));
        EXPECT_EQ(picker->itemText(0), f.strings.say("followTheSystem"));
        for (std::size_t i = 0; i < spokenLanguageFacts.size(); ++i)
            EXPECT_EQ(picker->itemText(int(i) + 1), QString::fromUtf8(spokenLanguageFacts[i].nativeName));
        EXPECT_EQ(picker->currentIndex(), int(spokenIndex(inForce.language)) + 1);
    }
    auto view = f.view(Tab::general);
    auto* picker = named<QComboBox>(*view->form(), "settingsShowPelkIn");
    ASSERT_TRUE(picker);
    for (int index = 0; index < picker->count(); ++index) {
        SCOPED_TRACE(index);
        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal
        // is raised by hand. Nothing is settled inside this loop: a rebuild posted by the language
        // change stays in the queue and can't replace the picker while it is in use.
        Q_EMIT picker->activated(index);
        EXPECT_EQ(f.preferences.language(), allAppLanguages[std::size_t(index)]);
    }
}

// The button needs a callback, and if a lock is given it must be open. No callback gives disabled;
// a callback without a lock gives enabled; a callback with an open lock gives enabled; the same
// with a shut lock gives disabled.
TEST(SettingsViewWidgetTest, TheOnboardingRestartNeedsACallbackAndAnOpenDrawer)
{
    Fixture f;
    int restarts = 0;
    auto restart = [&] { ++restarts; };
    // The temporary view lives until the end of the full expression, so the button may be used
    // here but its pointer must not be kept.
    EXPECT_FALSE(named<QPushButton>(*f.view(Tab::general)->form(), "onboardingRestart")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(*f.view(Tab::general, false, restart)->form(), "onboardingRestart")->isEnabled())
        << "no lock object";
    auto unlocked = f.view(Tab::general, false, restart, &f.lock);
    QPushButton* button = named<QPushButton>(*unlocked->form(), "onboardingRestart");
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(restarts, 1);
    // The lock is shut after the first view was made, and the checks below build new views, so
    // they test the state a view starts in and not how an open one reacts.
    f.lock.lock(AppLock::ShutCause::byHand);
    EXPECT_FALSE(
        named<QPushButton>(*f.view(Tab::general, false, restart, &f.lock)->form(), "onboardingRestart")->isEnabled());
    EXPECT_FALSE(
        named<QPushButton>(*f.view(Tab::general, false, {}, &f.lock)->form(), "onboardingRestart")->isEnabled());
    EXPECT_FALSE(named<QWidget>(*unlocked->form(), "updateRows")) << "no update framework";
}

TEST(SettingsViewWidgetTest, TheLockToggleFlipsBackWhenTurningOffIsRefused)
{
    Fixture f;
    f.preferences.setAppLockEnabled(true);
    auto view = f.view(Tab::security, false, {}, &f.lock);
    QCheckBox* toggle = named<QCheckBox>(*view->form(), "settingsLockToggle");
    ASSERT_TRUE(toggle && toggle->isEnabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(named<QLabel>(*view->form(), "lockUnavailable"));

    // The click flips the box at once, but turning the lock off waits for the authenticator.
    // Refusing has to put the box back and leave the preference on.
    toggle->click();
    ASSERT_EQ(f.authenticator.requests.size(), 1u);
    EXPECT_EQ(f.authenticator.requests[0].reason, f.strings.say("lockReasonDisable"));
    f.authenticator.fail(AuthenticationError::Code::userCancel);
    f.settle();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(f.preferences.appLockEnabled());

    f.preferences.setAppLockEnabled(false); // from elsewhere: no prompt
    EXPECT_FALSE(toggle->isChecked());
    // Still the one request from the click: a change made through the preferences moves the box
    // without being mistaken for the user's click, which would have prompted.
    EXPECT_EQ(f.authenticator.requests.size(), 1u);
    // The delay picker follows the lock setting, disabled while it is off and enabled again when
    // it comes back on.
    EXPECT_FALSE(named<QComboBox>(*view->form(), "settingsLockAfter")->isEnabled());
    toggle->click();
    EXPECT_TRUE(f.preferences.appLockEnabled()) << "on needs no authentication";
    EXPECT_EQ(f.authenticator.requests.size(), 1u);
    EXPECT_TRUE(named<QComboBox>(*view->form(), "settingsLockAfter")->isEnabled());
}

TEST(SettingsViewWidgetTest, ARefusedPasswordSaysWhyTheLockStaysOn)
{
    Fixture f;
    f.preferences.setAppLockEnabled(true);
    auto view = f.view(Tab::security, false, {}, &f.lock);
    QCheckBox* toggle = named<QCheckBox>(*view->form(), "settingsLockToggle");
    QLabel* refusal = named<QLabel>(*view->form(), "settingsLockRefusal");
    ASSERT_TRUE(toggle && refusal);
    // isHidden reads the label's own state, whereas isVisible would also be false if a parent were
    // not shown.
    EXPECT_TRUE(refusal->isHidden());

    toggle->click();
    // Capturing begins after the click and covers both the failure and the settling, as the
    // message may be written in either. It must be ended by GetCapturedStderr, or later output to
    // stderr stays swallowed.
    testing::internal::CaptureStderr();
    f.authenticator.fail(AuthenticationError::Code::authenticationFailed);
    f.settle();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(refusal->isHidden());
    EXPECT_EQ(refusal->text(), f.strings.say("lockFailed"));
    // Searching backwards from position 0 can match at the very start only, so this is a
    // starts-with test.
    EXPECT_EQ(logged.rfind("pelk: the app lock stays on — ", 0), 0U) << logged;
    saveScreenshot(grab(*toggle->parentWidget()), QStringLiteral("settings-lock-refused"));

    // The next attempt starts without the old reason; a cancel says nothing.
    toggle->click();
    EXPECT_TRUE(refusal->isHidden());
    f.authenticator.fail(AuthenticationError::Code::userCancel);
    f.settle();
    EXPECT_TRUE(refusal->isHidden());
}

TEST(SettingsViewWidgetTest, WithoutAuthenticationTheLockIsDisabledAndTheReasonRed)
{
    Fixture f;
    // Set before the view is made, since the rows are built from what the authenticator offers at
    // that time.
    f.authenticator.available = AuthenticationAvailability::noPassword;
    f.preferences.setAppLockEnabled(true);
    f.preferences.setClipboardAutoClear(false);
    auto view = f.view(Tab::security, false, {}, &f.lock);
    QCheckBox* toggle = named<QCheckBox>(*view->form(), "settingsLockToggle");
    EXPECT_FALSE(toggle->isEnabled());
    // Disabled yet still checked: the box goes on showing the stored setting even though it can't
    // be changed here.
    EXPECT_TRUE(toggle->isChecked());
    QLabel* warning = named<QLabel>(*view->form(), "lockUnavailable");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), f.strings.say("settingsLockUnavailable"));
    EXPECT_FALSE(named<QCheckBox>(*f.view(Tab::security)->form(), "settingsLockToggle")->isEnabled()) << "no lock";

    QComboBox* after = named<QComboBox>(*view->form(), "settingsAfter");
    // The clearing delay is disabled because automatic clearing was switched off above, but it
    // keeps showing its value of one minute.
    EXPECT_FALSE(after->isEnabled());
    EXPECT_EQ(after->currentText(), f.strings.say("minutes", Strings::Count{1}));
}

TEST(SettingsViewWidgetTest, LoginRowsFollowTheStatus)
{
    Fixture f;
    // on is whether the box is checked, and approval whether the extra approval row exists. An
    // item that awaits approval counts as on, so the two differ only in what the user still has to
    // do.
    struct Case {
        LoginItemStatus status;
        bool on;
        bool approval;
    };
    const Case cases[] = {{LoginItemStatus::notRegistered, false, false},
                          {LoginItemStatus::enabled, true, false},
                          {LoginItemStatus::requiresApproval, true, true},
                          {LoginItemStatus::notFound, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        f.loginService.setStatus(c.status);
        // The login item holds on to the status it last read, so it has to be told to forget it
        // before the rows can show what the service now reports.
        f.loginItem.forgetStatus();
        LoginItemRows rows(f.loginItem, f.strings, false, 1.0);
        rows.show();
        EXPECT_EQ(rows.toggle()->isChecked(), c.on);
        EXPECT_EQ(named<QWidget>(rows, "settingsLoginItemApproval") != nullptr, c.approval);
        EXPECT_FALSE(named<QWidget>(rows, "onboardingShortcut"));
        EXPECT_FALSE(named<QWidget>(rows, "settingsLoginItemFailed"));
    }

    f.loginService.setStatus(LoginItemStatus::requiresApproval);
    f.loginItem.forgetStatus();
    // The third argument asks for the shortcut hints: false gave no such labels in the loop above,
    // true gives two.
    LoginItemRows hinted(f.loginItem, f.strings, true, 1.0);
    EXPECT_EQ(hinted.findChildren<QLabel*>(QStringLiteral("onboardingShortcut")).size(), 2);
    // The keys are named as this desktop names them, never in Mac glyphs.
    QStringList keys;
    for (const QLabel* label : hinted.findChildren<QLabel*>(QStringLiteral("onboardingShortcut")))
        keys.append(label->text());
    // Sorted so that the comparison doesn't depend on the order in which the labels were laid out.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Ctrl+I"), QStringLiteral("Ctrl+J")}));

    // The service now refuses changes. The status is still requiresApproval, so the box starts
    // checked and the click tries to turn the item off. The failure label is looked up after
    // settling, and its text is the translated message, a space, and then further detail.
    f.loginService.failWith(GenericError("the service said no"));
    LoginItemRows rows(f.loginItem, f.strings, false, 1.0);
    rows.show();
    rows.toggle()->click();
    f.settle();
    QLabel* failure = named<QLabel>(rows, "settingsLoginItemFailed");
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->text().startsWith(f.strings.say("settingsLoginItemFailed") + u' '));
}

TEST(SettingsViewWidgetTest, UpdateRowsWithoutAFrameworkReadOff)
{
    Fixture f;
    UpdateRows rows(f.updater, f.strings, 1.0);
    auto* check = named<QCheckBox>(rows, "updatesCheckAutomatically");
    auto* download = named<QCheckBox>(rows, "updatesDownloadAutomatically");
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(download->isEnabled());
    // The click flips the box for a moment, but with no updater behind it to store the choice it
    // must fall back to unchecked.
    check->click();
    EXPECT_FALSE(check->isChecked()) << "nothing keeps the setting";
}

TEST(SettingsViewWidgetTest, WithoutABackupServiceTheBackupControlsAreDisabledAndTheNotesShown)
{
    Fixture f;
    auto view = f.view(Tab::files);
    EXPECT_FALSE(named<QPushButton>(*view->form(), "settingsExport")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(*view->form(), "settingsImport")->isEnabled());
    QCheckBox* automatic = named<QCheckBox>(*view->form(), "settingsAutomaticBackupToggle");
    EXPECT_FALSE(automatic->isEnabled());
    EXPECT_FALSE(automatic->isChecked());
    QPushButton* sync = named<QPushButton>(*view->form(), "syncTurnOnButton");
    EXPECT_FALSE(sync->isEnabled());
    // The notes share one object name, so they are gathered and matched by text.
    QStringList notes;
    for (QLabel* note : view->form()->findChildren<QLabel*>(QStringLiteral("note")))
        notes << note->text();
    for (const char* key : {"settingsBackupNote", "settingsAutomaticBackupNote", "syncNote"})
        EXPECT_TRUE(notes.contains(f.strings.say(key))) << key;
    EXPECT_EQ(named<QLabel>(*view->form(), "syncBeta")->text(), f.strings.say("syncBeta"));
    // The disabled button can't reach this path, so it is called directly. With no backup service
    // it has to return without doing anything.
    view->exportDrawer();
}

// The top edge's section over whether the top edge can open the panel here:
// where it cannot (a native Wayland client), neither its switch nor its
// "scroll down" note offers it, whatever the stored setting, and the
// section says why.
TEST(SettingsViewWidgetTest, TheTopEdgeIsOfferedOnlyWhereItWorks)
{
    struct Case {
        bool works;
        bool nativeWayland;
        bool enabled;
    };
    // Working and native Wayland are opposites in these rows, and each is tried with the stored
    // setting on and off. The last two pairs show that the stored setting doesn't bring the switch
    // back where the edge can't work.
    const Case cases[] = {{true, false, true}, {true, false, false}, {false, true, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "works " << c.works << ", enabled " << c.enabled);
        Fixture f;
        f.preferences.setTopEdgeEnabled(c.enabled);
        f.preferences.setTopEdgeOnThisDesktop(c.works);
        f.services.nativeWayland = c.nativeWayland;
        auto view = f.view(Tab::general);
        QStringList notes;
        for (QLabel* note : view->form()->findChildren<QLabel*>(QStringLiteral("note")))
            notes << note->text();
        EXPECT_EQ(notes.contains(f.strings.say("settingsTopEdgeNote")), c.works);
        QCheckBox* edge = named<QCheckBox>(*view->form(), "settingsTopEdgeToggle");
        // The switch is left out altogether rather than disabled, so its absence is the test.
        EXPECT_EQ(edge != nullptr, c.works);
        if (edge) {
            EXPECT_EQ(edge->isChecked(), c.enabled);
        }
        QLabel* limits = named<QLabel>(*view->form(), "nativeWaylandNote");
        EXPECT_EQ(limits != nullptr, c.nativeWayland);
        if (limits) {
            EXPECT_TRUE(limits->isVisible());
            EXPECT_EQ(limits->text(), f.strings.say("settingsNativeWaylandNote"));
        }
        // The section keeps its heading above the note that explains it.
        QStringList texts;
        for (QLabel* label : view->form()->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(f.strings.say("settingsTopEdge")));
        for (const QString& cut : clippedTexts(*view))
            ADD_FAILURE() << "cut: " << cut.toStdString();
    }
}

TEST(SettingsViewWidgetTest, SyncRowsTakeTheSlotOfTheDisabledButton)
{
    const Strings strings{AppLanguage::english};
    // One source serves all four rounds, while the Fixture, the window and the rows are made anew.
    // The rows share its ownership through the pointer they are given.
    auto source = std::make_shared<FakeSyncSource>(strings);
    source->current.record = SyncService::Record{Uuid(), {}, QStringLiteral("/home/ada/Shared"), QStringLiteral("/")};
    source->current.state = SyncService::State::of(SyncService::State::Kind::idle);
    source->current.deviceCount = 2;
    source->current.deviceNames = {{Uuid::random(), QStringLiteral("Mac A")},
                                   {Uuid::random(), QStringLiteral("Mac B")}};
    for (double scale : {1.0, 1.3}) {
        for (bool dark : {false, true}) {
            Fixture f;
            f.preferences.setUiScale(scale);
            // When this factory is set, its widget takes the place of the turn-on button. The
            // parent passed in owns the result. The lambda refers to the source and the Fixture,
            // and both outlive the window.
            f.services.syncRows = [&](QWidget* parent, double rowsScale) -> QWidget* {
                return new SyncRows(source, f.strings, f.queue, rowsScale, parent);
            };
            QWidget window;
            window.setPalette(qtPalette(dark ? Palette::dark() : Palette::light()));
            window.setAutoFillBackground(true);
            auto* layout = new QHBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* view = new SettingsView(
                f.preferences, &f.lock, &f.backup, [] {}, f.loginItem, true, Tab::files, f.services, &window);
            layout->addWidget(view);
            window.resize(int(460 * scale), int(660 * scale));
            window.show();
            f.settle();
            EXPECT_EQ(named<QPushButton>(*view->form(), "syncTurnOnButton"), nullptr);
            ASSERT_NE(named<QLabel>(*view->form(), "syncFolderTitle"), nullptr);
            // The title is made from the last part of the folder's path, so /home/ada/Shared
            // appears as Shared, followed by the sync folder inside it.
            EXPECT_EQ(named<QLabel>(*view->form(), "syncFolderTitle")->text(), "Shared › pelk Sync");
            EXPECT_NE(named<QPushButton>(*view->form(), "syncNowButton"), nullptr);
            saveScreenshot(grab(window),
                           QStringLiteral("settings-files-sync-%1-%2").arg(dark ? "dark" : "light").arg(scale));
        }
    }
}

TEST(SettingsViewWidgetTest, ExportChecksItsWayAndAsksForTheDrawerFirst)
{
    Fixture f;
    auto view = f.view(Tab::files, true);
    QPushButton* exporting = named<QPushButton>(*view->form(), "settingsExport");
    // While an export is running a click is dropped, not queued: once the flag is cleared, one
    // more click gives exactly one export.
    f.backup.exporting = true;
    exporting->click();
    EXPECT_TRUE(f.backup.calls.empty()) << "one export at a time";
    f.backup.exporting = false;
    exporting->click();
    EXPECT_EQ(f.backup.calls, std::vector<std::string>{"export"});

    f.lock.lock(AppLock::ShutCause::byHand);
    exporting->click();
    // One request in all: the exports made while the drawer was open asked for nothing, and this
    // click on the shut drawer asked once. The export itself waits for the answer.
    ASSERT_EQ(f.authenticator.requests.size(), 1u);
    f.authenticator.fail(AuthenticationError::Code::userCancel);
    f.settle();
    EXPECT_EQ(f.backup.calls, std::vector<std::string>{"export"}) << "refused: silent";
    EXPECT_TRUE(f.alerts.empty());

    exporting->click();
    // A default Status means success, so the drawer opens and the export that was waiting goes
    // ahead without another click.
    f.authenticator.reply(Status());
    f.settle();
    EXPECT_EQ(f.backup.calls, (std::vector<std::string>{"export", "export"}));
    named<QPushButton>(*view->form(), "settingsImport")->click();
    EXPECT_EQ(f.backup.calls.back(), "import");
}

TEST(SettingsViewWidgetTest, RecentSourcesAskForFoldersAndReauthorize)
{
    Fixture f;
    f.preferences.setRecentFilesEnabled(true);
    auto view = f.view(Tab::files);
    QCheckBox* downloads = named<QCheckBox>(*view->form(), "source:downloads");
    QCheckBox* documents = named<QCheckBox>(*view->form(), "source:documents");
    ASSERT_TRUE(downloads && documents);
    EXPECT_TRUE(downloads->isChecked());

    downloads->click(); // off: no dialog
    downloads->click(); // on: granted at once
    EXPECT_EQ(f.folderDialogs, 0);
    EXPECT_TRUE(view->source(RecentFileSource::downloads));

    documents = named<QCheckBox>(*view->form(), "source:documents");
    // No folder has been chosen in the fake dialog yet, which stands for the user cancelling. The
    // source must then stay off, and so must its box.
    documents->click(); // cancelled
    EXPECT_EQ(f.folderDialogs, 1);
    EXPECT_FALSE(view->source(RecentFileSource::documents));
    EXPECT_FALSE(documents->isChecked());

    // From here the fake dialog answers with this folder, so the same click now succeeds.
    f.folderChoice = f.home / "Documents";
    documents->click();
    EXPECT_TRUE(view->source(RecentFileSource::documents));
    f.settle();
    EXPECT_FALSE(named<QWidget>(*view->form(), "reauthorize:documents"));

    // The bookmark goes: the line asks for the folder again.
    f.defaults.remove(RecentFolderAccess::key(RecentFileSource::documents));
    // Removing the stored key doesn't tell the view anything. Setting the sources to their present
    // value makes the rows refresh, and they then find the folder access gone.
    f.preferences.setRecentFileSources(f.preferences.recentFileSources());
    f.settle();
    ASSERT_TRUE(named<QWidget>(*view->form(), "reauthorize:documents"));
    int announced = 0;
    // Connected after the refresh above, so the count starts with the reauthorization alone.
    QObject::connect(&f.preferences, &Preferences::recentFileSourcesChanged, [&] { ++announced; });
    view->reauthorize(RecentFileSource::documents);
    f.settle();
    // Reauthorizing leaves the set of sources as it was, so a setter that signals only on a
    // difference would stay silent and the row asking for the folder would remain. Exactly one
    // signal is wanted.
    EXPECT_EQ(announced, 1) << "the same set, announced again";
    EXPECT_TRUE(view->source(RecentFileSource::documents));
    EXPECT_FALSE(named<QWidget>(*view->form(), "reauthorize:documents"));

    f.defaults.remove(RecentFolderAccess::key(RecentFileSource::documents));
    // Back to a cancelled dialog, this time for a source that is on. Without a folder the source
    // can't be read, so it is taken out of the set.
    f.folderChoice.reset();
    view->reauthorize(RecentFileSource::documents);
    EXPECT_FALSE(view->source(RecentFileSource::documents)) << "refused: the source goes";

    f.preferences.setRecentFilesEnabled(false);
    EXPECT_FALSE(named<QWidget>(*view->form(), "settingsRecentFilesWhere")->isEnabled());
}

TEST(SettingsViewWidgetTest, AReportGoesByMailElseToTheClipboard)
{
    Fixture f;
    auto view = f.view(Tab::general);
    // A URL that opens ends the matter: the clipboard and the alerts stay empty. When opening
    // fails, the same report goes to the clipboard and an alert names the support address.
    f.mailOpens = true;
    view->reportProblem();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(f.systemClipboard.isEmpty());
    EXPECT_TRUE(f.alerts.empty());

    f.mailOpens = false;
    named<QPushButton>(*view->form(), "reportProblemButton")->click();
    EXPECT_EQ(f.systemClipboard.text(), f.strings.reportProblemText());
    // The report is ordinary text, so it must not carry the formats that mark a copied secret.
    for (const QString& format : f.systemClipboard.formats())
        EXPECT_FALSE(format.contains(QStringLiteral("password"), Qt::CaseInsensitive)
                     || format.contains(QStringLiteral("Concealed")))
            << format.toStdString();
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_EQ(f.alerts[0].first, f.strings.say("reportProblemButton"));
    EXPECT_TRUE(f.alerts[0].second.contains(Strings::supportAddress()));
    // Moves the manual queue's time on, so that a delayed clearing of the clipboard, had one been
    // scheduled, would have run before the text is read again.
    f.queue.advance(600);
    EXPECT_EQ(f.systemClipboard.text(), f.strings.reportProblemText()) << "never cleared";
}

TEST(SettingsViewWidgetTest, SectionTitlesAreWrittenAsTitlesNotInCapitals)
{
    Fixture f;
    for (Tab tab : SettingsTabs::all) {
        SCOPED_TRACE(SettingsTabs::rawValue(tab).toStdString());
        // A backup and a restart callback are both given, so the tabs are built with those
        // services present.
        auto view = f.view(tab, true, [] {});
        f.settle();
        const QList<QLabel*> headers = view->form()->findChildren<QLabel*>(QStringLiteral("sectionHeader"));
        for (const QLabel* header : headers) {
            const QString text = header->text();
            // A title equal to its own upper case was written in capitals. This works for a
            // language with letter case, and front needs a title that isn't empty.
            EXPECT_NE(text, text.toUpper()) << text.toStdString();
            EXPECT_TRUE(text.front().isUpper()) << text.toStdString();
        }
        if (tab == Tab::general) {
            // Tabs may have no headers at all, which would leave the loop with nothing to check;
            // the general tab must supply at least five.
            EXPECT_GE(headers.size(), 5);
        }
    }
}

// Holds no expectations: it passes if the windows can be built, settled and drawn, and leaves the
// pictures to be looked at. There are four for a tab, from two scales and two themes.
TEST(SettingsViewWidgetTest, ScreenshotsOfEveryTab)
{
    for (double scale : {1.0, 1.3}) {
        for (bool dark : {false, true}) {
            Fixture f;
            f.preferences.setUiScale(scale);
            f.preferences.setRecentFilesEnabled(true);
            for (Tab tab : SettingsTabs::all) {
                QWidget window;
                window.setPalette(qtPalette(dark ? Palette::dark() : Palette::light()));
                window.setAutoFillBackground(true);
                auto* layout = new QHBoxLayout(&window);
                layout->setContentsMargins(0, 0, 0, 0);
                auto* sidebar = new SettingsSidebar(f.preferences, f.strings, tab, {}, &window);
                sidebar->setFixedWidth(int(184 * scale));
                layout->addWidget(sidebar);
                auto* view = new SettingsView(
                    f.preferences, &f.lock, tab == Tab::files ? &f.backup : nullptr, [] {}, f.loginItem, true, tab,
                    f.services, &window);
                layout->addWidget(view);
                // The sidebar's 184 and the view's 460 are added before scaling. At 1.3 the window
                // is 837 wide, which is the sidebar's 239 and the view's 598.
                window.resize(int((184 + 460) * scale), int(660 * scale));
                window.show();
                f.settle();
                // The tab and theme are filled in together and the scale afterwards. A scale of
                // 1.0 is written as 1, so a name ends in dark-1 or dark-1.3.
                saveScreenshot(grab(window), QStringLiteral("settings-%1-%2-%3")
                                                 .arg(SettingsTabs::rawValue(tab), dark ? "dark" : "light")
                                                 .arg(scale));
            }
        }
    }
}

} // namespace

} // namespace settingsViewWidgetTest
