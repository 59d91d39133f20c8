// The pop-out over a real store with cards and a lock double: what it
// refuses, how it follows the store, every way it closes, and its looks.
#include "app/Scratchpad/PopOutController.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/HUD/FooterView.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Scratchpad/PopOutModel.h"
#include "app/Scratchpad/PopOutViews.h"
#include "app/Scratchpad/ScratchpadPanel.h"
#include "app/Scratchpad/ScratchpadViews.h"
#include "app/Services/AppLock.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/Keymap.h"
#include "tests/app/Model/StoreFixture.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualWindowFocus.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/MemorySystemClipboard.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

namespace pelk::popOutControllerWidgetTest {
namespace {

using namespace pelk::test;

// Opens a pop-out on one field of a stored card and checks what its panel, editor and model show
// afterwards. Each test adds a card through the store, passes the card's and field's ids to
// show(), which answers nullopt on success or a Refusal, and then acts on the store, the lock, the
// preferences or the keyboard. Work put on mainQueue waits until a test runs or advances it, so
// delays are stepped through by hand. The controller is built over both the store and the lock, so
// it has to be made after them and dropped before them.
class PopOutControllerWidgetTest : public StoreFixture {
protected:
    // The session is marked unlocked before the AppLock is built over it, so the tests start with
    // an open lock. If open() fails, the fatal failure ends SetUp here and googletest skips the
    // test body.
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        preferences.setLanguage(AppLanguage::english);
        session.unlocked = true;
        lock = std::make_unique<AppLock>(session, preferences, strings, authenticator, mainQueue);
        popOut = std::make_unique<PopOutController>(
            store, *lock, session, preferences,
            PopOutController::Environment{mainQueue, strings, clipboard, *layouts, focus, appearance});
        // This is the window meant by the 0x400 that some tests pass to show() as its third
        // argument.
        ClientWindow other;
        other.id = 0x400;
        other.pid = 900;
        focus.clientList = {other};
    }
    // The two resets run before the base class tears the store down. Left to the member
    // destructors, the controller and the lock would still exist during StoreFixture::TearDown().
    void TearDown() override
    {
        popOut.reset();
        lock.reset();
        StoreFixture::TearDown();
    }

    // The fields go onto a copy, which is saved and then read back, because the card createCard()
    // returned was made before they existed. Tests take field ids from the card returned here.
    SharedCard addCard(const std::string& title, std::vector<StashField> fields)
    {
        const SharedCard made = store.createCard(title);
        StashCard edited = *made;
        edited.fields = std::move(fields);
        EXPECT_TRUE(store.save(edited));
        return store.card(made->id);
    }
    // Copies the stored card, changes the copy and saves it, so the pop-out learns of the change
    // from the store as it would from an edit made elsewhere. The id must name a card still in the
    // store, since the lookup is dereferenced. A failed save ends this helper but not the calling
    // test.
    void edit(const Uuid& cardID, const std::function<void(StashCard&)>& change)
    {
        StashCard card = *store.card(cardID);
        change(card);
        ASSERT_TRUE(store.save(card));
    }
    // The event goes straight to the editor, so the tests don't depend on which widget has focus
    // or which window is active.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&popOut->editor(), &press);
    }
    QString shownText() { return popOut->editor().toPlainText(); }

    // Members are built in the order declared and later ones take earlier ones: preferences needs
    // defaults and layouts, and clipboard needs systemClipboard. Keep that order when adding one.
    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    RecordingLockSession session;
    ScriptedAuthenticator authenticator;
    MemorySystemClipboard systemClipboard;
    ClipboardService clipboard{systemClipboard, mainQueue};
    ManualWindowFocus focus;
    FixedAppearance appearance;
    // Held by pointer so that SetUp() can build them after the store is open, and a test can
    // replace both after a lock.
    std::unique_ptr<AppLock> lock;
    std::unique_ptr<PopOutController> popOut;
};

StashField makeField(const std::string& name, const std::string& value, bool sensitive = false)
{
    StashField f;
    f.name = name;
    f.value = value;
    f.isSensitive = sensitive;
    return f;
}

// Refusals are tried twice: with nothing open, where the panel must stay hidden, and over an open
// field, which must stay as it was.
TEST_F(PopOutControllerWidgetTest, RefusalsChangeNothing)
{
    const SharedCard bank = addCard("Bank", {makeField("IBAN", "DE89 3704"), makeField("PIN", "1234", true)});
    const SharedCard other = addCard("Other", {makeField("Note", "x")});
    using Refusal = PopOutController::Refusal;
    EXPECT_EQ(popOut->show(bank->id, Uuid::random(), std::nullopt), Refusal::missing);
    // The field exists but belongs to the other card, so finding the field id somewhere in the
    // store is not enough.
    EXPECT_EQ(popOut->show(other->id, bank->fields[0].id, std::nullopt), Refusal::missing);
    EXPECT_EQ(popOut->show(bank->id, bank->fields[1].id, std::nullopt), Refusal::sensitive);
    EXPECT_FALSE(popOut->panel().isVisible());

    ASSERT_EQ(popOut->show(bank->id, bank->fields[0].id, 0x400), std::nullopt);
    EXPECT_EQ(popOut->show(bank->id, bank->fields[1].id, std::nullopt), Refusal::sensitive);
    EXPECT_EQ(shownText(), QStringLiteral("DE89 3704"));
    EXPECT_EQ(popOut->model().title(), QStringLiteral("Bank · IBAN"));
    EXPECT_TRUE(popOut->panel().isVisible());
}

// The title joins card and trimmed field name, and drops the field part when it would say nothing:
// a blank name, or one equal to the card's title. In both cases fieldName() is empty too. The
// value gets no such trimming, and its outer spaces, tab and line break must come through.
TEST_F(PopOutControllerWidgetTest, TitlesAndTheValueAsStored)
{
    struct Case {
        std::string name;
        QString title;
        QString fieldName;
    };
    const Case cases[] = {
        {"  Login  ", QStringLiteral("Mail · Login"), QStringLiteral("Login")},
        {"   ", QStringLiteral("Mail"), QString()},
        {"Mail", QStringLiteral("Mail"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SharedCard card = addCard("Mail", {field(c.name, "  spaced\n\tvalue  ")});
        ASSERT_EQ(popOut->show(card->id, card->fields[0].id, std::nullopt), std::nullopt);
        EXPECT_EQ(popOut->model().title(), c.title);
        EXPECT_EQ(popOut->panel().windowTitle(), c.title);
        EXPECT_EQ(popOut->model().fieldName(), c.fieldName);
        EXPECT_EQ(shownText(), QStringLiteral("  spaced\n\tvalue  "));
    }
}

TEST_F(PopOutControllerWidgetTest, FollowsRenamesAndEditsKeepingTheReadersPlace)
{
    // Two hundred lines are far more than a window 400 pixels high can show, so there is something
    // to scroll.
    std::string longValue;
    for (int i = 0; i < 200; ++i)
        longValue += "line " + std::to_string(i) + "\n";
    const SharedCard card = addCard("Server", {makeField("Notes", longValue)});
    ASSERT_EQ(popOut->show(card->id, card->fields[0].id, std::nullopt), std::nullopt);
    popOut->panel().resize(400, 400);
    // The resize has to be laid out before the scroll bar's range means anything. The check on
    // maximum() matters because setValue() clamps to it, and a shorter range would quietly give
    // another starting place.
    QCoreApplication::processEvents();
    QScrollBar& bar = *popOut->editor().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 20);
    bar.setValue(20);

    edit(card->id, [](StashCard& c) {
        c.title = "Server 2";
        c.fields[0].name = "Runbook";
    });
    // The queue isn't run between the save and this check, so the new title has to arrive during
    // the save itself.
    EXPECT_EQ(popOut->model().title(), QStringLiteral("Server 2 · Runbook"));
    EXPECT_EQ(bar.value(), 20);

    edit(card->id, [&](StashCard& c) { c.fields[0].value = "first\n" + longValue; });
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("first\n")));
    // What is kept is the bar's value, not the line at the top: with a line added in front, the
    // same 20 shows text one line earlier. Replacing the text must not reset the bar or move the
    // caret.
    EXPECT_EQ(bar.value(), 20);
    EXPECT_EQ(popOut->editor().textCursor().position(), 0);

    // Another field starts at the top and keeps the pin.
    popOut->togglePinned();
    const SharedCard second = addCard("Other", {makeField("A", "short")});
    ASSERT_EQ(popOut->show(second->id, second->fields[0].id, std::nullopt), std::nullopt);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_TRUE(popOut->isPinned());
}

// Runs each action on a freshly opened, pinned field and compares the window with the expected
// outcome. The two cases marked false guard the other side: an idle lock and an edit to a
// neighbouring field must leave it open.
TEST_F(PopOutControllerWidgetTest, EveryWayItCloses)
{
    struct Case {
        const char* name;
        bool closes;
        std::function<void(const SharedCard&)> act;
    };
    const Case cases[] = {
        {"card trashed", true, [this](const SharedCard& c) { EXPECT_TRUE(store.deleteCard(c->id)); }},
        {"field deleted", true,
         [this](const SharedCard& c) { EXPECT_TRUE(store.removeField(c->fields[0].id, c->id)); }},
        {"field made sensitive", true,
         [this](const SharedCard& c) { edit(c->id, [](StashCard& e) { e.fields[0].isSensitive = true; }); }},
        {"lock by hand", true, [this](const SharedCard&) { lock->lock(AppLock::ShutCause::byHand); }},
        {"walk-away", true, [this](const SharedCard&) { lock->lock(AppLock::ShutCause::walkAway); }},
        {"idle lock", false, [this](const SharedCard&) { lock->lock(AppLock::ShutCause::idle); }},
        {"Ctrl+W", true, [this](const SharedCard&) { key(Qt::Key_W, Qt::ControlModifier); }},
        {"Escape", true, [this](const SharedCard&) { key(Qt::Key_Escape, Qt::NoModifier); }},
        {"the esc hint", true, [this](const SharedCard&) { popOut->perform(*ShortcutChord::parse(u"esc")); }},
        {"the close control", true, [this](const SharedCard&) { popOut->panel().requestClose(); }},
        {"another field's edit", false,
         [this](const SharedCard& c) { edit(c->id, [](StashCard& e) { e.fields[1].value = "changed"; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that locked leaves the lock shut, so the next one gets a new, unlocked lock and a
        // new controller over it. The store and the cards of earlier cases carry on.
        if (lock->isLocked()) {
            session.unlocked = true;
            lock.reset();
            lock = std::make_unique<AppLock>(session, preferences, strings, authenticator, mainQueue);
            popOut = std::make_unique<PopOutController>(
                store, *lock, session, preferences,
                PopOutController::Environment{mainQueue, strings, clipboard, *layouts, focus, appearance});
        }
        // Each case gets its own card, since some of them trash or alter it. The second field is
        // there for the case that edits a neighbour.
        const SharedCard card = addCard("Card", {makeField("A", "alpha"), makeField("B", "beta")});
        ASSERT_EQ(popOut->show(card->id, card->fields[0].id, 0x400), std::nullopt);
        // Pinned first, so that the checks below can tell that closing also takes the pin off.
        popOut->togglePinned();
        c.act(card);
        mainQueue.runUntilIdle();
        EXPECT_EQ(popOut->panel().isVisible(), !c.closes);
        EXPECT_EQ(popOut->isOpen(), !c.closes);
        if (c.closes) {
            EXPECT_FALSE(popOut->isPinned());
            EXPECT_FALSE(popOut->panel().isFloating());
            // Closing empties the editor and the title as well as hiding the panel, so the field's
            // value doesn't linger in a hidden window.
            EXPECT_EQ(shownText(), QString());
            EXPECT_EQ(popOut->model().title(), QString());
        } else {
            EXPECT_EQ(shownText(), QStringLiteral("alpha"));
            // Closes what the case left open, so that a later show() doesn't start from an open
            // window.
            popOut->close(false);
        }
    }
}

TEST_F(PopOutControllerWidgetTest, AfterAnIdleLockItFollowsAgainOnUnlock)
{
    const SharedCard card = addCard("Card", {makeField("A", "alpha")});
    ASSERT_EQ(popOut->show(card->id, card->fields[0].id, std::nullopt), std::nullopt);
    lock->lock(AppLock::ShutCause::idle);
    mainQueue.runUntilIdle();
    ASSERT_TRUE(lock->isLocked());
    EXPECT_TRUE(popOut->panel().isVisible());
    // While locked, a change the store reports leaves the window as it was.
    edit(card->id, [](StashCard& c) { c.fields[0].value = "changed while locked"; });
    EXPECT_EQ(shownText(), QStringLiteral("alpha"));

    bool unlocked = false;
    // The request stays open until the scripted authenticator replies, and running the queue then
    // brings the answer to the callback.
    lock->unlock({}, [&](bool ok) { unlocked = ok; });
    authenticator.reply(success());
    mainQueue.runUntilIdle();
    ASSERT_TRUE(unlocked);
    // The edit made during the lock isn't lost: on unlock the window catches up with the stored
    // card without another save.
    EXPECT_EQ(shownText(), QStringLiteral("changed while locked"));
}

TEST_F(PopOutControllerWidgetTest, CopiesPinsAndOpensTheKeymap)
{
    const SharedCard card = addCard("Card", {makeField("A", "copy this")});
    std::vector<KeymapSection> opened;
    popOut->setOnOpenKeymap([&](KeymapSection s) { opened.push_back(s); });
    ASSERT_EQ(popOut->show(card->id, card->fields[0].id, std::nullopt), std::nullopt);
    // Nothing is selected, and the whole value is copied.
    key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(systemClipboard.text(), QStringLiteral("copy this"));
    EXPECT_EQ(popOut->model().message(), strings.say("copied"));
    // The message clears itself through the queue, and 1.4 seconds are enough for it to be gone.
    mainQueue.advance(1.4);
    EXPECT_EQ(popOut->model().message(), std::nullopt);
    key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(popOut->panel().isFloating());
    key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(popOut->panel().isFloating());
    key(Qt::Key_Slash, Qt::ControlModifier);
    // Comparing the whole list also shows that the keymap was opened exactly once, at the
    // pop-out's section.
    EXPECT_EQ(opened, std::vector<KeymapSection>{KeymapSection::popOut});
}

TEST_F(PopOutControllerWidgetTest, ScaleSizesTheTextAndTheWindow)
{
    const SharedCard card = addCard("Card", {makeField("A", "value")});
    ASSERT_EQ(popOut->show(card->id, card->fields[0].id, std::nullopt), std::nullopt);
    // At scale 1.3 the size becomes 400 × 1.3 = 520 by 500 × 1.3 = 650, while the top left corner
    // stays at 50, 60.
    popOut->panel().setGeometry(50, 60, 400, 500);
    preferences.setUiScale(1.3);
    mainQueue.runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(popOut->panel().geometry(), QRect(50, 60, 520, 650));
    // 14 × 1.3 = 18.2, loaded at whole pixels.
    EXPECT_EQ(popOut->editor().font().pixelSize(), Design::font(18.2, QFont::Normal).pixelSize());
    // cursorRect() is in viewport coordinates, so it is mapped to the panel to measure the text's
    // real inset: 16 × 1.3 = 20.8, with half a pixel allowed for rounding.
    const QPoint start = popOut->editor().viewport()->mapTo(
        &popOut->panel(), popOut->editor().cursorRect(popOut->editor().textCursor()).topLeft());
    EXPECT_NEAR(start.x(), 20.8, 0.5);
    // The least width may exceed 280 × 1.3 = 364, so this is a lower bound, and the tiny margin
    // absorbs floating-point error. The height is expected to be 208 itself.
    EXPECT_GE(popOut->panel().least().width(), 280 * 1.3 - 1e-9);
    EXPECT_DOUBLE_EQ(popOut->panel().least().height(), 160 * 1.3);
}

TEST_F(PopOutControllerWidgetTest, LooksInLightAndDark)
{
    const SharedCard card = addCard("Front door", {makeField("Code", "4471 then #"), makeField("", "no name")});
    for (AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        const bool dark = theme == AppTheme::dark;
        SCOPED_TRACE(dark);
        preferences.setTheme(theme);
        // Index 0 is the named field and 1 the unnamed one. A name adds a line of its own and
        // insets the divider by 32 in total, so a root view 360 wide gets one of 328. Without a
        // name the divider spans the full width.
        for (int f = 0; f < 2; ++f) {
            ASSERT_EQ(popOut->show(card->id, card->fields[std::size_t(f)].id, std::nullopt), std::nullopt);
            popOut->panel().resize(360, 300);
            QCoreApplication::processEvents();
            const int width = popOut->rootView().width();
            EXPECT_GE(popOut->rootView().band().height(), 28);
            const QRect divider = popOut->rootView().dividerRect();
            if (f == 0) {
                ASSERT_NE(popOut->rootView().fieldLine(), nullptr);
                EXPECT_EQ(divider.width(), width - 32);
            } else {
                EXPECT_EQ(popOut->rootView().fieldLine(), nullptr);
                EXPECT_EQ(divider.width(), width);
            }
            EXPECT_EQ(popOut->editor().palette().color(QPalette::Text),
                      toQColor((dark ? Palette::dark() : Palette::light()).value));
            saveScreenshot(grab(popOut->panel()),
                           QStringLiteral("PopOut-%1-%2").arg(f == 0 ? "named" : "unnamed", dark ? "dark" : "light"));
        }
        popOut->close(false);
    }
}

} // namespace
} // namespace pelk::popOutControllerWidgetTest
