/*
 * Drives the real shortcut recorder and its notes with key presses and clicks, and checks what
 * ends up in the preferences they share. Most recorder tests put two recorders in one window;
 * starting one raises a recording flag in those preferences, to which the other recorder and both
 * reset buttons react. Keys go to the open popover, so start() has to come before type(). A judged
 * chord ends either in a refusal, with recording still on, or in a stored shortcut, with recording
 * over. The note tests mostly call a static line builder, and end with live widgets that follow
 * the preferences.
 */
#include "app/Settings/ShortcutRecorder.h"

#include "app/Platform/KeyCodes.h"
#include "app/Platform/SystemShortcuts.h"

#include "tests/app/Settings/SettingsTesting.h"
#include "tests/app/support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace shortcutRecorderWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Target = ShortcutPolicy::Target;
using Refusal = ShortcutPolicy::Refusal;

// These are the bits of a stored shortcut, not Qt's modifiers. The two sets are crossed: a press
// with Qt::ControlModifier is stored as cmd, and one with Qt::MetaModifier as ctrl.
constexpr std::uint32_t cmd = KeyCodes::command;
constexpr std::uint32_t opt = KeyCodes::option;
constexpr std::uint32_t shift = KeyCodes::shift;
constexpr std::uint32_t ctrl = KeyCodes::control;

// The base is built before the window and destroyed after it, so the preferences, strings and
// layouts handed to the recorders outlive them.
struct Recorders : SettingsPreferences {
    QWidget window;
    // Both recorders are children of the window, which deletes them; the pointers own nothing.
    ShortcutRecorder* hud;
    ShortcutRecorder* scratchpad;

    Recorders()
    {
        auto* layout = new QVBoxLayout(&window);
        hud = new ShortcutRecorder(preferences, strings, *layouts, Target::panel, &window);
        scratchpad = new ShortcutRecorder(preferences, strings, *layouts, Target::scratchpad, &window);
        layout->addWidget(hud);
        layout->addWidget(scratchpad);
        window.show();
    }

    // Types a chord at whatever has the keyboard, as the desktop would.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // While a recorder's popover is open it is the active popup and gets the key. Once
        // recording has ended there is none, and the key goes to the window instead.
        QWidget* target = QApplication::activePopupWidget();
        if (!target)
            target = &window;
        // keyClick sends the press and the release, so whatever a test reads afterwards has
        // already outlasted the release. A test that needs a key held down uses keyPress.
        QTest::keyClick(target, key, modifiers);
    }
};

TEST(ShortcutRecorderWidgetTest, EachChordIsJudgedByTheRulesInOrder)
{
    // A row with a refusal leaves its stored chord empty, and that field is not compared; a row
    // without one is judged by the stored chord alone.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<Refusal> refusal; // none: stored
        Shortcut stored;
    };
    const auto Cmd = Qt::ControlModifier, Opt = Qt::AltModifier, Shift = Qt::ShiftModifier, Ctl = Qt::MetaModifier;
    // Some rows break two rules and so fix their order: Pause alone has neither a code nor a
    // modifier and is refused as unknownKey, so the code is looked at before the modifier. Others
    // mark the edge of a rule: command-option-C is refused but passes with shift added, and
    // command alone is refused with K or Return but passes with space or F5.
    const std::vector<Case> cases{
        {"shift alone", Qt::Key_A, Shift, Refusal::needsModifier, {}},
        {"shift with escape", Qt::Key_Escape, Shift, Refusal::needsModifier, {}},
        {"a key alone", Qt::Key_A, Qt::NoModifier, Refusal::needsModifier, {}},
        {"command with a letter", Qt::Key_K, Cmd, Refusal::commandKey, {}},
        {"command and shift with a letter", Qt::Key_K, Cmd | Shift, Refusal::commandKey, {}},
        {"command-return", Qt::Key_Return, Cmd, Refusal::commandKey, {}},
        {"command with the keypad's enter", Qt::Key_Enter, Cmd | Qt::KeypadModifier, Refusal::commandKey, {}},
        // Pause has no stored code: kept, it would replace the working chord
        // with one no desktop binds.
        {"a key with no code", Qt::Key_Pause, Cmd | Opt, Refusal::unknownKey, {}},
        {"a key with no code alone", Qt::Key_Pause, Qt::NoModifier, Refusal::unknownKey, {}},
        {"command-option-C", Qt::Key_C, Cmd | Opt, Refusal::copyAll, {}},
        {"the scratchpad's chord", Qt::Key_Space, Opt | Shift, Refusal::sameAsScratchpad, {}},
        {"command-space", Qt::Key_Space, Cmd, std::nullopt, {KeyCodes::space, cmd}},
        {"command-F5", Qt::Key_F5, Cmd, std::nullopt, {96, cmd}},
        {"command-option-shift-C", Qt::Key_C, Cmd | Opt | Shift, std::nullopt, {8, cmd | opt | shift}},
        {"command-control-C", Qt::Key_C, Cmd | Ctl, std::nullopt, {8, cmd | ctrl}},
        {"command-option-K", Qt::Key_K, Cmd | Opt, std::nullopt, {40, cmd | opt}},
        {"the HUD's own chord again", Qt::Key_Space, Opt, std::nullopt, {KeyCodes::space, opt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from the default chords. With a shared fixture, a chord stored by one
        // row would change what the next is compared with, such as the scratchpad's
        // Alt+Shift+Space.
        Recorders r;
        r.hud->start();
        ASSERT_TRUE(r.preferences.isRecordingShortcut());
        r.type(c.key, c.modifiers);
        if (c.refusal) {
            EXPECT_TRUE(r.hud->isRecording()) << "recording goes on";
            // The assertion guards the dereference on the next line: refused() is empty unless a
            // chord was turned down.
            ASSERT_TRUE(r.hud->refused());
            EXPECT_EQ(r.hud->refused()->reason, r.strings.shortcutRefusal(*c.refusal));
            // A refused chord must leave the stored one alone, which here is still the panel's
            // default.
            EXPECT_EQ(r.preferences.shortcut(Target::panel), ShortcutRecorder::defaultShortcut(Target::panel));
            // The label is found by its object name inside the popover, so this checks that the
            // reason is on display and not just held by the recorder.
            const auto* reason = r.hud->popover()->findChild<QLabel*>(QStringLiteral("refusal"));
            ASSERT_TRUE(reason);
            EXPECT_EQ(reason->text(), r.strings.shortcutRefusal(*c.refusal));
        } else {
            EXPECT_FALSE(r.hud->isRecording());
            EXPECT_FALSE(r.preferences.isRecordingShortcut());
            EXPECT_EQ(r.preferences.shortcut(Target::panel), c.stored);
        }
    }
}

// Both attempts belong to one recording: the refusal leaves it open, and the second chord closes
// it. That chord is the scratchpad's current one, so a recorder must not count its own chord as
// taken.
TEST(ShortcutRecorderWidgetTest, TheScratchpadRefusesThePanelsChordAndTakesItsOwn)
{
    Recorders r;
    r.scratchpad->start();
    r.type(Qt::Key_Space, Qt::AltModifier);
    ASSERT_TRUE(r.scratchpad->refused());
    EXPECT_EQ(r.scratchpad->refused()->reason, r.strings.shortcutRefusal(Refusal::sameAsPanel));
    r.type(Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier);
    // The stored value is the default before and after, so the end of recording is the real sign
    // that the chord was accepted.
    EXPECT_FALSE(r.scratchpad->isRecording());
    EXPECT_EQ(r.preferences.shortcut(Target::scratchpad), ShortcutRecorder::defaultShortcut(Target::scratchpad));
}

// Plain Escape gives up and keeps the chord, while Backspace stores an empty one. Neither needs a
// modifier, so both have to be handled before the rule that refuses a key alone.
TEST(ShortcutRecorderWidgetTest, DeleteClearsAndEscapeStops)
{
    Recorders r;
    r.hud->start();
    EXPECT_TRUE(r.hud->popover()->findChild<QWidget*>(QStringLiteral("deleteHint")));
    r.type(Qt::Key_Escape);
    EXPECT_FALSE(r.hud->isRecording());
    EXPECT_EQ(r.preferences.shortcut(Target::panel), ShortcutRecorder::defaultShortcut(Target::panel));

    r.hud->start();
    r.type(Qt::Key_Backspace);
    EXPECT_FALSE(r.hud->isRecording());
    // A cleared chord has both fields at zero. A zero key code alone does not mean cleared: the
    // note tests use {0, ctrl} as a real chord on the A key.
    EXPECT_EQ(r.preferences.shortcut(Target::panel), (Shortcut{0, 0}));
    EXPECT_EQ(r.hud->recordButton()->text(), r.strings.say("settingsRecordShortcut"));

    // The chord is now empty, so the popover is built without the hint it had on the first start.
    r.hud->start();
    EXPECT_FALSE(r.hud->popover()->findChild<QWidget*>(QStringLiteral("deleteHint"))) << "nothing to clear";
    r.hud->stop();
}

TEST(ShortcutRecorderWidgetTest, WhileOneRecordsTheOtherAndBothResetsWait)
{
    Recorders r;
    // Both chords are moved off their defaults so that both resets start enabled; otherwise
    // finding them disabled during recording would prove nothing.
    r.preferences.setShortcut({40, cmd | opt}, Target::panel);
    r.preferences.setShortcut({41, cmd | opt}, Target::scratchpad);
    EXPECT_TRUE(r.hud->resetButton()->isEnabled());
    EXPECT_TRUE(r.scratchpad->resetButton()->isEnabled());
    // The button shows Qt's names for the keys: key code 40 with cmd and opt reads Ctrl+Alt+K.
    EXPECT_EQ(r.hud->recordButton()->text(), QStringLiteral("Ctrl+Alt+K"));

    r.hud->start();
    EXPECT_FALSE(r.scratchpad->recordButton()->isEnabled());
    // The recording side keeps its own button enabled because a second click on it is a way to
    // stop.
    EXPECT_TRUE(r.hud->recordButton()->isEnabled());
    EXPECT_FALSE(r.hud->resetButton()->isEnabled());
    EXPECT_FALSE(r.scratchpad->resetButton()->isEnabled());

    // The recorder that is not recording leaves the shared flag alone.
    r.scratchpad->stop();
    EXPECT_TRUE(r.preferences.isRecordingShortcut());

    // This click stops the recording, lowers the shared flag and so gives the other recorder and
    // the resets back.
    r.hud->recordButton()->click();
    EXPECT_FALSE(r.hud->isRecording());
    EXPECT_FALSE(r.preferences.isRecordingShortcut());
    EXPECT_TRUE(r.scratchpad->recordButton()->isEnabled());
    EXPECT_TRUE(r.hud->resetButton()->isEnabled());
}

// A reset must not create a duplicate: it is open only when the chord differs from the default and
// the other target does not hold that default. When it is blocked, the help text gives the reason
// instead of the chord it would restore.
TEST(ShortcutRecorderWidgetTest, AResetIsBlockedWhileTheOtherHotKeyHoldsTheDefault)
{
    Recorders r;
    EXPECT_TRUE(r.hud->resetButton()->isHidden()) << "invisible on the default chord";
    EXPECT_FALSE(r.hud->resetButton()->isEnabled());

    // The scratchpad is cleared first, so the two targets do not hold the same chord at any
    // moment. Afterwards the panel has Alt+Shift+Space and the scratchpad has nothing.
    r.preferences.setShortcut({0, 0}, Target::scratchpad);
    r.preferences.setShortcut(ShortcutRecorder::defaultShortcut(Target::scratchpad), Target::panel);
    EXPECT_FALSE(r.scratchpad->resetButton()->isHidden());
    EXPECT_FALSE(r.scratchpad->resetButton()->isEnabled());
    EXPECT_EQ(r.scratchpad->resetHelp(), r.strings.shortcutRefusal(Refusal::sameAsPanel));
    EXPECT_EQ(r.scratchpad->resetButton()->toolTip(), r.strings.shortcutRefusal(Refusal::sameAsPanel));
    // The panel's own default, Alt+Space, is held by nobody, so its reset is open.
    ASSERT_TRUE(r.hud->resetButton()->isEnabled());
    EXPECT_EQ(r.hud->resetHelp(), r.strings.say("settingsResetShortcut", QStringLiteral("Alt+Space")));

    r.hud->resetButton()->click();
    EXPECT_EQ(r.preferences.shortcut(Target::panel), ShortcutRecorder::defaultShortcut(Target::panel));
    // Nothing was done to the scratchpad here. The panel's return to Alt+Space freed
    // Alt+Shift+Space, and the scratchpad's reset has to notice that by itself.
    EXPECT_TRUE(r.scratchpad->resetButton()->isEnabled());
    EXPECT_EQ(r.scratchpad->resetHelp(), r.strings.say("settingsResetShortcut", QStringLiteral("Alt+Shift+Space")));
    r.scratchpad->resetButton()->click();
    EXPECT_EQ(r.preferences.shortcut(Target::scratchpad), ShortcutRecorder::defaultShortcut(Target::scratchpad));
}

TEST(ShortcutRecorderWidgetTest, ANewlyPressedModifierClearsTheRefusal)
{
    Recorders r;
    r.hud->start();
    r.type(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(r.hud->refused());
    // The refusal keeps the chord that was tried, K with cmd, although the preferences do not take
    // it.
    EXPECT_EQ(r.hud->refused()->shortcut, (Shortcut{40, cmd}));
    saveScreenshot(grab(*r.hud->popover()), QStringLiteral("settings-recorder-refused"));

    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    // Shift is pressed and not released, so the recorder sees it as held in the checks that
    // follow.
    QTest::keyPress(popup, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(r.hud->refused());
    EXPECT_EQ(r.hud->held(), shift);
    // The visible caps that are lit are counted, so a cap left lit from the refused Ctrl+K would
    // make this two.
    int lit = 0;
    for (auto* cap : r.hud->popover()->findChildren<RecorderKeyCap*>(QStringLiteral("modifierCap")))
        lit += cap->isVisible() && cap->lit();
    EXPECT_EQ(lit, 1);
    saveScreenshot(grab(*r.hud->popover()), QStringLiteral("settings-recorder-shift"));

    // The refusal is raised again, because the Shift press has just cleared it.
    r.type(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(r.hud->refused());
    QTest::keyRelease(QApplication::activePopupWidget(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(r.hud->refused()) << "a release keeps the refusal";
    r.hud->stop();
}

// Both ways out skip the keyboard and the record button, and both must lower the shared flag; left
// up, it would keep the other recorder and both resets disabled.
TEST(ShortcutRecorderWidgetTest, ClosingThePopoverOrLeavingTheScreenStopsRecording)
{
    Recorders r;
    r.hud->start();
    ASSERT_TRUE(r.hud->popover());
    r.hud->popover()->close(); // as a click outside does
    EXPECT_FALSE(r.hud->isRecording());
    EXPECT_FALSE(r.preferences.isRecordingShortcut());

    r.scratchpad->start();
    // The popover is not closed directly here: hiding the window that holds the recorder has to be
    // enough.
    r.window.hide();
    EXPECT_FALSE(r.scratchpad->isRecording());
    EXPECT_FALSE(r.preferences.isRecordingShortcut());
}

// The record button holds its chord with room on both sides in every
// language and at every size; the scratchpad's Alt+Shift+Space is the
// widest chord a new user meets.
TEST(ShortcutRecorderWidgetTest, TheRecordButtonHoldsItsChordWithRoomOnBothSides)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese}) {
        for (const double scale : {1.0, 1.3}) {
            const QString name = QStringLiteral("settings-recorder-chord-%1-%2").arg(rawValue(language)).arg(scale);
            SCOPED_TRACE(name.toStdString());
            // Language and scale are set on fresh preferences before the recorder is built, so
            // each round measures a button made for them.
            SettingsPreferences p;
            p.preferences.setLanguage(language);
            p.preferences.setUiScale(scale);
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* recorder = new ShortcutRecorder(p.preferences, p.strings, *p.layouts, Target::scratchpad, &window);
            layout->addWidget(recorder);
            window.show();
            // Layout and resize events have to run before the button's width means anything.
            QCoreApplication::processEvents();
            const QPushButton& button = *recorder->recordButton();
            EXPECT_TRUE(button.text().endsWith(QStringLiteral("Space"))) << button.text().toStdString();
            const int text = button.fontMetrics().horizontalAdvance(button.text());
            // The padding is scaled and rounded once, then counted for both sides: a padding of 10
            // at scale 1.3 would ask for 26 pixels beyond the text.
            EXPECT_GE(button.width(), text + 2 * std::lround(ShortcutRecorder::recordPadding * scale));
            EXPECT_TRUE(clippedTexts(window).empty());
            saveScreenshot(grab(window), name);
        }
    }
}

// The builder gets everything as arguments: the problem, the chord, the chords the desktop holds
// and the character the chord types. In a Line, true marks the red notes; a shared chord and the
// warnings are not red.
TEST(ShortcutNotesTest, ProblemAndWarningsForAStoredChord)
{
    SettingsPreferences p;
    const std::unordered_set<Shortcut> none;
    EXPECT_TRUE(ShortcutNotes::lines(p.strings, HotKeyProblem::taken, {0, 0}, none, std::nullopt).empty())
        << "a cleared chord shows nothing, whatever the problem";

    using Line = ShortcutNotes::Line;
    EXPECT_EQ(ShortcutNotes::lines(p.strings, HotKeyProblem::shared, {KeyCodes::space, opt}, none, std::nullopt),
              (std::vector<Line>{{p.strings.shortcutProblem(HotKeyProblem::shared), false}}));
    for (HotKeyProblem red : {HotKeyProblem::taken, HotKeyProblem::failed, HotKeyProblem::sameAsPanel})
        EXPECT_EQ(ShortcutNotes::lines(p.strings, red, {KeyCodes::space, opt}, none, std::nullopt),
                  (std::vector<Line>{{p.strings.shortcutProblem(red), true}}));

    // Alt+E types a character; the desktop holds Super+A.
    EXPECT_EQ(ShortcutNotes::lines(p.strings, std::nullopt, {14, opt}, none, QStringLiteral("e")),
              (std::vector<Line>{{p.strings.shortcutWarning(ShortcutPolicy::Warning::typesCharacter), false}}));
    // Two warnings can stand together, and their order is fixed: editing text first, then the
    // desktop's claim. The typed character adds no third one here, since the chord uses ctrl and
    // not opt.
    EXPECT_EQ(ShortcutNotes::lines(p.strings, std::nullopt, {0, ctrl}, {{0, ctrl}}, QStringLiteral("a")),
              (std::vector<Line>{{p.strings.shortcutWarning(ShortcutPolicy::Warning::editsText), false},
                                 {p.strings.shortcutWarning(ShortcutPolicy::Warning::system), false}}));
    EXPECT_TRUE(ShortcutNotes::lines(p.strings, std::nullopt, {122, opt}, none, std::nullopt).empty()) << "Alt+F1";
}

// When the desktop does the binding, a note says that it asks the user, and the chord it reports
// comes before that note. A problem replaces both, and where keys are simply grabbed there is
// nothing to say.
TEST(ShortcutNotesTest, ADesktopThatBindsChordsSaysItAsksAndNamesWhatItBound)
{
    SettingsPreferences p;
    const std::unordered_set<Shortcut> none;
    using Line = ShortcutNotes::Line;
    const Line confirms{p.strings.say("shortcutDesktopConfirms"), false};
    const Line bound{p.strings.say("shortcutDesktopBound", QStringLiteral("Ctrl+Alt+P")), false};
    struct Case {
        const char* name;
        std::optional<HotKeyProblem> problem;
        // In the rows below, the first value says whether the desktop binds the chord, the second
        // is the chord it reported, if any, and the third marks a desktop where nothing can bind
        // keys.
        DesktopShortcutBinding desktop;
        std::vector<Line> lines;
    };
    const std::vector<Case> cases{
        {"asked, not answered yet", std::nullopt, {true, std::nullopt}, {confirms}},
        {"bound to the desktop's choice", std::nullopt, {true, QStringLiteral("Ctrl+Alt+P")}, {bound, confirms}},
        {"refused",
         HotKeyProblem::refused,
         {true, std::nullopt},
         {{p.strings.shortcutProblem(HotKeyProblem::refused), true}}},
        {"a key grab", std::nullopt, {false, std::nullopt}, {}},
        // The registration failed, but choosing another chord would fail
        // the same way: the note says where a key can be had instead.
        {"nothing binds keys here",
         HotKeyProblem::failed,
         {false, std::nullopt, true},
         {{p.strings.say("shortcutDesktopNone"), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortcutNotes::lines(p.strings, c.problem, {KeyCodes::space, opt}, none, std::nullopt, c.desktop),
                  c.lines);
    }
    // Both problems share one text, so a refusal reads just like a failed registration.
    EXPECT_EQ(p.strings.shortcutProblem(HotKeyProblem::refused), p.strings.shortcutProblem(HotKeyProblem::failed));
}

TEST(ShortcutNotesTest, EachTargetShowsItsOwnProblem)
{
    SettingsPreferences p;
    // The reader returns an empty set, so no shortcut of the machine running the test can add a
    // warning.
    SystemShortcuts system([] { return std::unordered_set<Shortcut>{}; });
    ShortcutNotes hud(p.preferences, p.strings, *p.layouts, system, Target::panel);
    ShortcutNotes scratchpad(p.preferences, p.strings, *p.layouts, system, Target::scratchpad);
    // The problem is set after both widgets exist, so they have to follow the change; only the
    // scratchpad's notes may react.
    p.preferences.setScratchpadHotKeyProblem(HotKeyProblem::taken);
    EXPECT_TRUE(hud.shown().empty());
    ASSERT_EQ(scratchpad.shown().size(), 1u);
    EXPECT_EQ(scratchpad.shown()[0].text, p.strings.shortcutProblem(HotKeyProblem::taken));
    EXPECT_TRUE(scratchpad.findChild<QLabel*>(QStringLiteral("redNote")));
    // The problem itself is still set. Clearing the chord is enough to empty the notes.
    p.preferences.setShortcut({0, 0}, Target::scratchpad);
    EXPECT_TRUE(scratchpad.shown().empty());
}

} // namespace

} // namespace shortcutRecorderWidgetTest
