// The scratchpad's controller, offscreen, over a fresh folder and an
// in-memory keychain: saving, loading, keys, clearing, the hot key, the
// hand-over, and scale and language changes.
#include "app/Scratchpad/ScratchpadController.h"

#include "app/Design/AppLanguage.h"
#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/HUD/FooterView.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Scratchpad/ScratchpadLayout.h"
#include "app/Scratchpad/ScratchpadModel.h"
#include "app/Scratchpad/ScratchpadPanel.h"
#include "app/Scratchpad/ScratchpadViews.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/HotKeyRegistry.h"
#include "app/Services/Keymap.h"
#include "core/Platform/SystemError.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/ManualHotKeyBackend.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/MemorySystemClipboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace pelk::scratchpadControllerWidgetTest {
namespace {

using test::ManualMainQueue;

// Builds a scratchpad controller over a temporary folder, an in-memory keychain and hand-driven
// doubles, so that its saves, keys, hot key and window can be checked offscreen. A test first
// arranges the file, keychain, backend or preferences, then calls make(), which loads the page and
// registers the hot key, and after that types into the editor or changes a preference. Delays and
// posted work wait on the queue until the test advances it. Results are read from the controller's
// model and views, from the page on disk, from the log lines and from what the doubles recorded.
struct Fixture {
    // Declared first and so destroyed last: the folder outlasts whatever still refers to a file in
    // it.
    test::TempDir dir;
    test::MemoryKeychain keychain;
    test::MemoryDefaults defaults;
    // Has to stay above preferences, which is built from it. In the same way registry needs
    // backend and queue, clipboard needs systemClipboard and queue, and file needs keychain and
    // dir.
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    // The texts the settings switch and the scratchpad shows.
    Strings strings{AppLanguage::english};
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    ManualMainQueue queue;
    test::ManualHotKeyBackend backend;
    HotKeyRegistry registry{backend, queue};
    test::MemorySystemClipboard systemClipboard;
    ClipboardService clipboard{systemClipboard, queue};
    // Every line the controller logs, oldest first, so back() is the latest.
    std::vector<std::string> logs;
    test::ManualWindowFocus focus;
    test::FixedAppearance appearance;
    // Tests that need a failing key store or a fixed clock replace storeKey or now on this before
    // make() passes it to the controller.
    ScratchpadFile file = ScratchpadFile::live(keychain, dir / "pelk", "vault-root-key");
    // Declared last so that it is destroyed first, while the preferences, registry, clipboard and
    // queue it was given still exist.
    std::unique_ptr<ScratchpadController> controller;

    Fixture() { preferences.setLanguage(AppLanguage::english); }

    // `keys`: the layouts the controller reads command letters from.
    ScratchpadController& make(const KeyboardLayouts* keys = nullptr)
    {
        // The log callback captures this fixture by pointer, so the fixture must stay where it is
        // for as long as the controller lives.
        ScratchpadController::Environment env{queue,
                                              strings,
                                              registry,
                                              clipboard,
                                              keys ? *keys : *layouts,
                                              focus,
                                              appearance,
                                              [this](std::string_view line) { logs.emplace_back(line); }};
        // Loading happens in here, so whatever should affect it, such as a stored page or a locked
        // keychain, must be in place beforehand. Another call would replace the controller and its
        // window.
        controller = std::make_unique<ScratchpadController>(file, preferences, env);
        return *controller;
    }
    FloatingEditor& editor() { return controller->editor(); }
    QString text() { return editor().toPlainText(); }
    // Types through real key events, so undo, dirtiness and read-only apply as they do for a user.
    // Line breaks are sent as the Return key: "a\nb" becomes a, Return, b.
    void type(const QString& typed)
    {
        const QStringList lines = typed.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&editor(), Qt::Key_Return);
            QTest::keyClicks(&editor(), lines.at(i));
        }
    }
    // Sends a press without any text straight to the editor, whatever has focus. `repeat` marks it
    // as coming from a key held down.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), repeat);
        QApplication::sendEvent(&editor(), &press);
    }
    // Reads the page back through the file's own load(), and gives nullopt for every other
    // outcome, so a comparison with a page fails rather than crashes.
    std::optional<ScratchpadFile::Page> onDisk()
    {
        auto loaded = file.load();
        if (auto* page = std::get_if<ScratchpadFile::Page>(&loaded))
            return *page;
        return std::nullopt;
    }
    // No message and an empty message look alike here, so tests for the absence of one ask the
    // model for nullopt instead.
    QString message() { return controller->model().message().value_or(QString()); }
    // Matches the beginning only, since the error's details follow it.
    bool logged(std::string_view beginning)
    {
        return std::any_of(logs.begin(), logs.end(),
                           [&](const std::string& line) { return line.starts_with(beginning); });
    }
};

TEST(ScratchpadControllerWidgetTest, SavesHalfASecondAfterTheLastChange)
{
    Fixture f;
    f.make();
    f.type(QStringLiteral("abc"));
    EXPECT_TRUE(f.controller->isDirty());
    f.queue.advance(0.4);
    // Typing at 0.4 seconds restarts the wait. At 0.8 only 0.4 have passed since the last change
    // and the page is still dirty; the further 0.1 completes the half second.
    f.type(QStringLiteral("d"));
    f.queue.advance(0.4);
    EXPECT_TRUE(f.controller->isDirty());
    EXPECT_FALSE(f.controller->isSaving());
    f.queue.advance(0.1);
    EXPECT_FALSE(f.controller->isDirty());
    // The page is already clean here, and saveNow() must still answer true: having nothing left to
    // write counts as success.
    ASSERT_TRUE(f.controller->saveNow());
    // The 4 is the caret, which stands behind the four typed letters.
    EXPECT_EQ(f.onDisk(), (ScratchpadFile::Page{QStringLiteral("abcd"), 4}));

    // A caret move alone is saved too, with the same text.
    QTextCursor cursor = f.editor().textCursor();
    cursor.setPosition(1);
    f.editor().setTextCursor(cursor);
    f.queue.advance(0.5);
    ASSERT_TRUE(f.controller->saveNow());
    EXPECT_EQ(f.onDisk(), (ScratchpadFile::Page{QStringLiteral("abcd"), 1}));
}

TEST(ScratchpadControllerWidgetTest, LoadingRestoresAClampedCaretWithoutSaving)
{
    struct Case {
        std::int64_t stored;
        int caret;
    };
    // "hello" has five characters, so carets are held between 0 and 5. The largest 64-bit value
    // checks that clamping comes before narrowing: cut down to a 32-bit int first it would be -1
    // and end up at 0 instead of 5.
    const Case cases[] = {{-5, 0}, {2, 2}, {99, 5}, {std::numeric_limits<std::int64_t>::max(), 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Fixture f;
        ASSERT_OK(f.file.save({QStringLiteral("hello"), c.stored}));
        // The file's bytes are compared, rather than its page, to show that neither the passing of
        // time nor saveNow() rewrites a page that was just loaded.
        const Bytes before = test::readBytes(f.file.url);
        f.make();
        EXPECT_EQ(f.text(), QStringLiteral("hello"));
        EXPECT_EQ(f.editor().textCursor().position(), c.caret);
        // If loading counted as an edit, an undo straight after opening would empty the page.
        EXPECT_FALSE(f.editor().document()->isUndoAvailable());
        EXPECT_FALSE(f.controller->isDirty());
        f.queue.advance(2);
        EXPECT_TRUE(f.controller->saveNow());
        EXPECT_EQ(test::readBytes(f.file.url), before);
    }
}

TEST(ScratchpadControllerWidgetTest, AFailedSaveKeepsTheTextDirtyAndSaysSo)
{
    Fixture f;
    // A fresh fixture has no key stored, so the first save has to store one, and this makes that
    // step fail.
    f.file.storeKey = [](const SecretBytes&) -> Status { return FileError(FileError::Code::fileWriteUnknown); };
    f.make();
    f.type(QStringLiteral("kept"));
    EXPECT_FALSE(f.controller->saveNow());
    // Staying dirty is what keeps the typed text due for another save. The message passes after a
    // while, as the last lines check, but the text stays in the editor.
    EXPECT_TRUE(f.controller->isDirty());
    EXPECT_EQ(f.message(), f.strings.say("scratchpadCouldNotSave"));
    EXPECT_TRUE(f.logged("scratchpad not saved: "));
    EXPECT_EQ(f.text(), QStringLiteral("kept"));
    f.queue.advance(4);
    EXPECT_EQ(f.controller->model().message(), std::nullopt);
}

TEST(ScratchpadControllerWidgetTest, AnUnavailableFileIsReadOnlyUntilItCanBeReached)
{
    Fixture f;
    // Written by an earlier run: the fixture's file holds no key yet.
    ASSERT_OK(ScratchpadFile::live(f.keychain, f.dir / "pelk", "vault-root-key").save({QStringLiteral("safe"), 2}));
    const Bytes before = test::readBytes(f.file.url);
    // Locked before make(), so that the load fails on the key while a good file is lying on disk.
    // From here until the keychain opens, nothing may overwrite that file.
    f.keychain.setLocked(true);
    f.make();
    EXPECT_TRUE(f.logged("scratchpad unavailable: "));
    EXPECT_FALSE(f.controller->model().writable());
    EXPECT_TRUE(f.editor().isReadOnly());
    f.type(QStringLiteral("x"));
    EXPECT_EQ(f.text(), QString());
    const ScratchpadLayout::Note* note = f.controller->rootView().note();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text, f.strings.say("scratchpadUnavailable"));
    // Larger than the note on an empty page, which LooksInLightAndDark expects at 12.
    EXPECT_DOUBLE_EQ(note->fontSize, 14);

    f.key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(f.message(), f.strings.say("scratchpadNothing"));
    f.key(Qt::Key_S, Qt::ControlModifier);
    // An empty ledger shows that Ctrl+S handed nothing over while the page couldn't be read.
    EXPECT_TRUE(f.controller->ledger().order().empty());
    // Lets the message from the earlier keys run out, so that the check after the clear key can
    // tell that this key brought up none of its own.
    f.queue.advance(2);
    f.key(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.controller->model().message(), std::nullopt);
    // Answers true because the page isn't dirty, and the byte comparison then shows that the
    // stored page was left alone.
    EXPECT_TRUE(f.controller->saveNow());
    EXPECT_EQ(test::readBytes(f.file.url), before);

    f.keychain.setLocked(false);
    // Showing the panel tries the load again, and this time the page becomes writable without a
    // new controller.
    f.controller->show();
    EXPECT_TRUE(f.controller->model().writable());
    EXPECT_EQ(f.text(), QStringLiteral("safe"));
    f.type(QStringLiteral("!"));
    EXPECT_TRUE(f.controller->saveNow());
    // The stored caret 2 was restored on this second load, so the mark lands between "sa" and "fe"
    // and leaves the caret at 3.
    EXPECT_EQ(f.onDisk(), (ScratchpadFile::Page{QStringLiteral("sa!fe"), 3}));
}

TEST(ScratchpadControllerWidgetTest, ASetAsideFileIsAnnouncedWhenShown)
{
    Fixture f;
    // Fixes the clock, because the name of the set-aside file carries the time: 2 January 2026,
    // 03:04:05 becomes "2026-01-02 030405".
    f.file.now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); };
    test::writeFile(f.file.url, "not a sealed page, but long enough");
    f.make();
    // Unlike a locked keychain, unreadable content doesn't block the page: the file is moved out
    // of the way and writing can begin.
    EXPECT_TRUE(f.controller->model().writable());
    // The notice is held back until the panel is shown. Its time would otherwise run out with
    // nobody there to read it.
    EXPECT_EQ(f.controller->model().message(), std::nullopt);
    f.controller->show();
    EXPECT_TRUE(f.message().contains(QStringLiteral("pelk scratchpad unreadable 2026-01-02 030405")));
    // Still there at 9.9 seconds and gone at 10.1, so the notice stays for about ten, longer than
    // the passing messages in the other tests.
    f.queue.advance(9.9);
    EXPECT_TRUE(f.controller->model().message().has_value());
    f.queue.advance(0.2);
    EXPECT_EQ(f.controller->model().message(), std::nullopt);
    f.controller->hide(false);
}

// The first press arms and a second one clears, if it comes within about three seconds, isn't a
// key repeat, and no typing lies between them.
TEST(ScratchpadControllerWidgetTest, ClearingTakesTwoPressesAndOneUndo)
{
    Fixture f;
    f.make();
    const auto clearKey = [&](bool repeat = false) {
        f.key(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, repeat);
    };

    clearKey();
    EXPECT_EQ(f.controller->model().message(), std::nullopt) << "nothing to clear";

    f.type(QStringLiteral("some text"));
    clearKey();
    EXPECT_EQ(f.message(), f.strings.say("scratchpadClearArmed"));
    EXPECT_EQ(f.text(), QStringLiteral("some text"));
    // A held key repeats: never a clear.
    clearKey(true);
    EXPECT_EQ(f.text(), QStringLiteral("some text"));
    // Typing between disarms.
    f.type(QStringLiteral("!"));
    // Had the typing not disarmed it, this press would have cleared the page. Instead it counts as
    // a first press again.
    clearKey();
    EXPECT_EQ(f.text(), QStringLiteral("some text!"));
    EXPECT_EQ(f.message(), f.strings.say("scratchpadClearArmed"));
    // Too late: arms again.
    f.queue.advance(3.01);
    clearKey();
    EXPECT_EQ(f.text(), QStringLiteral("some text!"));
    f.queue.advance(2.9);
    clearKey();
    EXPECT_EQ(f.text(), QString());
    EXPECT_EQ(f.message(), f.strings.say("scratchpadCleared"));
    // A single undo must bring back the whole text, so the clear has to be one edit in the
    // editor's own history.
    f.editor().undo();
    EXPECT_EQ(f.text(), QStringLiteral("some text!"));
}

TEST(ScratchpadControllerWidgetTest, KeysAndFooterClicks)
{
    Fixture f;
    f.make();
    f.controller->show();
    std::vector<KeymapSection> opened;
    f.controller->setOnOpenKeymap([&](KeymapSection section) { opened.push_back(section); });
    f.type(QStringLiteral("copy me"));
    f.key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(f.systemClipboard.text(), QStringLiteral("copy me"));
    EXPECT_EQ(f.message(), f.strings.say("copied"));

    f.key(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(opened, std::vector<KeymapSection>{KeymapSection::scratchpad});

    EXPECT_FALSE(f.preferences.scratchpadPinned());
    // The pin lives in the preferences as well as on the panel, so both are checked.
    f.key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(f.preferences.scratchpadPinned());
    EXPECT_TRUE(f.controller->panel().isFloating());
    EXPECT_EQ(f.message(), f.strings.say("scratchpadPinned"));
    // perform() takes a chord as the footer spells it, and has to do the same as pressing that key
    // in the editor.
    f.controller->perform(*ShortcutChord::parse(u"Ctrl+Shift+T"));
    EXPECT_FALSE(f.controller->panel().isFloating());
    EXPECT_EQ(f.message(), f.strings.say("scratchpadUnpinned"));

    // Escape and Ctrl+W hide and save.
    f.type(QStringLiteral("."));
    // No time is advanced after the full stop is typed, so it can be on disk only because hiding
    // saves at once instead of waiting for the half second.
    f.key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(f.controller->panel().isVisible());
    EXPECT_EQ(f.onDisk()->text, QStringLiteral("copy me."));
    f.controller->show();
    f.key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(f.controller->panel().isVisible());
    f.controller->show();
    f.controller->perform(*ShortcutChord::parse(u"esc"));
    EXPECT_FALSE(f.controller->panel().isVisible());
    // An Escape with a modifier is not the Escape key's command.
    f.controller->show();
    f.key(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(f.controller->panel().isVisible());
    f.controller->hide(false);
}

TEST(ScratchpadControllerWidgetTest, FindsIncrementallyAndEscapeClosesTheFindBarFirst)
{
    Fixture f;
    f.make();
    f.controller->show();
    f.type(QStringLiteral("alpha beta alpha gamma"));
    QTextCursor cursor = f.editor().textCursor();
    // Searching starts from the caret, so it is put at the beginning to make the first "alpha" the
    // first match.
    cursor.setPosition(0);
    f.editor().setTextCursor(cursor);
    f.key(Qt::Key_F, Qt::ControlModifier);
    auto* bar = f.controller->rootView().findChild<FindBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->isHidden());
    QTest::keyClicks(&bar->field(), QStringLiteral("alp"));
    EXPECT_EQ(f.editor().textCursor().selectionStart(), 0);
    // Typing on must extend the match at 0, not step to the next one. If each letter searched from
    // the end of the current match, "alpha" would be found at 11 here.
    QTest::keyClicks(&bar->field(), QStringLiteral("ha"));
    EXPECT_EQ(f.editor().textCursor().selectedText(), QStringLiteral("alpha"));
    QTest::keyClick(&bar->field(), Qt::Key_Return);
    // The second "alpha" starts at 11, after "alpha beta ". One more Return finds nothing further
    // on and goes round to 0.
    EXPECT_EQ(f.editor().textCursor().selectionStart(), 11);
    QTest::keyClick(&bar->field(), Qt::Key_Return);
    EXPECT_EQ(f.editor().textCursor().selectionStart(), 0) << "wraps round";
    // The field now holds "alphazzz", which the text doesn't contain.
    QTest::keyClicks(&bar->field(), QStringLiteral("zzz"));
    EXPECT_FALSE(bar->found());

    // Escape in the find bar closes the bar, not the window.
    QApplication::setActiveWindow(&f.controller->panel());
    bar->field().setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &bar->field());
    QTest::keyClick(&bar->field(), Qt::Key_Escape);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(f.controller->panel().isVisible());
    // Closing the bar hands focus back to the editor. Without that, the next Escape typed by a
    // user wouldn't reach it.
    EXPECT_EQ(QApplication::focusWidget(), &f.editor());
    // Then Escape in the editor hides the window.
    f.key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(f.controller->panel().isVisible());
}

TEST(ScratchpadControllerWidgetTest, CtrlLettersWorkUnderACyrillicLayout)
{
    Fixture f;
    // Russian in front, with a Latin group to fall back on.
    KeymapNames names;
    names.layout = QStringLiteral("ru,us");
    // The 0 puts the first group, the Russian one, in front.
    const std::unique_ptr<KeyboardLayouts> russian = KeyboardLayouts::compiled(names, 0);
    f.make(russian.get());
    f.controller->show();
    f.type(QStringLiteral("text"));
    // The keys of C and T (stored 8 and 17) type "с" and "е" on the Russian group.
    KeyPress copy{8, QString(), QStringLiteral("с"), 0x800 | 0x100, false};
    // The press carries a Cyrillic letter, so matching on the typed character would find no
    // command. The controller has to look the key up in the layouts it was given.
    EXPECT_TRUE(f.controller->handleKeyEquivalent(copy));
    EXPECT_EQ(f.systemClipboard.text(), QStringLiteral("text"));
    KeyPress pin{17, QString(), QStringLiteral("е"), 0x200 | 0x100, false};
    EXPECT_TRUE(f.controller->handleKeyEquivalent(pin));
    EXPECT_TRUE(f.controller->panel().isFloating());
    f.controller->hide(false);
}

TEST(ScratchpadControllerWidgetTest, TheHotKeyFollowsBothChords)
{
    Fixture f;
    f.make();
    // The scratchpad's chord by default. make() registers it at once, so it is already there
    // before the queue has run.
    const Shortcut scratchpad{49, 0xA00};
    EXPECT_EQ(f.preferences.scratchpadHotKeyProblem(), std::nullopt);
    ASSERT_EQ(f.backend.registered().size(), 1u);
    EXPECT_EQ(f.backend.registered().begin()->second, scratchpad);

    // The same chord as the panel's: nothing registered.
    f.preferences.setScratchpadHotKeyModifiers(0x800);
    f.queue.runUntilIdle();
    EXPECT_EQ(f.preferences.scratchpadHotKeyProblem(), HotKeyProblem::sameAsPanel);
    EXPECT_TRUE(f.backend.registered().empty());
    EXPECT_TRUE(f.logged("could not register "));
    EXPECT_TRUE(f.logs.back().ends_with(" for the scratchpad: sameAsPanel"));

    // Moving the panel's chord frees it.
    f.preferences.setHotKeyModifiers(0x100);
    f.queue.runUntilIdle();
    EXPECT_EQ(f.preferences.scratchpadHotKeyProblem(), std::nullopt);
    EXPECT_EQ(f.backend.registered().size(), 1u);

    // While a shortcut is recorded, none; afterwards the current chord again.
    f.preferences.setIsRecordingShortcut(true);
    EXPECT_TRUE(f.backend.registered().empty());
    f.preferences.setIsRecordingShortcut(false);
    EXPECT_TRUE(f.backend.registered().empty());
    f.queue.runUntilIdle();
    EXPECT_EQ(f.backend.registered().size(), 1u);

    // No modifiers: no hot key and no problem.
    f.preferences.setScratchpadHotKeyModifiers(0);
    f.queue.runUntilIdle();
    EXPECT_TRUE(f.backend.registered().empty());
    EXPECT_EQ(f.preferences.scratchpadHotKeyProblem(), std::nullopt);

    // Held elsewhere.
    f.backend.holdElsewhere(Shortcut{49, 0xA00});
    f.preferences.setScratchpadHotKeyModifiers(0xA00);
    f.queue.runUntilIdle();
    EXPECT_EQ(f.preferences.scratchpadHotKeyProblem(), HotKeyProblem::taken);
    EXPECT_TRUE(f.logs.back().ends_with(" for the scratchpad: taken"));
}

TEST(ScratchpadControllerWidgetTest, TheHotKeyTogglesThePanel)
{
    Fixture f;
    f.make();
    // press() must answer true, which proves that the chord is registered. The panel appears only
    // when the queue delivers the press.
    ASSERT_TRUE(f.backend.press(Shortcut{49, 0xA00}));
    f.queue.runUntilIdle();
    EXPECT_TRUE(f.controller->panel().isVisible());
    f.controller->hide(false);
}

TEST(ScratchpadControllerWidgetTest, ADesktopsActivationShowsThePanelOnceItBoundTheChord)
{
    Fixture f;
    // Must come before make(), because the controller registers its hot key while it is being
    // built.
    f.backend.answerNext(HotKeyBackend::Status::pending);
    f.make();
    ASSERT_EQ(f.backend.calls().size(), 1u);
    EXPECT_EQ(f.backend.calls()[0].name, QStringLiteral("scratchpad"));
    const std::uint32_t id = f.backend.calls()[0].identifier;
    // The desktop answers later and names the trigger it really bound. From then on the
    // preferences show that text as the chord.
    f.backend.answerLater(id, {HotKeyBackend::Status::ok, QStringLiteral("Alt+Shift+Space")});
    f.queue.runUntilIdle();
    EXPECT_FALSE(f.preferences.scratchpadHotKeyProblem());
    EXPECT_EQ(f.preferences.hotKeyTrigger(ShortcutPolicy::Target::scratchpad), QStringLiteral("Alt+Shift+Space"));
    EXPECT_EQ(f.preferences.shortcutText(ShortcutPolicy::Target::scratchpad).chord, QStringLiteral("Alt+Shift+Space"));

    // Activations arrive by the identifier of the registration, together with a token, and lead to
    // the same shown panel as a pressed chord.
    f.backend.deliver(id, QStringLiteral("token-1"));
    f.queue.runUntilIdle();
    EXPECT_TRUE(f.controller->panel().isVisible());
    f.controller->hide(false);

    // Refused later: the trigger goes, and the scratchpad says so.
    f.backend.answerLater(id, {HotKeyBackend::Status::refused, std::nullopt});
    f.queue.runUntilIdle();
    EXPECT_EQ(f.preferences.scratchpadHotKeyProblem(), HotKeyProblem::refused);
    EXPECT_EQ(f.preferences.hotKeyTrigger(ShortcutPolicy::Target::scratchpad), std::nullopt);
    EXPECT_TRUE(f.logs.back().ends_with(" for the scratchpad: refused"));
}

// Whether the hot key hides the shown panel or brings it to the front goes by
// the server's keyboard focus, which Qt's view of the active window can
// contradict either way on X.
TEST(ScratchpadControllerWidgetTest, TheHotKeyHidesThePanelOnlyWhenItHoldsTheKeyboard)
{
    enum class Holder { panel, otherApplication, unknown };
    struct Case {
        const char* name;
        // Who holds the keyboard as the server says when the key is pressed.
        Holder holder;
        // Whether Qt takes the panel for its active window then.
        bool qtActive;
        bool hides;
    };
    // In the first two cases the server and Qt disagree and the server decides. The last two leave
    // the server's answer open, and Qt's view is used instead.
    const Case cases[] = {
        {"the panel holds it though Qt says another window is active", Holder::panel, false, true},
        {"another application holds it though Qt says the panel is active", Holder::otherApplication, true, false},
        {"no focus known, Qt says the panel is active", Holder::unknown, true, true},
        {"no focus known, Qt says another window is active", Holder::unknown, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.make();
        // A second window in the same process, there to be Qt's active window in the cases where
        // the panel isn't.
        QWidget other;
        other.setGeometry(0, 0, 100, 100);
        ASSERT_TRUE(f.backend.press(Shortcut{49, 0xA00}));
        f.queue.runUntilIdle();
        ScratchpadPanel& panel = f.controller->panel();
        ASSERT_TRUE(panel.isVisible());
        const std::uint64_t panelWindow = panel.windowHandle()->winId();
        // Showing the panel has also given it the keyboard in the focus double, so the cases below
        // change a known state.
        ASSERT_EQ(f.focus.inputFocus(), panelWindow);

        QWidget& qtActive = c.qtActive ? static_cast<QWidget&>(panel) : other;
        if (!c.qtActive)
            other.show();
        qtActive.activateWindow();
        // Set directly as well as requested, so Qt's view doesn't hang on a window manager. The
        // assertion after it confirms the case really is set up as its name says.
        QApplication::setActiveWindow(&qtActive);
        QCoreApplication::processEvents();
        ASSERT_EQ(panel.isActiveWindow(), c.qtActive);
        // Zero stands for no known focus, and 0x500 for a window that isn't the panel's.
        f.focus.focus = c.holder == Holder::panel ? panelWindow : c.holder == Holder::otherApplication ? 0x500 : 0;
        // Counted before the second press, so that exactly one further activation can be told from
        // the one that first showed the panel.
        const std::size_t activations = f.focus.activated.size();

        ASSERT_TRUE(f.backend.press(Shortcut{49, 0xA00}));
        f.queue.runUntilIdle();
        EXPECT_EQ(panel.isVisible(), !c.hides);
        if (!c.hides) {
            // Brought to the front again.
            ASSERT_EQ(f.focus.activated.size(), activations + 1);
            EXPECT_EQ(f.focus.activated.back(), panelWindow);
        }
        f.controller->hide(false);
    }
}

// Hidden by the user, the panel gives the keyboard back to the other
// program's window it was opened over, also while another window of pelk's
// (the settings) is open; hidden by pelk itself, it asks for nothing.
TEST(ScratchpadControllerWidgetTest, HidingGivesTheKeyboardBackWhateverElseOfOursIsOpen)
{
    const std::uint64_t terminal = 0x500;
    for (const bool settingsOpen : {false, true}) {
        SCOPED_TRACE(settingsOpen ? "settings open" : "nothing else open");
        Fixture f;
        f.focus.clientList = {test::ManualWindowFocus::client(terminal, 4242)};
        // The terminal is active before the panel opens, which makes it the window to go back to.
        f.focus.active = terminal;
        f.make();
        QWidget settings;
        settings.setGeometry(0, 0, 100, 100);
        if (settingsOpen)
            settings.show();
        for (const bool byUser : {true, false}) {
            ASSERT_TRUE(f.backend.press(Shortcut{49, 0xA00}));
            f.queue.runUntilIdle();
            ASSERT_TRUE(f.controller->panel().isVisible());
            // Showing the panel recorded activations of its own. They are dropped so that the list
            // holds just what hiding asks for.
            f.focus.activated.clear();
            f.controller->hide(byUser);
            EXPECT_FALSE(f.controller->panel().isVisible());
            EXPECT_EQ(f.focus.activated, byUser ? std::vector<std::uint64_t>{terminal} : std::vector<std::uint64_t>{});
            // Makes the terminal active again, so the second round also opens the panel over it
            // and differs in nothing but byUser.
            f.focus.active = terminal;
        }
    }
}

TEST(ScratchpadControllerWidgetTest, ScaleGrowsFromTheTopLeftAndLanguageRetitles)
{
    Fixture f;
    f.make();
    ScratchpadPanel& panel = f.controller->panel();
    panel.setGeometry(100, 120, 500, 400);
    f.preferences.setUiScale(1.3);
    f.queue.runUntilIdle();
    // 500 × 1.3 = 650 and 400 × 1.3 = 520, with the corner left at 100, 120. Going back to 1.0
    // below must give the exact old size, so rounding must not add up over changes.
    EXPECT_EQ(panel.geometry(), QRect(100, 120, 650, 520));
    EXPECT_DOUBLE_EQ(f.controller->model().scale(), 1.3);
    // A lower bound, as the footer's short hint may need more than 320 × 1.3 = 416. The small
    // margin is for floating-point error.
    EXPECT_GE(panel.least().width(), 320 * 1.3 - 1e-9);
    EXPECT_DOUBLE_EQ(panel.least().height(), 160 * 1.3);
    f.preferences.setUiScale(1.0);
    f.queue.runUntilIdle();
    EXPECT_EQ(panel.geometry(), QRect(100, 120, 500, 400));

    // Shrunk to the smallest size first, so a translated hint that needs more room has to widen
    // the window rather than be cut off.
    panel.resize(panel.least().toSize());
    f.preferences.setLanguage(AppLanguage::japanese);
    f.queue.runUntilIdle();
    EXPECT_EQ(panel.windowTitle(), f.strings.say("scratchpadWindowTitle"));
    EXPECT_NE(panel.windowTitle(), QStringLiteral("SCRATCHPAD"));
    EXPECT_GE(panel.width(), ScratchpadController::footerWidth(f.strings.say("scratchpadFooterShort"), 1));
}

TEST(ScratchpadControllerWidgetTest, LandedTextLeavesInOneUndoStep)
{
    Fixture f;
    f.make();
    std::vector<std::pair<QString, Uuid>> handed;
    // The receiver gets the text, an id for this hand-over and a callback for refusals, which this
    // test leaves aside. The id is what landed() takes later.
    f.controller->setKeepInCard([&](const QString& text, const Uuid& id, auto) { handed.emplace_back(text, id); });
    // On an empty page the key only says that there is nothing to hand over, and the receiver
    // isn't called.
    f.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.message(), f.strings.say("scratchpadNothing"));
    EXPECT_TRUE(handed.empty());

    f.type(QStringLiteral("line one\nline two"));
    f.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, QStringLiteral("line one\nline two"));
    EXPECT_FALSE(f.controller->isDirty()) << "saved before handing over";

    // The text stays in the editor until the receiver reports that it has landed, so a hand-over
    // that fails loses nothing. The removal is one edit, which a single undo takes back.
    f.controller->landed({handed[0].second});
    EXPECT_EQ(f.text(), QString());
    EXPECT_TRUE(f.controller->model().isEmpty());
    f.editor().undo();
    EXPECT_EQ(f.text(), QStringLiteral("line one\nline two"));
}

TEST(ScratchpadControllerWidgetTest, ARefusedUnlockTakesTheKeyboardBackOnce)
{
    Fixture f;
    f.make();
    std::vector<ScratchpadController::Regain> regains;
    // Keeps each regain callback, so the test can play the receiver whose unlock was refused, and
    // can do so late or twice.
    f.controller->setKeepInCard([&](const QString&, const Uuid&, ScratchpadController::Regain regain) {
        regains.push_back(std::move(regain));
    });
    f.controller->show();
    QCoreApplication::processEvents();
    const auto panelActivations = [&] {
        const std::uint64_t panel = f.controller->panel().windowHandle()->winId();
        return std::count(f.focus.activated.begin(), f.focus.activated.end(), panel);
    };
    f.type(QStringLiteral("to a card"));
    f.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(regains.size(), 1u);
    // The baseline: showing the panel already activated it, so the checks below count from here.
    const auto shown = panelActivations();

    regains[0]();
    // The keyboard isn't taken back at once: nothing has happened after 0.9 seconds, and one
    // activation has come by 1.1.
    f.queue.advance(0.9);
    EXPECT_EQ(panelActivations(), shown);
    f.queue.advance(0.2);
    EXPECT_EQ(panelActivations(), shown + 1);
    EXPECT_EQ(f.controller->regainID(), std::nullopt);
    // Spent: calling it again does nothing.
    regains[0]();
    f.queue.advance(2);
    EXPECT_EQ(panelActivations(), shown + 1);

    // A newer hand-over makes the older refusal harmless; hiding cancels.
    f.key(Qt::Key_S, Qt::ControlModifier);
    // Two hand-overs in a row give regains[1] and regains[2]. The second replaces the first, so
    // calling the older callback must not move the keyboard.
    f.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(regains.size(), 3u);
    regains[1]();
    f.queue.advance(2);
    EXPECT_EQ(panelActivations(), shown + 1);
    regains[2]();
    // Hidden while the regain is still waiting. Without the cancel, the delayed activation would
    // bring up a panel that was just put away.
    f.controller->hide(false);
    f.queue.advance(2);
    EXPECT_EQ(panelActivations(), shown + 1);
}

TEST(ScratchpadControllerWidgetTest, PuttingInScratchLandsOrForgets)
{
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        Fixture f;
        f.make();
        // Answers from within the call, so the controller must already have noted the hand-over
        // when it calls out. Either answer ends it, which leaves the ledger empty.
        f.controller->setPutInScratch([&](const QString&, auto, std::function<void(bool)> done) { done(stored); });
        f.type(QStringLiteral("  keep my spaces  "));
        f.key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        // The text leaves only when it was stored. After a failure it stays as typed, outer spaces
        // included.
        EXPECT_EQ(f.text(), stored ? QString() : QStringLiteral("  keep my spaces  "));
        EXPECT_EQ(f.message(), f.strings.say(stored ? "scratchpadPutInScratch" : "couldNotPutInScratch"));
        EXPECT_TRUE(f.controller->ledger().order().empty());
    }
}

TEST(ScratchpadControllerWidgetTest, EditsMoveAndForgetHandedOverText)
{
    Fixture f;
    f.make();
    std::vector<Uuid> ids;
    f.controller->setKeepInCard([&](const QString&, const Uuid& id, auto) { ids.push_back(id); });
    f.type(QStringLiteral("alpha beta"));
    QTextCursor cursor = f.editor().textCursor();
    cursor.setPosition(6);
    // Selects "beta", characters 6 to 10, so just that piece is handed over.
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    f.editor().setTextCursor(cursor);
    f.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ids.size(), 1u);
    // Typing before the piece moves it.
    cursor.setPosition(0);
    f.editor().setTextCursor(cursor);
    // Three characters in front shift the handed-over piece from 6–10 to 9–13. With the old
    // positions, landing would have cut "ha b" out of ">> alpha beta".
    f.type(QStringLiteral(">> "));
    f.controller->landed(ids);
    EXPECT_EQ(f.text(), QStringLiteral(">> alpha "));

    // Typing inside a piece keeps it.
    cursor.setPosition(3);
    // Now "alpha" at 3 to 8 is handed over, and position 5 lies between "al" and "pha".
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    f.editor().setTextCursor(cursor);
    f.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ids.size(), 2u);
    cursor.setPosition(5);
    f.editor().setTextCursor(cursor);
    f.type(QStringLiteral("X"));
    // The piece changed after it was handed over, so what landed is no longer what the page holds.
    // Removing it would lose the new letter, and the text stays.
    f.controller->landed({ids[1]});
    EXPECT_EQ(f.text(), QStringLiteral(">> alXpha "));
}

TEST(ScratchpadControllerWidgetTest, FooterStepsDropTrailingClausesThenFallBack)
{
    struct Case {
        const char* full;
        const char* shortHint;
        QStringList steps;
    };
    // Clauses are dropped from the end while more remain than the short hint has, and the short
    // hint comes last. Six clauses against three give steps of 6, 5 and 4, then the short one. Two
    // against two leave the short hint alone.
    const Case cases[] = {
        {"a · b · c · d · e · f",
         "x · y · z",
         {"a · b · c · d · e · f", "a · b · c · d · e", "a · b · c · d", "x · y · z"}},
        {"a · b", "x", {"a · b", "x"}},
        {"a · b", "x · y", {"x · y"}},
        {"a", "x · y · z", {"x · y · z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(ScratchpadLayout::footerSteps(QString::fromUtf8(c.full), QString::fromUtf8(c.shortHint)), c.steps);
    }
    const Strings strings{AppLanguage::english};
    const QStringList steps =
        ScratchpadLayout::footerSteps(strings.say("scratchpadFooter"), strings.say("scratchpadFooterShort"));
    const QString esc = QStringLiteral("esc");
    const double widest = ScratchpadLayout::footerIdealWidth(steps.first(), esc, 1);
    // A step fits at exactly its ideal width, and one pixel less moves on to the next. When
    // nothing fits, as at 10, the last step is still returned, so the footer has a hint at every
    // width.
    EXPECT_EQ(ScratchpadLayout::fittingStep(steps, esc, widest, 1), steps.first());
    EXPECT_EQ(ScratchpadLayout::fittingStep(steps, esc, widest - 1, 1), steps.at(1));
    EXPECT_EQ(ScratchpadLayout::fittingStep(steps, esc, 10, 1), steps.last());
    // Rounded up, because a whole-pixel width rounded down would be a fraction too narrow for its
    // own text.
    EXPECT_EQ(ScratchpadController::footerWidth(steps.first(), 1), int(std::ceil(widest)));
}

TEST(ScratchpadControllerWidgetTest, TheFooterShowsAMessageWithTheShortHint)
{
    Fixture f;
    f.make();
    ScratchpadPanel& panel = f.controller->panel();
    // Wide enough for the full hint, so that the change to the short one can come only from the
    // message.
    panel.resize(900, 400);
    panel.show();
    QCoreApplication::processEvents();
    FooterView& footer = f.controller->rootView().footer();
    EXPECT_EQ(footer.content().leading, f.strings.say("scratchpadFooter"));
    f.controller->flash(QStringLiteral("Hello"), 1);
    EXPECT_EQ(footer.content().leading, f.strings.say("scratchpadFooterShort"));
    EXPECT_EQ(footer.content().message, QStringLiteral("Hello"));
    f.queue.advance(1);
    EXPECT_EQ(footer.content().leading, f.strings.say("scratchpadFooter"));
    EXPECT_EQ(footer.content().trailing, QStringLiteral("esc"));
    // The minimum keeps the short hint on one line.
    EXPECT_GE(panel.minimumWidth(), ScratchpadController::footerWidth(f.strings.say("scratchpadFooterShort"), 1));
    // Each side of the minimum is the larger of the request and the panel's own least size: 100 ×
    // 100 gives the least size, while 500 × 100 gives the width asked for and the least height.
    panel.setMinimumContentSize(QSizeF(100, 100));
    EXPECT_EQ(panel.minimumSize(), panel.least().toSize());
    panel.setMinimumContentSize(QSizeF(500, 100));
    EXPECT_EQ(panel.minimumSize(), QSize(500, int(panel.least().height())));
    panel.hide();
}

TEST(ScratchpadControllerWidgetTest, LooksInLightAndDark)
{
    for (AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        const bool dark = theme == AppTheme::dark;
        SCOPED_TRACE(dark);
        Fixture f;
        // Set before make(), so the controller is built in this theme rather than switched to it.
        f.preferences.setTheme(theme);
        f.make();
        const Palette& palette = dark ? Palette::dark() : Palette::light();
        ScratchpadPanel& panel = f.controller->panel();
        panel.resize(460, 360);
        panel.show();
        QCoreApplication::processEvents();
        EXPECT_GE(f.controller->rootView().band().height(), 28);
        const ScratchpadLayout::Note* note = f.controller->rootView().note();
        // On an empty writable page the note is the placeholder. Typing removes it, after which
        // note() gives null, so the pointer is fetched again instead of being kept.
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->colour, palette.pageNote);
        EXPECT_DOUBLE_EQ(note->fontSize, 12);
        test::saveScreenshot(test::grab(panel), QStringLiteral("Scratchpad-empty-%1").arg(dark ? "dark" : "light"));

        f.type(QStringLiteral("Gate code 4471\nBring the blue folder"));
        EXPECT_EQ(f.controller->rootView().note(), nullptr);
        EXPECT_EQ(f.editor().palette().color(QPalette::Text), toQColor(palette.value));
        // Puts a message in the footer for the second picture, so that the text page is captured
        // together with it.
        f.controller->flash(f.strings.say("copied"), 1);
        QCoreApplication::processEvents();
        test::saveScreenshot(test::grab(panel), QStringLiteral("Scratchpad-text-%1").arg(dark ? "dark" : "light"));
        panel.hide();
    }
}

TEST(ScratchpadControllerWidgetTest, UnavailableNoteUsesTheWarningColour)
{
    Fixture f;
    // Locked before make(), so the load fails and the note reports the unavailable page instead of
    // inviting the user to type.
    f.keychain.setLocked(true);
    f.make();
    ScratchpadPanel& panel = f.controller->panel();
    panel.resize(460, 360);
    const ScratchpadLayout::Note* note = f.controller->rootView().note();
    ASSERT_NE(note, nullptr);
    // No theme is set here, and the light palette is the one expected by default. The warning
    // colour sets this note apart from the empty page's pageNote.
    EXPECT_EQ(note->colour, Palette::light().warning);
    test::saveScreenshot(test::grab(panel), QStringLiteral("Scratchpad-unavailable-light"));
}

} // namespace
} // namespace pelk::scratchpadControllerWidgetTest
