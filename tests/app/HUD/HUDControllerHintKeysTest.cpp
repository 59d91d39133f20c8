// The footers' words against the real controller and key tables: the chord
// a clause names, typed, does what its words say.
#include "tests/app/HUD/ActionsFixture.h"

#include "app/HUD/KeyHint.h"
#include "app/HUD/State/CardScreenLogic.h"
#include "app/HUD/State/HUDKeyTables.h"
#include "app/HUD/State/SearchFooter.h"
#include "app/HUD/State/ShortcutChord.h"
#include "app/Platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <functional>

namespace hudControllerHintKeysTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Joins the footer texts to the key tables: a test takes the hints for the current selection,
// finds a clause by its words and types the chord written in front of them. `makeWithKeys` has to
// run before any key is typed, since it creates the tables.
class HUDControllerHintKeysTest : public ActionsFixture {
protected:
    // Builds the controller and routes its key handlers to new tables that act on that same
    // controller. The handlers keep a plain pointer to the tables, so they are valid only as long
    // as `tables` holds this object.
    HUDController& makeWithKeys()
    {
        HUDController& controller = make();
        tables = std::make_unique<HUDKeyTables>(controller.actions(), preferences, *layouts, strings);
        HUDKeyTables* keys = tables.get();
        controller.setKeyHandlers({
            .keyDown = [keys](const KeyPress& key) { return keys->handleKeyDown(key); },
            .keyEquivalent = [keys](const KeyPress& key) { return keys->handleKeyEquivalent(key); },
            .queryFieldCommand = {},
            .dropFieldCommand = {},
        });
        return controller;
    }

    // Types the chord of the clause of `hint` whose words are `words`, as
    // the panel passes a typed key on: chords with Ctrl as key equivalents.
    void typeClause(const QString& hint, const QString& words)
    {
        SCOPED_TRACE(hint.toStdString());
        for (const QString& clause : KeyHint::clauses(hint)) {
            const std::vector<KeyHint::Part> parts = KeyHint::parts(clause);
            // A clause needs a chord and words to be typed. The words must match in full, so
            // asking for "open" does not pick "open card".
            if (parts.size() < 2 || parts[1].string != words)
                continue;
            const std::optional<ShortcutChord> chord = ShortcutChord::parse(parts.front().string);
            ASSERT_TRUE(chord) << clause.toStdString();
            if (chord->modifiers & KeyCodes::command)
                tables->handleKeyEquivalent(chord->keyPress());
            else
                tables->handleKeyDown(chord->keyPress());
            // Some of what a key sets off waits in the main queue, so it is run here before the
            // test looks at the result.
            mainQueue.runUntilIdle();
            return;
        }
        // A clause that is not in the footer fails the test; otherwise a hint that had disappeared
        // would pass without any key being typed.
        FAIL() << "no clause \"" << words.toStdString() << "\"";
    }

    // Builds the search footer from the present query and selection, so it has to be called after
    // the row is selected. With no selection the hints get a null row.
    QString searchHints()
    {
        const std::optional<HUDRow> row = state().selectedRow();
        return SearchFooter::footerLeading(state().query(),
                                           SearchFooter::rowHints(strings, row ? &*row : nullptr, true, std::nullopt));
    }

    // Gives one side of the card screen's footer for the selected row. The pointer passed on
    // refers to the local copy of that row, which lives until the text has been returned.
    QString cardHints(bool trailing)
    {
        const std::optional<HUDRow> row = state().selectedRow();
        const HUDRow* selected = row ? &*row : nullptr;
        return trailing ? CardScreenLogic::footerTrailing(strings, selected)
                        : CardScreenLogic::footerLeading(strings,
                                                         {.hasOpenCard = true, .selected = selected, .clearing = {}});
    }

    static StashField typed(std::string name, std::string value, FieldType type)
    {
        StashField made = field(std::move(name), std::move(value));
        made.type = type;
        return made;
    }

    std::unique_ptr<HUDKeyTables> tables;
};

// Makes the row that a list would show for this field, to get its id or to look up its index.
HUDRow fieldRow(const StashCard& card, std::size_t index) { return HUDRow{HUDRow::Field{card.id, card.fields[index]}}; }

TEST_F(HUDControllerHintKeysTest, TheRevealClauseOfASensitiveFieldShowsItOnACardWithAFile)
{
    // A card with a file: Space previews the file there, so the clause must
    // name the key that reveals.
    SharedCard card = addCardWithFile("Passport", "scan.pdf", "not really a document").first;
    // The helper's card has no sensitive field, so a copy gets one and is saved. The card is then
    // read again, because the first pointer still shows the old fields.
    StashCard edited = *card;
    edited.fields = {field("Number", "X1234567", true)};
    ASSERT_TRUE(store.save(edited));
    card = store.card(card->id);
    makeWithKeys();
    openPanel();
    showCard(*card, fieldRow(*card, 0).id());

    // The hint is a chord followed by words. `section(u' ', 1)` drops everything before the first
    // space, leaving the words that `typeClause` looks for.
    typeClause(cardHints(true), strings.say("revealHint", QStringLiteral("10")).section(u' ', 1));
    EXPECT_TRUE(state().isRevealed(card->fields[0].id));
    EXPECT_EQ(state().screen(), HUDScreen::card);
}

TEST_F(HUDControllerHintKeysTest, TheOpenCardClauseOfAFieldRowOpensItsCard)
{
    const SharedCard card = addCard("Bank", {field("IBAN", "DE00")});
    makeWithKeys();
    openPanel();
    search(QStringLiteral("IBAN"));
    hud->list().select(indexOf(fieldRow(*card, 0)));

    typeClause(searchHints(), QStringLiteral("open card"));
    EXPECT_EQ(state().screen(), HUDScreen::card);
    EXPECT_EQ(state().openCardID(), card->id);
}

// The same clause is tried from the search list and from the card screen. `opened` is not cleared
// in between, so its size goes from 1 to 2 and shows that each chord opened the link once.
TEST_F(HUDControllerHintKeysTest, TheActionClauseOfALinkFieldOpensTheLink)
{
    const SharedCard card = addCard("Shop", {typed("Site", "https://example.com", FieldType::url)});
    const QString openLink = strings.say("openLinkAction");
    const QUrl link(QStringLiteral("https://example.com"));
    makeWithKeys();

    openPanel();
    search(QStringLiteral("Site"));
    hud->list().select(indexOf(fieldRow(*card, 0)));
    typeClause(searchHints(), openLink);
    ASSERT_EQ(opened.size(), 1u) << "search list";
    EXPECT_EQ(opened.back(), link);

    openPanel();
    showCard(*card, fieldRow(*card, 0).id());
    typeClause(cardHints(false), openLink);
    ASSERT_EQ(opened.size(), 2u) << "card screen";
    EXPECT_EQ(opened.back(), link);
}

// With a file selected, on its card and in the search list: the clause
// that says "open" opens the file, the ones that say "copy file" and "put
// on clipboard" put it on the clipboard (this desktop has no drag from the
// keys), and neither does the other's work.
TEST_F(HUDControllerHintKeysTest, TheFileClausesOpenAndCopyTheSelectedFile)
{
    const auto [card, file] = addCardWithFile("Passport", "scan.txt", "not really a document");
    const HUDRow fileRow{HUDRow::Attachment{card->id, file}};
    makeWithKeys();
    // Each function brings its screen up afresh with the file selected and returns the hints, so
    // every key below starts from the same state whatever the key before it did.
    const std::function<QString()> footers[] = {
        [&] {
            openPanel();
            showCard(*card, fileRow.id());
            return cardHints(false);
        },
        [&] {
            openPanel();
            search(QStringLiteral("scan"));
            hud->list().select(indexOf(fileRow));
            return searchHints();
        },
    };
    for (const auto& show : footers) {
        const QString hints = show();
        SCOPED_TRACE(hints.toStdString());
        opened.clear();
        // Plain text replaces whatever the clipboard held, so a file list found afterwards must
        // come from the key just typed and not from an earlier step.
        systemClipboard.copyElsewhere("before");
        typeClause(hints, QStringLiteral("copy file"));
        settleLeases();
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(systemClipboard.formats().contains(QStringLiteral("text/uri-list")));
        hud->list().releaseHeldFiles();

        // Alt+↩ is no chord a click on the footer performs: typed here.
        systemClipboard.copyElsewhere("before");
        // The words are checked here because `typeClause` is not used for this chord. Calling
        // `show()` also restores the selection before the key is typed.
        EXPECT_TRUE(KeyHint::clauses(show()).contains(QStringLiteral("Alt+↩ put on clipboard")));
        KeyPress altReturn;
        altReturn.keyCode = KeyCodes::returnKey;
        altReturn.modifiers = KeyCodes::option;
        tables->handleKeyDown(altReturn);
        mainQueue.runUntilIdle();
        settleLeases();
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(systemClipboard.formats().contains(QStringLiteral("text/uri-list")));
        hud->list().releaseHeldFiles();

        const QString again = show();
        typeClause(again, QStringLiteral("open"));
        settleLeases();
        ASSERT_EQ(opened.size(), 1u);
        // Only the file name is compared, not the path that was opened.
        EXPECT_EQ(opened.back().fileName(), "scan.txt");
        hud->list().releaseHeldFiles();
    }
}

TEST_F(HUDControllerHintKeysTest, ALetterTypedOffTheSearchScreenStartsTheSearchWithIt)
{
    const SharedCard card = addCard("Bank", {field("IBAN", "DE00")});
    makeWithKeys();
    openPanel();
    showCard(*card, fieldRow(*card, 0).id());

    // The letter is typed without modifiers on the card screen. It must both switch to the search
    // and become its query, so the first keystroke is not lost.
    tables->handleKeyDown(KeyPress{0, QStringLiteral("b"), QStringLiteral("b"), 0, false});
    mainQueue.runUntilIdle();
    EXPECT_EQ(state().screen(), HUDScreen::search);
    EXPECT_EQ(state().query(), QStringLiteral("b"));
}

} // namespace

} // namespace hudControllerHintKeysTest
