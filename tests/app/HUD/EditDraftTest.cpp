/*
 * Checks how a draft is filled from a card, turned back into one, compared with its opening state
 * and cut loose from a deleted card. A draft starts from the card constructor; opened() then adds
 * the baseline that change detection and alias keeping depend on. card() produces the card to
 * save, trimming text, dropping fields with blank values and asking a caller's function for types
 * that are still unsettled. content() gives the comparable part of a draft, and several tests set
 * it against openedAs. A manual clock makes creation times exact.
 */
#include "app/HUD/State/EditDraft.h"

#include "tests/doubles/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

namespace editDraftTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Aliases = std::vector<std::string>;

StashField field(std::string name, std::string value, FieldType type = FieldType::text)
{
    return StashField{.name = std::move(name), .value = std::move(value), .type = type};
}

// The id comes from DraftField::blank(). Fields are unsettled by default, which is what lets
// card() ask for a guess when the type is plain text.
DraftField draftField(std::string name, std::string value, FieldType type = FieldType::text, bool settled = false)
{
    DraftField out = DraftField::blank();
    out.name = std::move(name);
    out.value = std::move(value);
    out.type = type;
    out.typeIsSettled = settled;
    return out;
}

// A guess that knows e-mail addresses, as the capture parser does.
FieldType guessMail(std::string_view, std::string_view value)
{
    return value.find('@') != std::string_view::npos ? FieldType::email : FieldType::text;
}

// The draft the controller puts on the edit screen for a stored card.
EditDraft opened(const StashCard& card)
{
    EditDraft draft(card);
    // The card constructor leaves openedAs empty and openedCard unset, so without these steps the
    // draft would have no baseline to be compared with.
    draft.openedAs = draft.content();
    for (const DraftField& f : draft.fields)
        draft.openedFieldIDs.insert(f.id);
    // Keeping the card lets a save return its aliases as they were while the keywords line is
    // unchanged.
    draft.openedCard = card;
    return draft;
}

TEST(EditDraftTest, SplitCutsAtTheFourCommasAsCharacters)
{
    const struct {
        const char* why;
        std::string keywords;
        Aliases expected;
    } cases[] = {
        {"mixed separators",
         "alpha, beta\uFF0Cgamma \u3001delta\uFF64  epsilon",
         {"alpha", "beta", "gamma", "delta", "epsilon"}},
        {"only separators and spaces", " , \uFF0C\t\u3001 \uFF64 ,", {}},
        {"empty", "", {}},
        {"duplicates and case stay", "bank, Bank, bank", {"bank", "Bank", "bank"}},
        {"a line break is kept", "home\nwork", {"home\nwork"}},
        {"spaces around a word", "   word \t", {"word"}},
        {"any space separator is trimmed", "\u3000x\u00A0,\u2003y", {"x", "y"}},
        {"a comma with a combining mark is none", "a,\u0301b, c", {"a,\u0301b", "c"}},
        {"adjacent separators", ",,a,,b,,", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(EditDraft::split(c.keywords), c.expected);
    }
}

TEST(EditDraftTest, ADraftOfACardCopiesItAndSettlesItsTypes)
{
    const Uuid letter = Uuid::random();
    const StashCard card{.title = "Bank",
                         .subtitle = "Main street",
                         .isFavorite = true,
                         .aliases = {"savings", "ACME Bank"},
                         .fields = {field("IBAN", "DE00", FieldType::accountNumber)},
                         .attachments = {StashAttachment{.id = letter, .title = "Letter"}},
                         .createdAt = Date{1'600'000'000.0}};
    // Uses the bare constructor rather than opened(), so the last two checks show what it leaves
    // for its caller to fill in.
    const EditDraft draft(card);
    EXPECT_EQ(draft.cardID, card.id);
    EXPECT_FALSE(draft.isNew());
    // The aliases are joined into one line with a comma and a space.
    EXPECT_EQ(draft.keywords, "savings, ACME Bank");
    EXPECT_EQ(draft.subtitle, card.subtitle);
    EXPECT_TRUE(draft.isFavorite);
    ASSERT_EQ(draft.fields.size(), 1u);
    EXPECT_EQ(draft.fields[0].id, card.fields[0].id);
    EXPECT_EQ(draft.fields[0].type, FieldType::accountNumber);
    // The stored type counts as decided, so a later save does not guess over it.
    EXPECT_TRUE(draft.fields[0].typeIsSettled);
    EXPECT_EQ(draft.attachments, card.attachments);
    EXPECT_EQ(draft.createdAt, card.createdAt);
    EXPECT_EQ(draft.focus, EditFocus::title());
    EXPECT_EQ(draft.openedAs, EditDraft::Content{});
    EXPECT_EQ(draft.openedCard, std::nullopt);
}

TEST(EditDraftTest, AnAliasHoldingACommaSurvivesAnUntouchedSave)
{
    const ManualClock clock;
    EditDraft draft = opened(StashCard{.title = "Smith", .aliases = {"Smith, John"}});
    // The line reads "Smith, John", which splitting would turn into two aliases. Because it was
    // not edited, the stored single alias is returned instead.
    EXPECT_EQ(draft.card(clock, EditDraft::keepText).aliases, Aliases{"Smith, John"});

    draft.keywords = "Smith, John, JS";
    // One edit is enough for the whole line to be split again: the alias that held a comma is not
    // kept together, and three come out.
    EXPECT_EQ(draft.card(clock, EditDraft::keepText).aliases, (Aliases{"Smith", "John", "JS"}));

    // Without the opened card the line is always split.
    EditDraft fresh;
    fresh.keywords = "Smith, John";
    EXPECT_EQ(fresh.card(clock, EditDraft::keepText).aliases, (Aliases{"Smith", "John"}));
}

TEST(EditDraftTest, SavingTrimsTitlesAndNamesButNeverValues)
{
    const ManualClock clock;
    EditDraft draft;
    draft.title = " \tTitle\n";
    draft.fields = {
        draftField("Blank", " \n\t\u2028 "),  // a blank value: dropped, name or not
        draftField("  ", "has a value"),      // a blank name: kept, trimmed to empty
        draftField("  User\t", "  padded  "), // the name trimmed, the value as typed
    };
    const StashCard card = draft.card(clock, EditDraft::keepText);
    // The space and tab in front go, but the line break at the end stays: trimming a title removes
    // spaces and tabs, not line breaks. The blank test for values is wider, since a value of only
    // spaces, line breaks and a tab is dropped.
    EXPECT_EQ(card.title, "Title\n");
    ASSERT_EQ(card.fields.size(), 2u);
    EXPECT_EQ(card.fields[0].name, "");
    // The first field was dropped, so the card's field 0 is the draft's field 1, still under its
    // own id.
    EXPECT_EQ(card.fields[0].id, draft.fields[1].id);
    EXPECT_EQ(card.fields[1].name, "User");
    EXPECT_EQ(card.fields[1].value, "  padded  ");
}

TEST(EditDraftTest, AnUnsettledPlainFieldTakesTheGuessedType)
{
    const ManualClock clock;
    EditDraft draft;
    draft.fields = {
        draftField("Mail", "me@example.com"),
        draftField("Mail", "me@example.com", FieldType::text, true),
        draftField("Mail", "me@example.com", FieldType::url),
    };
    // Records every call of the guess, to show which fields were asked about as well as what came
    // of it.
    std::vector<std::pair<std::string, std::string>> asked;
    const StashCard card = draft.card(clock, [&](std::string_view name, std::string_view value) {
        asked.emplace_back(name, value);
        return guessMail(name, value);
    });
    // Three fields with the same address end up differently: the unsettled text field becomes an
    // e-mail, the settled one stays text, and the one already a URL keeps its type.
    EXPECT_EQ(card.fields[0].type, FieldType::email);
    EXPECT_EQ(card.fields[1].type, FieldType::text);
    EXPECT_EQ(card.fields[2].type, FieldType::url);
    EXPECT_EQ(asked.size(), 1u) << "only the unsettled plain field is guessed";

    // The untrimmed name and value are what the guess reads.
    draft.fields = {draftField(" Mail ", " me@example.com ")};
    asked.clear();
    (void)draft.card(clock, [&](std::string_view name, std::string_view value) {
        asked.emplace_back(name, value);
        return FieldType::text;
    });
    ASSERT_EQ(asked.size(), 1u);
    // The saved name would be trimmed to "Mail", but the guess receives the surrounding spaces
    // too.
    EXPECT_EQ(asked[0], (std::pair<std::string, std::string>{" Mail ", " me@example.com "}));
}

TEST(EditDraftTest, ANewDraftGetsANewIdAndTheTimeOnEverySave)
{
    ManualClock clock(Date{1'700'000'000.0});
    EditDraft draft;
    // A time on a new draft is ignored: the first save below is stamped by the clock, not with
    // 1,000.
    draft.createdAt = Date{1'000.0};
    const StashCard first = draft.card(clock, EditDraft::keepText);
    clock.advance(60);
    const StashCard second = draft.card(clock, EditDraft::keepText);
    // card() draws a fresh id each time for a new draft, so a caller that needs one identity must
    // keep the card it got rather than call again.
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.createdAt, Date{1'700'000'000.0});
    EXPECT_EQ(second.createdAt, Date{1'700'000'060.0});

    // A stored card keeps its id and its time, or gets the time when it has none.
    EditDraft stored = opened(StashCard{.title = "Bank", .createdAt = Date{5'000.0}});
    EXPECT_EQ(stored.card(clock, EditDraft::keepText).id, *stored.cardID);
    EXPECT_EQ(stored.card(clock, EditDraft::keepText).createdAt, Date{5'000.0});
    stored.createdAt.reset();
    // With no stored time the clock's present one is used, here 60 seconds after the start.
    EXPECT_EQ(stored.card(clock, EditDraft::keepText).createdAt, clock.now());
}

TEST(EditDraftTest, ContentTellsWhatTheUserChanged)
{
    EditDraft draft = opened(StashCard{.title = "Bank", .fields = {field("PIN", "1234"), field("User", "me")}});
    // Having no pending files gives an unset list, not an empty one. That is what lets the content
    // equal openedAs again once the file is removed further down.
    EXPECT_EQ(draft.content().files, std::nullopt);

    const PendingAttachment letter{.sourceURL = "/tmp/letter.pdf", .fileName = "letter.pdf"};
    draft.pendingAttachments.push_back(letter);
    // A pending file counts as a change of content, although hasUnsavedTyping() does not count it
    // when it was added after opening.
    EXPECT_NE(draft.content(), draft.openedAs);
    ASSERT_TRUE(draft.content().files);
    EXPECT_EQ(*draft.content().files, std::vector<std::filesystem::path>{"/tmp/letter.pdf"});
    draft.pendingAttachments.clear();
    EXPECT_EQ(draft.content(), draft.openedAs);

    // Ids, source attachments and settled types are not content; order is.
    draft.fields[0].typeIsSettled = false;
    draft.fields[0].sourceAttachmentID = Uuid::random();
    draft.fields[1].id = Uuid::random();
    // These members can change without the user having changed any text, flag or order, so they
    // must not make the draft look edited.
    EXPECT_EQ(draft.content(), draft.openedAs);
    std::swap(draft.fields[0], draft.fields[1]);
    EXPECT_NE(draft.content(), draft.openedAs);

    // Texts compare by canonical equivalence.
    EditDraft accented = opened(StashCard{.title = "Caf\u00E9"});
    // An e followed by U+0301 shows the same letter as U+00E9 in different bytes; a plain
    // comparison of strings would report a change here.
    accented.title = "Cafe\u0301";
    EXPECT_EQ(accented.content(), accented.openedAs);
}

TEST(EditDraftTest, AnEmptyFileListIsNotAnAbsentOne)
{
    EditDraft::Content absent;
    EditDraft::Content empty;
    // Sets the optional to a list with nothing in it, which is a different value from an optional
    // never set.
    empty.files.emplace();
    EXPECT_NE(absent, empty);
}

TEST(EditDraftTest, TheFocusOrderStepsThroughTitleKeywordsFieldsAndAttachments)
{
    const StashAttachment letter{.title = "Letter"};
    EditDraft draft(
        StashCard{.title = "Bank", .fields = {field("PIN", "1"), field("User", "me")}, .attachments = {letter}});
    // A pending file is added to show that it gets no stop of its own: the order ends with the
    // stored attachment.
    draft.pendingAttachments.push_back(PendingAttachment{.sourceURL = "/tmp/x.pdf"});
    const Uuid pin = draft.fields[0].id, user = draft.fields[1].id;
    EXPECT_EQ(draft.focusOrder(),
              (std::vector<EditFocus>{EditFocus::title(), EditFocus::keywords(), EditFocus::fieldName(pin),
                                      EditFocus::fieldValue(pin), EditFocus::fieldName(user),
                                      EditFocus::fieldValue(user), EditFocus::attachment(letter.id)}));
}

TEST(EditDraftTest, DetachingMakesADraftOfANewCardAndKeepsTheFocusOnItsField)
{
    const StashAttachment letter{.title = "Letter"};
    StashField read = field("IBAN", "DE00");
    // Ties the field to the attachment, so that detaching has a link to clear.
    read.sourceAttachmentID = letter.id;
    EditDraft draft = opened(StashCard{.title = "Bank", .fields = {field("PIN", "1"), read}, .attachments = {letter}});
    draft.pendingAttachments.push_back(PendingAttachment{.sourceURL = "/tmp/x.pdf"});
    draft.deleteArmed = true;
    draft.capturedFrom = "Bank IBAN DE00";
    const Uuid oldPin = draft.fields[0].id, oldIban = draft.fields[1].id;
    draft.focus = EditFocus::fieldValue(oldIban);
    // Taken before detaching, to show that the new ids and the lost attachments leave the content
    // untouched.
    const EditDraft::Content before = draft.content();

    // Turns the draft into that of a new card: the card's id, its attachments and the record of
    // its opening go, and every field gets a new id.
    draft.detachFromDeletedCard();
    EXPECT_TRUE(draft.isNew());
    EXPECT_TRUE(draft.attachments.empty());
    EXPECT_TRUE(draft.openedFieldIDs.empty());
    EXPECT_EQ(draft.openedCard, std::nullopt);
    ASSERT_EQ(draft.fields.size(), 2u);
    EXPECT_NE(draft.fields[0].id, oldPin);
    EXPECT_NE(draft.fields[1].id, oldIban);
    EXPECT_EQ(draft.fields[1].sourceAttachmentID, std::nullopt);
    EXPECT_TRUE(draft.fields[1].typeIsSettled);
    // The focus named the old id of the second field, so it has to be moved to the new id at the
    // same position or it would point at nothing.
    EXPECT_EQ(draft.focus, EditFocus::fieldValue(draft.fields[1].id));
    // The rest stays as it was.
    EXPECT_EQ(draft.content(), before);
    EXPECT_EQ(draft.pendingAttachments.size(), 1u);
    EXPECT_TRUE(draft.deleteArmed);
    EXPECT_EQ(draft.capturedFrom, "Bank IBAN DE00");

    EditDraft small(StashCard{.fields = {field("PIN", "1")}, .attachments = {letter}});
    const struct {
        const char* why;
        EditFocus before;
        // The new id exists only after detaching, so the table cannot hold it; this flag tells the
        // loop to build the expected focus from the detached draft.
        bool followsPin; // else `otherwise`
        EditFocus otherwise;
    } cases[] = {
        {"a field's name", EditFocus::fieldName(small.fields[0].id), true, {}},
        {"an attachment", EditFocus::attachment(letter.id), false, EditFocus::title()},
        {"a field the draft does not have", EditFocus::fieldName(Uuid::random()), false, EditFocus::title()},
        {"the keywords", EditFocus::keywords(), false, EditFocus::keywords()},
        {"the title", EditFocus::title(), false, EditFocus::title()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case detaches its own copy. The ids in the table belong to the fields of `small`,
        // which therefore has to stay as it is.
        EditDraft detached = small;
        detached.focus = c.before;
        detached.detachFromDeletedCard();
        // A focus whose target is gone, be it an attachment or an unknown field, falls back to the
        // title; the keywords and the title need no target and stay.
        EXPECT_EQ(detached.focus, c.followsPin ? EditFocus::fieldName(detached.fields[0].id) : c.otherwise);
    }
}

TEST(EditDraftTest, FocusesAreEqualAndHashAlikeByCaseAndId)
{
    const Uuid id = Uuid::random();
    const std::unordered_set<EditFocus> focuses{EditFocus::title(),        EditFocus::keywords(),
                                                EditFocus::fieldName(id),  EditFocus::fieldValue(id),
                                                EditFocus::attachment(id), EditFocus::fieldName(Uuid::random()),
                                                EditFocus::fieldName(id)};
    // Seven are listed, but the name of the first field appears twice, so six remain. The same id
    // under another case is a different focus.
    EXPECT_EQ(focuses.size(), 6u);
    // The id is read back from lower case, so the lookup rests on the value of the id and not on
    // its spelling.
    EXPECT_TRUE(focuses.contains(EditFocus::fieldValue(*Uuid::parse(id.lower()))));
    EXPECT_EQ(std::hash<EditFocus>{}(EditFocus::attachment(id)), std::hash<EditFocus>{}(EditFocus::attachment(id)));
}

TEST(EditDraftTest, DraftFieldsAreEqualAndHashAlikeUpToCanonicalEquivalence)
{
    DraftField composed = draftField("Caf\u00E9", "cr\u00E8me");
    DraftField decomposed = composed;
    decomposed.name = "Cafe\u0301";
    decomposed.value = "cre\u0300me";
    EXPECT_EQ(composed, decomposed);
    // Equal fields must hash alike or an unordered container could miss one of them, so the hash
    // has to follow the same equivalence as the comparison.
    EXPECT_EQ(std::hash<DraftField>{}(composed), std::hash<DraftField>{}(decomposed));
    decomposed.typeIsSettled = true;
    // The settled mark counts when two fields are compared, although content() leaves it out.
    EXPECT_NE(composed, decomposed);
}

TEST(EditDraftTest, UnsavedTypingOfNewAndStoredDrafts)
{
    StashCard card;
    card.title = "Bank";
    card.fields = {field("PIN", "1234")};
    const PendingAttachment waiting{.sourceURL = "/tmp/a.txt", .fileName = "a.txt"};
    struct Case {
        const char* what;
        // Builds the draft when its case runs, so no case shares a draft with another.
        std::function<EditDraft()> make;
        bool unsaved;
    };
    // For a new draft, a title, keywords or a value counts as soon as it is not empty, even if it
    // is only a space or a line break, while field names alone do not count. A stored draft is
    // judged by what differs from its opening; a file added later is not typing.
    const std::vector<Case> cases = {
        {"new, names only",
         [] {
             EditDraft d;
             d.fields = {draftField("User", "")};
             return d;
         },
         false},
        {"new, a blank title",
         [] {
             EditDraft d;
             d.title = " ";
             return d;
         },
         true},
        {"new, keywords",
         [] {
             EditDraft d;
             d.keywords = "k";
             return d;
         },
         true},
        {"new, a value",
         [] {
             EditDraft d;
             d.fields = {draftField("", "\n")};
             return d;
         },
         true},
        {"stored, unchanged", [&] { return opened(card); }, false},
        {"stored, unchanged with a waiting file",
         [&] {
             EditDraft d = opened(card);
             d.pendingAttachments = {waiting};
             return d;
         },
         false},
        {"stored, a value changed",
         [&] {
             EditDraft d = opened(card);
             d.fields[0].value = "9";
             return d;
         },
         true},
        {"stored, a flag changed",
         [&] {
             EditDraft d = opened(card);
             d.isFavorite = true;
             return d;
         },
         true},
        {"stored, opened with files",
         [&] {
             EditDraft d = opened(card);
             d.pendingAttachments = {waiting};
             // Takes the baseline again with the file in it. The content now equals openedAs, yet
             // the draft must still count as unsaved: files that were there at opening have not
             // been stored.
             d.openedAs = d.content();
             return d;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.make().hasUnsavedTyping(), c.unsaved);
    }
}

} // namespace

} // namespace editDraftTest
