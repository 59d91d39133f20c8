/*
 * Checks which calls the HUD key tables make on their controller, and which keys they consume, for
 * a given screen, selection and state. Most tests are tables of cases: the state is loaded into a
 * recording controller, the key goes to a handler of a HUDKeyTables built on it, and the recorded
 * call strings and the returned flag are compared with the row. The recorder is new for each row,
 * while preferences, layouts and strings are shared by the rows of a test. The last two tests go
 * step by step instead, because they check a count that adds up over several keys and a completion
 * that arrives after its controller is gone.
 */
#include "app/HUD/State/HUDKeyTables.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/KeyboardLayouts.h"

#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelk::hudKeyTablesTest {
namespace {

using Screen = HUDScreen;
using Selector = FieldCommand::Selector;
using Calls = std::vector<std::string>;
using Step = HUDKeyTables::InterfaceSizeStep;

// This is the bit the comments and test names here call Ctrl, and cmd() sets it. `control` below
// is a separate bit, which only the "control on the trash" row uses.
constexpr std::uint32_t command = KeyCodes::command;
constexpr std::uint32_t shift = KeyCodes::shift;
constexpr std::uint32_t option = KeyCodes::option;
constexpr std::uint32_t control = KeyCodes::control;

// The kind of row the selection stands on.
enum class Row { none, field, scratchField, attachment, scratchAttachment, externalFile, card };

// What the controller holds when the key comes.
struct State {
    // The tables name these fields with designated initialisers, which must follow the order of
    // declaration, so moving a field breaks rows such as {.screen = ..., .row = ..., .repeat =
    // ...}. An empty {} means the search screen with nothing selected and nothing typed.
    Screen screen = Screen::search;
    Row row = Row::none;
    QString query{};
    // Independent of Screen::locked: most of the locked rows keep the search screen and set only
    // this flag, and the "lock screen" row of DeleteChords sets only the screen.
    bool locked = false;
    // Stands for a delete confirmation that waits for its second press; arrange() turns it into a
    // footer text.
    bool armed = false;
    // Belongs to the key, not to the controller, so run() copies it into the KeyPress and
    // arrange() leaves it alone.
    bool repeat = false;
    // Ends up in the recorder's `delivering` flag. It matters where a query is typed: Ctrl+Delete
    // is then left to the text field, but with this flag set it deletes the card.
    bool click = false;
};

// Rows fill this by position, so the order of the fields is part of every table. The last field
// may be left out, and run() then skips it.
struct Case {
    const char* name;
    State state;
    KeyPress key;
    // The exact calls in the exact order. An extra, missing or swapped call fails the row.
    Calls calls;
    // What the handler must return. False passes the key on, and each such row also expects no
    // calls, so a refused key leaves nothing done. True with no calls means the key is swallowed
    // on purpose, as a letter is in the editor.
    bool consumed;
    // Anything else the row needs of the controller.
    std::function<void(test::RecordingHUDActions&)> more{};
};

// The rows only need to tell an ordinary card from the scratch card, whose ID is
// StashCard::scratchID(), so any other ID will do.
const Uuid cardID = Uuid::random();

// Builds a row of the wanted kind with fixed contents, which show up in the expected calls:
// "openField(Login)", "requestLease(Passport,preview)", "stillThere(/tmp/report.pdf)". Changing a
// name or path here means changing those strings too. The scratch kinds differ from the ordinary
// ones only in the card ID.
HUDRow rowOf(Row row)
{
    StashField login;
    login.name = "Login";
    StashAttachment passport;
    passport.title = "Passport";
    switch (row) {
    case Row::field:
        return HUDRow{HUDRow::Field{cardID, login}};
    case Row::scratchField:
        return HUDRow{HUDRow::Field{StashCard::scratchID(), login}};
    case Row::attachment:
        return HUDRow{HUDRow::Attachment{cardID, passport}};
    case Row::scratchAttachment:
        return HUDRow{HUDRow::Attachment{StashCard::scratchID(), passport}};
    case Row::externalFile:
        return HUDRow{HUDRow::ExternalFile{RecentFile{.url = "/tmp/report.pdf", .name = "report.pdf"}}};
    // Both leave the switch and get the card row built below it. arrange() does not ask for a row
    // when the kind is none, so that case is here to keep the switch complete.
    case Row::card:
    case Row::none:
        break;
    }
    StashCard card;
    card.title = "Bank";
    return HUDRow{HUDRow::Card{std::make_shared<const StashCard>(card)}};
}

// A key by its code.
KeyPress key(std::uint32_t code, const QString& characters, std::uint32_t modifiers = 0)
{
    // The same text fills both character members, so these helpers cannot describe a key whose two
    // texts differ. The closing false marks a first press; run() overwrites it from State::repeat.
    return KeyPress{code, characters, characters, modifiers, false};
}

// A chord with Ctrl on a key the tables know by its character.
KeyPress cmd(const QString& character, std::uint32_t modifiers = 0)
{
    // With noKey as the code, a table can find the chord only by its character. The command bit is
    // added here, so callers pass just the extra modifiers: cmd("h", shift) carries command |
    // shift.
    return key(KeyCodes::noKey, character, command | modifiers);
}

// Delete is given by its key code, unlike the chords from cmd(). The "replayed delete character"
// row covers the other form, where only the character "\x7f" arrives.
KeyPress cmdDelete(std::uint32_t modifiers = 0) { return key(KeyCodes::deleteKey, "\b", command | modifiers); }

// The calls expected when typing starts a search from another screen. The old card, drop and query
// are cleared before the typed text is handed over, so the search begins with that text alone:
// typeToSearch("a") ends in "setQuery()", "beginTypingInQueryField(a)".
const Calls typeToSearch(const char* typed)
{
    return {"setScreen(search)", "clearOpenCard", "clearPendingDrop", "setQuery()",
            std::string("beginTypingInQueryField(") + typed + ")"};
}

// Holds what the tables depend on, plus one recorder with its own tables for the tests that send
// several keys to the same controller. The table tests build a recorder per row and borrow only
// the preferences, layouts and strings.
class HUDKeyTablesTest : public ::testing::Test {
protected:
    // Builds the expected flash call from the same Strings object the tables get, so the rows name
    // a string key and not its English text. A sticky message is recorded with "sticky", a passing
    // one with 1.4 in that place.
    std::string flashed(const char* key, bool sticky) const
    {
        return "flash(" + strings.say(key).toStdString() + (sticky ? ",sticky)" : ",1.4)");
    }

    // The members are built in this order, and preferences and tables take earlier ones as
    // arguments, so the dependencies must stay above their users.
    Strings strings{AppLanguage::english};
    test::MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled(KeymapNames{});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en")}};
    test::RecordingHUDActions actions;
    HUDKeyTables tables{actions, preferences, *layouts, strings};

    // InterfaceSizeChords changes the scale, and its last row leaves it at 1.15. gtest calls this
    // before the fixture's members are destroyed, so the preferences can still be set back to 1.0.
    void TearDown() override { preferences.setUiScale(1.0); }

    // Copies a State into a recorder. Fields left at their defaults are mostly written too, so
    // this has to run before a case's own changes, which would otherwise be overwritten.
    void arrange(test::RecordingHUDActions& a, const State& state)
    {
        a.screenValue = state.screen;
        // Row::none becomes an empty optional, meaning no selection at all, which differs from a
        // selected card row.
        a.selectedRowValue = state.row == Row::none ? std::nullopt : std::optional(rowOf(state.row));
        // The recorder keeps the selected row and the selected attachment as two values. Both must
        // agree for attachment rows, since the preview rows expect the attachment's title in
        // requestLease.
        if (state.row == Row::attachment || state.row == Row::scratchAttachment) {
            StashAttachment passport;
            passport.title = "Passport";
            a.selectedAttachmentValue = passport;
        }
        a.queryValue = state.query;
        a.locked = state.locked;
        // Only set when armed, so otherwise the recorder's own default stays.
        if (state.armed)
            a.armedFooterValue = QStringLiteral("Press again to delete");
        a.delivering = state.click;
    }

    // Runs every case on a fresh controller through `handler`.
    void run(const std::vector<Case>& cases, const std::function<bool(HUDKeyTables&, const KeyPress&)>& handler)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new recorder starts with no recorded calls and no state from the row before, so
            // rows can be added, removed or reordered freely.
            test::RecordingHUDActions fresh;
            HUDKeyTables freshTables(fresh, preferences, *layouts, strings);
            arrange(fresh, c.state);
            // Comes after arrange() so that a case can add to the state or override it.
            if (c.more)
                c.more(fresh);
            // The case is const, so the repeat flag goes into a copy of the key.
            KeyPress pressed = c.key;
            pressed.isRepeat = c.state.repeat;
            // Both checks are EXPECT, so a wrong return value does not hide wrong calls, and the
            // remaining rows still run. The trace above adds the case name to each failure.
            EXPECT_EQ(handler(freshTables, pressed), c.consumed);
            EXPECT_EQ(fresh.calls, c.calls);
        }
    }
};

TEST_F(HUDKeyTablesTest, PlainKeys)
{
    // With the preview open, Escape must close just that. The row uses the editor, where Escape
    // would otherwise record "cancelEdit".
    const auto previewOpen = [](test::RecordingHUDActions& a) { a.previewVisible = true; };
    // The tables ask the controller whether the file still exists before they show it. When it is
    // gone the calls stop at "stillThere(...)", yet the key still counts as consumed.
    const auto fileGone = [](test::RecordingHUDActions& a) { a.fileIsThere = false; };
    // Leaving the template list depends on where it was opened. With this set, Delete and Escape
    // return to capture and clear the footer message; without it, the left arrow goes back to
    // search.
    const auto fromCapture = [](test::RecordingHUDActions& a) { a.templatesCameFromValue = Screen::capture; };
    const KeyPress down = key(KeyCodes::downArrow, "");
    const KeyPress escape = key(KeyCodes::escape, "\x1b");
    // These are keys without Ctrl, apart from one row that checks a letter with command is passed
    // on. Letters and digits start a search from a card, the trash or the card list. A comma, a
    // control character and a key with no text are passed on there, while the editor, capture,
    // templates, drop and lock screens swallow letters. The emoji row matters because a QString
    // stores that character as two UTF-16 units, so looking at a single unit would not recognise
    // it.
    const std::vector<Case> cases{
        {"return", {}, key(KeyCodes::returnKey, "\r"), {"activateSelection"}, true},
        {"alt return", {}, key(KeyCodes::returnKey, "\r", option), {"dragOutSelection"}, true},
        {"tab in the editor", {.screen = Screen::edit}, key(KeyCodes::tab, "\t"), {"moveEditFocus(1)"}, true},
        {"shift tab in the editor",
         {.screen = Screen::edit},
         key(KeyCodes::tab, "\t", shift),
         {"moveEditFocus(-1)"},
         true},
        {"tab on capture does nothing", {.screen = Screen::capture}, key(KeyCodes::tab, "\t"), {}, true},
        {"tab", {}, key(KeyCodes::tab, "\t"), {"moveSection(1)"}, true},
        {"shift tab", {.screen = Screen::card}, key(KeyCodes::tab, "\t", shift), {"moveSection(-1)"}, true},
        {"space on a file",
         {.row = Row::externalFile},
         key(KeyCodes::space, " "),
         {"stillThere(/tmp/report.pdf)", "presentPreview(/tmp/report.pdf)"},
         true},
        {"space on a file gone",
         {.row = Row::externalFile},
         key(KeyCodes::space, " "),
         {"stillThere(/tmp/report.pdf)"},
         true,
         fileGone},
        {"space on an attachment",
         {.screen = Screen::card, .row = Row::attachment},
         key(KeyCodes::space, " "),
         {"requestLease(Passport,preview)"},
         true},
        {"space on a field", {.row = Row::field}, key(KeyCodes::space, " "), {}, true},
        {"delete on templates from capture",
         {.screen = Screen::templates},
         key(KeyCodes::deleteKey, "\b"),
         {"setScreen(capture)", "clearFooterMessage"},
         true,
         fromCapture},
        {"left on templates",
         {.screen = Screen::templates},
         key(KeyCodes::leftArrow, ""),
         {"backToSearch(none,none)"},
         true},
        {"delete on a card", {.screen = Screen::card}, key(KeyCodes::deleteKey, "\b"), {"leaveCard"}, true},
        {"left on the trash",
         {.screen = Screen::trash},
         key(KeyCodes::leftArrow, ""),
         {"backToSearch(none,none)"},
         true},
        {"left on all cards",
         {.screen = Screen::allCards},
         key(KeyCodes::leftArrow, ""),
         {"backToSearch(none,none)"},
         true},
        {"delete on search", {}, key(KeyCodes::deleteKey, "\b"), {}, true},
        {"escape closes the preview only", {.screen = Screen::edit}, escape, {"dismissPreview"}, true, previewOpen},
        {"escape in the editor", {.screen = Screen::edit}, escape, {"cancelEdit"}, true},
        {"escape on capture", {.screen = Screen::capture}, escape, {"cancelCapture"}, true},
        {"escape on templates from capture",
         {.screen = Screen::templates},
         escape,
         {"setScreen(capture)", "clearFooterMessage"},
         true,
         fromCapture},
        {"escape on a card", {.screen = Screen::card}, escape, {"leaveCard"}, true},
        {"escape on the trash", {.screen = Screen::trash}, escape, {"backToSearch(none,none)"}, true},
        {"escape on all cards", {.screen = Screen::allCards}, escape, {"backToSearch(none,none)"}, true},
        {"escape on search", {}, escape, {"dismiss(true,false)"}, true},
        {"escape idle", {.screen = Screen::idle}, escape, {"dismiss(true,false)"}, true},
        {"escape locked", {.screen = Screen::locked}, escape, {"dismiss(true,false)"}, true},
        {"escape on a drop", {.screen = Screen::drop}, escape, {"dismiss(true,false)"}, true},
        {"right", {}, key(KeyCodes::rightArrow, ""), {"openSelectedCard"}, true},
        {"right on all cards", {.screen = Screen::allCards}, key(KeyCodes::rightArrow, ""), {"openSelectedCard"}, true},
        {"right on a card", {.screen = Screen::card}, key(KeyCodes::rightArrow, ""), {}, true},
        {"right on a drop", {.screen = Screen::drop}, key(KeyCodes::rightArrow, ""), {}, true},
        {"right in the editor", {.screen = Screen::edit}, key(KeyCodes::rightArrow, ""), {}, true},
        {"down", {}, down, {"moveSelection(1)"}, true},
        {"up on all cards", {.screen = Screen::allCards}, key(KeyCodes::upArrow, ""), {"moveSelection(-1)"}, true},
        {"down in the editor", {.screen = Screen::edit}, down, {}, true},
        // Type to search.
        {"a letter on a card", {.screen = Screen::card}, key(0, "a"), typeToSearch("a"), true},
        {"a letter on the trash", {.screen = Screen::trash}, key(14, "E", shift), typeToSearch("E"), true},
        {"a digit on all cards", {.screen = Screen::allCards}, key(26, "7"), typeToSearch("7"), true},
        {"an accented letter", {.screen = Screen::card}, key(19, "é"), typeToSearch("é"), true},
        {"a CJK character", {.screen = Screen::allCards}, key(KeyCodes::noKey, "中"), typeToSearch("中"), true},
        {"beyond the first plane", {.screen = Screen::trash}, key(KeyCodes::noKey, "😀"), typeToSearch("😀"), true},
        {"a comma", {.screen = Screen::card}, key(43, ","), {}, false},
        {"a control character", {.screen = Screen::card}, key(KeyCodes::noKey, "\x01"), {}, false},
        {"a key that prints nothing", {.screen = Screen::card}, key(122, ""), {}, false},
        {"with command", {.screen = Screen::card}, key(0, "a", command), {}, false},
        {"a letter in the editor", {.screen = Screen::edit}, key(0, "a"), {}, true},
        {"a letter on capture", {.screen = Screen::capture}, key(0, "a"), {}, true},
        {"a letter locked", {.screen = Screen::locked}, key(0, "a"), {}, true},
        {"a letter on templates", {.screen = Screen::templates}, key(0, "a"), {}, true},
        {"a letter on a drop", {.screen = Screen::drop}, key(0, "a"), {}, true},
    };
    run(cases, [](HUDKeyTables& t, const KeyPress& k) { return t.handleKeyDown(k); });
}

// Covers the chords that choose their action by screen, by selected row or by lesson, and ends
// with what still works while locked. Delete, reorder, lesson and size chords have tests of their
// own below.
TEST_F(HUDKeyTablesTest, CtrlChords)
{
    // Ctrl+Shift+H is a toggle. Already pinned, it must unpin and flash a passing "released";
    // otherwise it pins and flashes "held", which is sticky.
    const auto pinnedAlready = [](test::RecordingHUDActions& a) { a.pinned = true; };
    // During this lesson Ctrl+N opens the templates from search and from an empty capture, where
    // it would otherwise begin a new card or do nothing. In the editor it still adds a field to
    // the draft.
    const auto createCardLesson = [](test::RecordingHUDActions& a) {
        a.onboardingStepValue = OnboardingStep::createCard;
    };
    // Text already in the capture changes the lesson's answer: Ctrl+N is consumed but does
    // nothing, so the templates do not replace a screen with text in it.
    const auto createCardLessonWithText = [](test::RecordingHUDActions& a) {
        a.onboardingStepValue = OnboardingStep::createCard;
        a.captureValue = QStringLiteral("Gym locker 42");
    };
    const auto fileGone = [](test::RecordingHUDActions& a) { a.fileIsThere = false; };
    // The file exists but cannot be opened. The tables then flash "couldNotOpenFile" in place of
    // the dismiss call, so the panel stays to show the message.
    const auto fileRefused = [](test::RecordingHUDActions& a) { a.fileOpens = false; };
    // Return is found by its key code, so these two are built with key() and not with cmd().
    const KeyPress cmdReturn = key(KeyCodes::returnKey, "\r", command);
    const KeyPress cmdShiftReturn = key(KeyCodes::returnKey, "\r", command | shift);
    // The order is the rule here: check that the file exists, open it, and dismiss the panel only
    // once opening has worked.
    const Calls openedFile = {"stillThere(/tmp/report.pdf)", "openFile(/tmp/report.pdf)", "dismiss(false,false)"};
    // Four rows expect true with no calls: E on templates, N on capture with and without the
    // lesson, and the bracket outside a card. The S rows depend on the card ID from rowOf(): a
    // scratch field or attachment is kept in a card, while an ordinary field passes the chord on.
    // The locked rows use chords that act when unlocked, so a false there comes from the lock.
    const std::vector<Case> cases{
        {"lock", {}, cmd("l"), {"lockNow"}, true},
        {"hold open", {}, cmd("h", shift), {"setPinned(true)", flashed("held", true)}, true},
        {"release", {}, cmd("h", shift), {"setPinned(false)", flashed("released", false)}, true, pinnedAlready},
        {"h without shift", {}, cmd("h"), {}, false},
        {"shift return on capture", {.screen = Screen::capture}, cmdShiftReturn, {"commitCaptureToScratch"}, true},
        {"shift return on a drop", {.screen = Screen::drop}, cmdShiftReturn, {"saveDropToScratch"}, true},
        {"shift return elsewhere", {}, cmdShiftReturn, {}, false},
        {"return on the trash", {.screen = Screen::trash}, cmdReturn, {"restoreSelection"}, true},
        {"return in the editor", {.screen = Screen::edit}, cmdReturn, {"commitEdit"}, true},
        {"return on capture", {.screen = Screen::capture}, cmdReturn, {"commitCapture"}, true},
        {"return on search", {}, cmdReturn, {"openSelectedCard"}, true},
        {"e on the trash", {.screen = Screen::trash}, cmd("e"), {}, false},
        {"shift e on capture", {.screen = Screen::capture}, cmd("e", shift), {"structureCaptureWithModel"}, true},
        {"e on search", {}, cmd("e"), {"editSelectionOrNewCard"}, true},
        {"e on all cards", {.screen = Screen::allCards}, cmd("e"), {"editSelectionOrNewCard"}, true},
        {"e on a card", {.screen = Screen::card}, cmd("e"), {"beginEditingOpenCard"}, true},
        {"e on capture", {.screen = Screen::capture}, cmd("e"), {"structureCapture"}, true},
        {"e on templates", {.screen = Screen::templates}, cmd("e"), {}, true},
        {"e on a drop", {.screen = Screen::drop}, cmd("e"), {}, false},
        {"e in the editor", {.screen = Screen::edit}, cmd("e"), {}, false},
        {"n in the create-card lesson", {}, cmd("n"), {"showTemplates"}, true, createCardLesson},
        {"n in the lesson on empty capture",
         {.screen = Screen::capture},
         cmd("n"),
         {"showTemplates"},
         true,
         createCardLesson},
        {"n in the lesson on capture with text",
         {.screen = Screen::capture},
         cmd("n"),
         {},
         true,
         createCardLessonWithText},
        {"n in the lesson in the editor",
         {.screen = Screen::edit},
         cmd("n"),
         {"addDraftField"},
         true,
         createCardLesson},
        {"n on a card", {.screen = Screen::card}, cmd("n"), {"addFieldToOpenCard"}, true},
        {"n on a drop", {.screen = Screen::drop}, cmd("n"), {"createCardFromDrop"}, true},
        {"n on capture", {.screen = Screen::capture}, cmd("n"), {}, true},
        {"n on the trash", {.screen = Screen::trash}, cmd("n"), {"beginNewCard"}, true},
        {"n on search", {}, cmd("n"), {"beginNewCard"}, true},
        {"shift m in the editor", {.screen = Screen::edit}, cmd("m", shift), {"toggleDraftSensitive"}, true},
        {"m in the editor", {.screen = Screen::edit}, cmd("m"), {}, false},
        {"option shift t", {.screen = Screen::edit}, cmd("t", option | shift), {"cycleDraftFieldType(-1)"}, true},
        {"option t", {.screen = Screen::edit}, cmd("t", option), {"cycleDraftFieldType(1)"}, true},
        {"t", {.screen = Screen::edit}, cmd("t"), {}, false},
        {"b on the trash", {.screen = Screen::trash}, cmd("b"), {"showAllCards(none,none)"}, true},
        {"b in the editor", {.screen = Screen::edit}, cmd("b"), {}, false},
        {"d on a card", {.screen = Screen::card}, cmd("d"), {"toggleFavoriteSelection(false)"}, true},
        {"shift d", {}, cmd("d", shift), {"toggleFavoriteSelection(true)"}, true},
        {"d on the trash", {.screen = Screen::trash}, cmd("d"), {}, false},
        {"r", {}, cmd("r"), {"revealSelectedField"}, true},
        {"r in the editor", {.screen = Screen::edit}, cmd("r"), {}, false},
        {"y on a field", {.row = Row::field}, cmd("y"), {"popOutSelection"}, true},
        {"y on a card row", {.row = Row::card}, cmd("y"), {}, false},
        {"k", {.screen = Screen::allCards}, cmd("k"), {"putSelectionInScratch"}, true},
        {"k on the trash", {.screen = Screen::trash}, cmd("k"), {}, false},
        {"s in the editor", {.screen = Screen::edit}, cmd("s"), {"commitEdit"}, true},
        {"s on capture", {.screen = Screen::capture}, cmd("s"), {"commitCapture"}, true},
        {"s on a scratch field", {.row = Row::scratchField}, cmd("s"), {"keepScratchItemInCard"}, true},
        {"s on a scratch attachment",
         {.screen = Screen::card, .row = Row::scratchAttachment},
         cmd("s", shift),
         {"keepScratchItemInCard"},
         true},
        {"s on an ordinary field", {.row = Row::field}, cmd("s"), {}, false},
        {"shift s in the editor", {.screen = Screen::edit}, cmd("s", shift), {}, false},
        {"o in the editor", {.screen = Screen::edit}, cmd("o"), {"openSelectionInDefaultApp"}, true},
        {"o on the trash", {.screen = Screen::trash}, cmd("o"), {}, false},
        {"o on a field", {.row = Row::field}, cmd("o"), {"openField(Login)"}, true},
        {"o on a file", {.row = Row::externalFile}, cmd("o"), openedFile, true},
        {"o on a file that will not open",
         {.row = Row::externalFile},
         cmd("o"),
         {"stillThere(/tmp/report.pdf)", "openFile(/tmp/report.pdf)", flashed("couldNotOpenFile", false)},
         true,
         fileRefused},
        {"o on a file gone", {.row = Row::externalFile}, cmd("o"), {"stillThere(/tmp/report.pdf)"}, true, fileGone},
        {"o on an attachment",
         {.screen = Screen::card, .row = Row::attachment},
         cmd("o"),
         {"openSelectionInDefaultApp"},
         true},
        {"alt c on a card", {.screen = Screen::card}, cmd("c", option), {"copyAllFields"}, true},
        {"c on the trash", {.screen = Screen::trash}, cmd("c"), {}, false},
        {"c on a file", {.row = Row::externalFile}, cmd("c"), {"copyExternalFile(/tmp/report.pdf)"}, true},
        {"alt c on a file", {.row = Row::externalFile}, cmd("c", option), {"copyExternalPath(/tmp/report.pdf)"}, true},
        {"c on a field", {.row = Row::field}, cmd("c"), {}, false},
        {"comma", {}, cmd(","), {"openSettings"}, true},
        {"slash", {}, cmd("/"), {"openKeymap"}, true},
        {"shift slash", {}, cmd("/", shift), {}, false},
        {"bracket on a card", {.screen = Screen::card}, cmd("["), {"leaveCard"}, true},
        {"bracket elsewhere", {}, cmd("["), {}, true},
        {"a chord no row has", {}, cmd("q"), {}, false},
        {"without command", {}, key(0, "l"), {}, false},
        // A chord on another script finds its Latin key.
        {"cyrillic l", {}, KeyPress{37, "д", "д", command, false}, {"lockNow"}, true},
        // While locked only the lock, settings, keymap and hold chords act.
        {"lock while locked", {.locked = true}, cmd("l"), {"lockNow"}, true},
        {"settings while locked", {.locked = true}, cmd(","), {"openSettings"}, true},
        {"keymap while locked", {.locked = true}, cmd("/"), {"openKeymap"}, true},
        {"hold while locked", {.locked = true}, cmd("h", shift), {"setPinned(true)", flashed("held", true)}, true},
        {"n while locked", {.screen = Screen::locked, .locked = true}, cmd("n"), {}, false},
        {"e while locked", {.locked = true}, cmd("e"), {}, false},
        {"delete while locked", {.locked = true}, cmdDelete(), {}, false},
    };
    run(cases, [](HUDKeyTables& t, const KeyPress& k) { return t.handleKeyEquivalent(k); });
}

TEST_F(HUDKeyTablesTest, DeleteChords)
{
    // In the editor, Ctrl+Delete normally belongs to the text being edited and needs option to
    // delete the field. An attachment has no text to edit, so with the focus there the plain chord
    // deletes it as well. Shift is refused in both places.
    const auto focusOnAttachment = [](test::RecordingHUDActions& a) { a.focusOnAttachment = true; };
    // A typed card query on the drop screen keeps Ctrl+Delete for its own text, just as a typed
    // query does on search; a click still removes the last item.
    const auto typedCardQuery = [](test::RecordingHUDActions& a) { a.dropCardQueryValue = QStringLiteral("ba"); };
    // Sets an empty query, where the "no pending drop" row leaves the recorder's default. Both
    // must lead to "removeLastPendingItem".
    const auto emptyCardQuery = [](test::RecordingHUDActions& a) { a.dropCardQueryValue = QString(); };
    // The trash has no action on plain Ctrl+Delete: option purges the selection, shift empties the
    // trash, and option with control is refused. On a card the selected row decides between field
    // and attachment, and with nothing selected the chord is passed on. A repeat is swallowed only
    // where the first press would act, so in a typed query it still reaches the text field and
    // goes on deleting there.
    const std::vector<Case> cases{
        {"empty query", {}, cmdDelete(), {"deleteSelectedCard"}, true},
        {"idle", {.screen = Screen::idle}, cmdDelete(), {"deleteSelectedCard"}, true},
        // With a query typed the field deletes its text, unless a
        // confirmation waits or the key came from a click.
        {"typed query", {.query = "ban"}, cmdDelete(), {}, false},
        {"typed query, armed", {.query = "ban", .armed = true}, cmdDelete(), {"deleteSelectedCard"}, true},
        {"typed query, clicked", {.query = "ban", .click = true}, cmdDelete(), {"deleteSelectedCard"}, true},
        {"typed query, shift", {.query = "ban", .armed = true}, cmdDelete(shift), {}, false},
        {"replayed delete character", {}, cmd("\x7f"), {"deleteSelectedCard"}, true},
        {"all cards", {.screen = Screen::allCards, .query = "ban"}, cmdDelete(), {"deleteSelectedCard"}, true},
        {"all cards, shift", {.screen = Screen::allCards}, cmdDelete(shift), {}, false},
        {"option on search", {}, cmdDelete(option), {}, false},
        {"option on a card", {.screen = Screen::card, .row = Row::field}, cmdDelete(option), {}, false},
        {"control on the trash", {.screen = Screen::trash}, cmdDelete(option | control), {}, false},
        {"purge on the trash", {.screen = Screen::trash}, cmdDelete(option), {"purgeSelection"}, true},
        {"empty the trash", {.screen = Screen::trash}, cmdDelete(shift), {"emptyTrash"}, true},
        {"plain on the trash", {.screen = Screen::trash}, cmdDelete(), {}, false},
        {"a field", {.screen = Screen::card, .row = Row::field}, cmdDelete(), {"deleteSelectedField"}, true},
        {"an attachment",
         {.screen = Screen::card, .row = Row::attachment},
         cmdDelete(shift),
         {"deleteSelectedAttachment"},
         true},
        {"nothing selected on a card", {.screen = Screen::card}, cmdDelete(), {}, false},
        {"a drop with a typed card query", {.screen = Screen::drop}, cmdDelete(), {}, false, typedCardQuery},
        {"a drop with a typed card query, clicked",
         {.screen = Screen::drop, .click = true},
         cmdDelete(),
         {"removeLastPendingItem"},
         true,
         typedCardQuery},
        {"a drop with an empty card query",
         {.screen = Screen::drop},
         cmdDelete(),
         {"removeLastPendingItem"},
         true,
         emptyCardQuery},
        {"no pending drop", {.screen = Screen::drop}, cmdDelete(), {"removeLastPendingItem"}, true},
        {"in a text of the editor", {.screen = Screen::edit}, cmdDelete(), {}, false},
        {"option in the editor", {.screen = Screen::edit}, cmdDelete(option), {"deleteAtEditFocus"}, true},
        {"on an attachment in the editor",
         {.screen = Screen::edit},
         cmdDelete(),
         {"deleteAtEditFocus"},
         true,
         focusOnAttachment},
        {"option on an attachment in the editor",
         {.screen = Screen::edit},
         cmdDelete(option),
         {"deleteAtEditFocus"},
         true,
         focusOnAttachment},
        {"shift on an attachment in the editor",
         {.screen = Screen::edit},
         cmdDelete(shift),
         {},
         false,
         focusOnAttachment},
        {"lock screen", {.screen = Screen::locked}, cmdDelete(), {}, false},
        {"capture", {.screen = Screen::capture}, cmdDelete(), {}, false},
        {"templates", {.screen = Screen::templates}, cmdDelete(), {}, false},
        // Holding the keys acts once: a repeat answers as the first press but
        // does nothing.
        {"repeat on a card", {.screen = Screen::card, .row = Row::field, .repeat = true}, cmdDelete(), {}, true},
        {"repeat on search", {.repeat = true}, cmdDelete(), {}, true},
        {"repeat on the trash", {.screen = Screen::trash, .repeat = true}, cmdDelete(option), {}, true},
        {"repeat in a typed query", {.query = "ban", .repeat = true}, cmdDelete(), {}, false},
    };
    run(cases, [](HUDKeyTables& t, const KeyPress& k) { return t.handleKeyEquivalent(k); });
}

// Checks Ctrl+option with the up and down arrows, which move the selected item by one place. The
// modifiers must match exactly: leaving out option or adding shift passes the chord on.
TEST_F(HUDKeyTablesTest, ReorderChords)
{
    const KeyPress up = key(KeyCodes::upArrow, "", command | option);
    const KeyPress down = key(KeyCodes::downArrow, "", command | option);
    // Favourites in rows 1 to 3 of the default list.
    const auto favorites = [](int selected) {
        // The range is half open, so {1, 4} holds rows 1, 2 and 3, and the row number minus 1 is
        // the place among the favourites. Selected row 2 is place 1, so moving up gives
        // "moveFavorite(1,0)"; row 1 is place 0, so moving down gives "moveFavorite(0,1)". Row 1
        // going up and row 3 going down are at an edge: consumed, but nothing moves.
        return [selected](test::RecordingHUDActions& a) {
            a.favoriteRowsValue = HUDActions::RowRange{1, 4};
            a.selectedIndexValue = selected;
        };
    };
    const auto scratchItem = [](test::RecordingHUDActions& a) {
        a.favoriteRowsValue = HUDActions::RowRange{1, 4};
        // Row 6 lies outside the favourites, so the move falls to the scratch item. Row 5 in
        // favorites(5) is outside too, but without scratchItemMoves the chord is passed on.
        a.selectedIndexValue = 6;
        a.scratchItemMoves = true;
    };
    const std::vector<Case> cases{
        {"a card on all cards", {.screen = Screen::allCards}, up, {"moveSelectedCard(-1)"}, true},
        {"a draft field", {.screen = Screen::edit}, down, {"moveDraftField(1)"}, true},
        {"without option", {.screen = Screen::allCards}, key(KeyCodes::upArrow, "", command), {}, false},
        {"with shift", {.screen = Screen::allCards}, key(KeyCodes::upArrow, "", command | option | shift), {}, false},
        {"a favourite up", {}, up, {"moveFavorite(1,0)"}, true, favorites(2)},
        {"a favourite down", {}, down, {"moveFavorite(0,1)"}, true, favorites(1)},
        {"the first favourite up", {}, up, {}, true, favorites(1)},
        {"the last favourite down", {}, down, {}, true, favorites(3)},
        {"a scratch item outside the favourites", {}, down, {"moveSelectedScratchItem(1)"}, true, scratchItem},
        {"a row that does not move", {}, down, {}, false, favorites(5)},
        {"locked", {.screen = Screen::allCards, .locked = true}, up, {}, false},
    };
    run(cases, [](HUDKeyTables& t, const KeyPress& k) { return t.handleKeyEquivalent(k); });
}

TEST_F(HUDKeyTablesTest, LessonKeysComeFirst)
{
    // The comma row shows the precedence: Ctrl+comma opens the settings in CtrlChords, but when
    // the lesson takes it, only the lesson's call may be recorded. The flags make the recorder's
    // lesson methods accept a key. The last two rows leave them unset, and then Ctrl with an arrow
    // must be refused without any recorded call.
    const std::vector<Case> cases{
        {"a lesson chord",
         {},
         cmd("x", shift),
         {"handleOnboardingShortcut(x)"},
         true,
         [](test::RecordingHUDActions& a) { a.onboardingShortcutActs = true; }},
        {"a lesson command",
         {},
         cmd(","),
         {"handleOnboardingCommand(,)"},
         true,
         [](test::RecordingHUDActions& a) { a.onboardingCommandActs = true; }},
        {"forward through the lessons",
         {},
         key(KeyCodes::rightArrow, "", command),
         {"moveOnboarding(true)"},
         true,
         [](test::RecordingHUDActions& a) { a.onboardingMoves = true; }},
        {"back through the lessons",
         {},
         key(KeyCodes::leftArrow, "", command),
         {"moveOnboarding(false)"},
         true,
         [](test::RecordingHUDActions& a) { a.onboardingMoves = true; }},
        // Without lessons to step the arrows are passed on.
        {"command left", {}, key(KeyCodes::leftArrow, "", command), {}, false},
        {"command right", {.screen = Screen::card}, key(KeyCodes::rightArrow, "", command), {}, false},
    };
    run(cases, [](HUDKeyTables& t, const KeyPress& k) { return t.handleKeyEquivalent(k); });
}

// Checks the two handlers that see a key before the text field does. They also need to know the
// state of that field, which is why these cases carry a KeyFocus.
TEST_F(HUDKeyTablesTest, Interceptors)
{
    const auto previewOpen = [](test::RecordingHUDActions& a) { a.previewVisible = true; };
    const KeyPress escape = key(KeyCodes::escape, "\x1b");
    const KeyPress space = key(KeyCodes::space, " ");
    // An empty query field is the one focus in which space may open a preview, because there it is
    // not part of a typed query.
    const HUDKeyTables::KeyFocus emptyField{.inOneLineField = true};
    // Marked text is what an input method is still composing. Escape and space belong to the input
    // method then, so both handlers must refuse them, even with a preview open. The field text
    // stays empty here, so the refusal can only come from the marked text.
    const HUDKeyTables::KeyFocus composing{.inOneLineField = true, .hasMarkedText = true};
    // Once something is typed, space has to reach the field as a character.
    const HUDKeyTables::KeyFocus typedField{.inOneLineField = true, .fieldText = "ban"};
    // run() hands its handler only a key, so the focus travels beside the case and the loop below
    // repeats the setup of run(). It passes the key as written, so State::repeat has no effect in
    // this table.
    struct Intercept {
        Case c;
        HUDKeyTables::KeyFocus focus;
    };
    // A refused space goes on to other handling. On a card, handleKeyDown opens the preview
    // instead, as PlainKeys checks. With a field selected there is nothing to preview, so the
    // space is left for the query field to type, although handleKeyDown swallows it in the same
    // state.
    const std::vector<Intercept> cases{
        {{"escape with the preview open", {}, escape, {"dismissPreview"}, true, previewOpen}, emptyField},
        {{"escape while composing", {}, escape, {}, false, previewOpen}, composing},
        {{"escape without a preview", {}, escape, {}, false}, emptyField},
        {{"another key with the preview open", {}, key(0, "a"), {}, false, previewOpen}, emptyField},
        {{"space in the empty field",
          {.row = Row::externalFile},
          space,
          {"stillThere(/tmp/report.pdf)", "presentPreview(/tmp/report.pdf)"},
          true},
         emptyField},
        {{"space idle",
          {.screen = Screen::idle, .row = Row::attachment},
          space,
          {"requestLease(Passport,preview)"},
          true},
         emptyField},
        {{"space with text typed", {.row = Row::externalFile}, space, {}, false}, typedField},
        {{"space while composing", {.row = Row::externalFile}, space, {}, false}, composing},
        {{"space outside a field", {.row = Row::externalFile}, space, {}, false}, {}},
        {{"space with shift", {.row = Row::externalFile}, key(KeyCodes::space, " ", shift), {}, false}, emptyField},
        {{"space on a card", {.screen = Screen::card, .row = Row::attachment}, space, {}, false}, emptyField},
        {{"space with nothing to preview", {.row = Row::field}, space, {}, false}, emptyField},
    };
    for (const Intercept& i : cases) {
        SCOPED_TRACE(i.c.name);
        test::RecordingHUDActions fresh;
        HUDKeyTables freshTables(fresh, preferences, *layouts, strings);
        arrange(fresh, i.c.state);
        if (i.c.more)
            i.c.more(fresh);
        // The preview handler is asked first, and the query field handler only when it refuses. A
        // key consumed by the first is therefore never seen by the second, and each row may record
        // the work of just one.
        const bool consumed =
            freshTables.interceptPreviewKey(i.c.key, i.focus) || freshTables.interceptQueryFieldKey(i.c.key, i.focus);
        EXPECT_EQ(consumed, i.c.consumed);
        EXPECT_EQ(fresh.calls, i.c.calls);
    }
}

// Checks the editing commands that a text field passes on, for the query field and for the card
// query field of the drop screen. Both sets run through the loop at the end.
TEST_F(HUDKeyTablesTest, FieldCommands)
{
    struct Command {
        const char* name;
        FieldCommand command;
        // Goes into the recorder for both fields, but only one drop row sets it.
        QString cardQuery;
        Calls calls;
        bool handled;
    };
    // The flag beside the selector tells whether the cursor is at the end of the text. It decides
    // the right arrow: at the end it opens the selected card, before the end it is refused so the
    // cursor can move.
    const std::vector<Command> queryField{
        {"right at the end", {Selector::moveRight, true}, {}, {"openSelectedCard"}, true},
        {"right before the end", {Selector::moveRight, false}, {}, {}, false},
        {"up", {Selector::moveUp, false}, {}, {"moveSelection(-1)"}, true},
        {"down", {Selector::moveDown, true}, {}, {"moveSelection(1)"}, true},
        {"tab", {Selector::tab, true}, {}, {"moveSection(1)"}, true},
        {"backtab", {Selector::backtab, true}, {}, {"moveSection(-1)"}, true},
        {"return", {Selector::returnKey, true}, {}, {"activateSelection"}, true},
        {"alt return", {Selector::altReturn, true}, {}, {"dragOutSelection"}, true},
        {"escape", {Selector::escape, true}, {}, {"dismiss(true,false)"}, true},
        {"another", {Selector::other, true}, {}, {}, false},
    };
    // Tab, backtab and alt return are swallowed here, although they act in the query field. Escape
    // works in two stages: with "ba" typed it only clears the query through "setDropQuery()", and
    // with nothing typed it dismisses the panel. The right arrow is refused even at the end of the
    // text.
    const std::vector<Command> dropField{
        {"up", {Selector::moveUp, true}, {}, {"moveSelection(-1)"}, true},
        {"down", {Selector::moveDown, true}, {}, {"moveSelection(1)"}, true},
        {"return", {Selector::returnKey, true}, {}, {"activateSelection"}, true},
        {"tab", {Selector::tab, true}, {}, {}, true},
        {"backtab", {Selector::backtab, true}, {}, {}, true},
        {"alt return", {Selector::altReturn, true}, {}, {}, true},
        {"escape with a card query", {Selector::escape, true}, "ba", {"setDropQuery()"}, true},
        {"escape", {Selector::escape, true}, {}, {"dismiss(true,false)"}, true},
        {"right", {Selector::moveRight, true}, {}, {}, false},
        {"another", {Selector::other, true}, {}, {}, false},
    };
    for (bool drop : {false, true}) {
        for (const Command& c : drop ? dropField : queryField) {
            SCOPED_TRACE(std::string(drop ? "drop field: " : "query field: ") + c.name);
            test::RecordingHUDActions fresh;
            HUDKeyTables freshTables(fresh, preferences, *layouts, strings);
            fresh.dropCardQueryValue = c.cardQuery;
            const bool handled =
                drop ? freshTables.handleDropFieldCommand(c.command) : freshTables.handleQueryFieldCommand(c.command);
            EXPECT_EQ(handled, c.handled);
            EXPECT_EQ(fresh.calls, c.calls);
            // Activity is noted even for a command the handler refuses, such as Selector::other.
            EXPECT_EQ(fresh.activityNotes, 1);
        }
    }
}

// Checks the size chords in two stages: first how a character and its modifiers map to a step,
// then what the step does to the stored scale.
TEST_F(HUDKeyTablesTest, InterfaceSizeChords)
{
    struct Chord {
        QString character;
        std::uint32_t chord;
        // Empty when the chord is no size chord.
        std::optional<Step> step;
    };
    // Plus is accepted with and without shift, since many keyboards need shift to type it and a
    // keypad does not. The equals sign, also taken as "larger", is refused with shift. Option
    // rules a chord out for both characters tried with it, and a letter is no size chord at all.
    const std::vector<Chord> chords{
        {"=", command, Step::larger},          {"=", command | shift, std::nullopt},
        {"+", command, Step::larger},          {"+", command | shift, Step::larger},
        {"+", command | option, std::nullopt}, {"-", command, Step::smaller},
        {"-", command | shift, std::nullopt},  {"0", command, Step::actualSize},
        {"0", command | option, std::nullopt}, {"a", command, std::nullopt},
    };
    for (const Chord& c : chords) {
        SCOPED_TRACE(c.character.toStdString() + " " + std::to_string(c.chord));
        // Called on the class itself, so the mapping needs neither a controller nor preferences.
        EXPECT_EQ(HUDKeyTables::interfaceSizeStep(c.character, c.chord), c.step);
    }

    struct Press {
        const char* name;
        // The scale set before the key, and `to` is the scale expected after it. Equal values mean
        // the key must change nothing.
        double from;
        KeyPress key;
        double to;
        Calls calls;
        bool consumed;
        bool locked;
    };
    // The steps run 1.0, 1.15, 1.3. A chord that cannot change the scale, at either end or when it
    // is already at actual size, beeps but is still consumed. The shifted minus is no size chord,
    // so it is passed on without a beep. Unlike most chords, these also work while locked.
    const std::vector<Press> presses{
        {"larger", 1.0, cmd("="), 1.15, {}, true, false},
        {"larger with shift", 1.15, cmd("+", shift), 1.3, {}, true, false},
        {"smaller", 1.15, cmd("-"), 1.0, {}, true, false},
        {"actual size", 1.3, cmd("0"), 1.0, {}, true, false},
        {"larger at the largest", 1.3, cmd("="), 1.3, {"beep"}, true, false},
        {"smaller at the smallest", 1.0, cmd("-"), 1.0, {"beep"}, true, false},
        {"actual size already", 1.0, cmd("0"), 1.0, {"beep"}, true, false},
        {"smaller with shift does nothing", 1.15, cmd("-", shift), 1.15, {}, false, false},
        {"while locked", 1.0, cmd("="), 1.15, {}, true, true},
        {"smaller while locked", 1.3, cmd("-"), 1.15, {}, true, true},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        // The preferences are shared by the rows, so each row sets its own starting point;
        // otherwise a row would begin at the scale the row before it left.
        preferences.setUiScale(p.from);
        test::RecordingHUDActions fresh;
        fresh.locked = p.locked;
        HUDKeyTables freshTables(fresh, preferences, *layouts, strings);
        EXPECT_EQ(freshTables.handleKeyEquivalent(p.key), p.consumed);
        // Compares with a tolerance of a few rounding steps, so a scale reached by arithmetic need
        // not match 1.15 or 1.3 bit for bit.
        EXPECT_DOUBLE_EQ(preferences.uiScale(), p.to);
        EXPECT_EQ(fresh.calls, p.calls);
    }
}

TEST_F(HUDKeyTablesTest, EveryHandlerNotesActivityFirst)
{
    // Makes the first key also mark the panel as used. The expected calls put that marking before
    // the key's own action.
    actions.hovered = true;
    EXPECT_TRUE(tables.handleKeyDown(key(KeyCodes::downArrow, "")));
    EXPECT_EQ(actions.activityNotes, 1);
    // A panel opened by hovering is marked as used once.
    EXPECT_EQ(actions.calls, (Calls{"setUserInteracted(true)", "stopHoverWatch", "moveSelection(1)"}));

    // Empties the list of calls but not activityNotes, which goes on from 1. `hovered` is not set
    // again either, yet the calls below contain no second "setUserInteracted(true)".
    actions.calls.clear();
    EXPECT_TRUE(tables.handleKeyEquivalent(cmd("l")));
    EXPECT_TRUE(tables.handleQueryFieldCommand({Selector::moveUp, true}));
    EXPECT_TRUE(tables.handleDropFieldCommand({Selector::moveUp, true}));
    // Set only now, so that the Escape below has a preview to close and the handlers above ran
    // without one.
    actions.previewVisible = true;
    EXPECT_TRUE(tables.interceptPreviewKey(key(KeyCodes::escape, "\x1b"), {}));
    // One note from the arrow key before the clear, then one each from the chord, the two field
    // commands and the preview key: 1 + 4 = 5.
    EXPECT_EQ(actions.activityNotes, 5);
    EXPECT_EQ(actions.calls, (Calls{"lockNow", "moveSelection(-1)", "moveSelection(-1)", "dismissPreview"}));

    // A key that is no chord, or no Escape for the preview, is not looked at.
    EXPECT_FALSE(tables.handleKeyEquivalent(key(0, "l")));
    // Refused keys leave the count at 5, because these two handlers turn them away before noting
    // activity. The field command handlers differ: they note it even for a command they refuse.
    EXPECT_FALSE(tables.interceptPreviewKey(key(0, "a"), {}));
    EXPECT_EQ(actions.activityNotes, 5);
}

// Showing an attachment takes two steps: the key only requests a lease, and the preview opens when
// the completion delivers it. The recorder stores that completion, so the test decides when it
// runs, both before and after the controller's end.
TEST_F(HUDKeyTablesTest, APreviewLeaseIsShownWhileTheControllerLives)
{
    StashAttachment passport;
    passport.title = "Passport";
    // Makes a preview lease on a made-up path. Its callback does nothing, so no file has to exist
    // or be cleaned up.
    const auto lease = [] {
        return std::make_shared<AttachmentLease>("/tmp/lease/passport.pdf", AttachmentPurpose::preview,
                                                 [](AttachmentLease&) {});
    };

    actions.selectedAttachmentValue = passport;
    // These two are ASSERT because the next step calls the stored completion, and calling an empty
    // std::function throws.
    ASSERT_TRUE(tables.handleKeyDown(key(KeyCodes::space, " ")));
    ASSERT_TRUE(actions.leaseCompletion);
    actions.leaseCompletion(lease());
    // The path comes from the lease, not from the attachment, so this also shows that the
    // delivered lease is what gets presented.
    EXPECT_EQ(actions.calls, (Calls{"requestLease(Passport,preview)", "presentPreview(/tmp/lease/passport.pdf)"}));

    // Declared outside the block so that it outlives the controller and the tables made inside.
    std::function<void(std::shared_ptr<AttachmentLease>)> late;
    {
        test::RecordingHUDActions gone;
        HUDKeyTables goneTables(gone, preferences, *layouts, strings);
        gone.selectedAttachmentValue = passport;
        goneTables.handleKeyDown(key(KeyCodes::space, " "));
        // Copied out because the recorder's own copy is destroyed with it. At the closing brace
        // the tables go first and then the recorder, so the completion must not reach either of
        // them when it is called below.
        late = gone.leaseCompletion;
    }
    late(lease()); // the controller is gone: nothing to show it in
}

} // namespace
} // namespace pelk::hudKeyTablesTest
