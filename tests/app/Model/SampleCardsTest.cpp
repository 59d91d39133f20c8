/*
 * Checks how a new drawer gets its sample cards and how samples the user has not edited are
 * recognised later. The fixture puts a stub artist into the store's seeding hook, so opening a
 * drawer seeds it with known bytes and a known time, and the tests compare the cards, files and
 * ids that result. The tests of UntouchedSamples work without a store: they make the cards
 * directly, change them and ask which ones still count as samples. The last test joins both halves
 * by editing and deleting seeded cards through the store.
 */
#include "tests/app/Model/StoreFixture.h"

#include "app/Design/SampleArtist.h"
#include "app/Model/SampleCards.h"
#include "app/Model/UntouchedSamples.h"

#include "core/Platform/FileTree.h"

#include <algorithm>
#include <functional>

namespace sampleCardsTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Hands out fixed bytes for the two files, or none for a file it is told
// to refuse, and counts its drawings.
class StubArtist final : public SampleArtist {
public:
    std::optional<Bytes> passportScan() override
    {
        // Counted before the refusal is looked at, so a refused drawing counts as well.
        ++drawings;
        return refuseScan ? std::nullopt : std::optional<Bytes>(scan);
    }
    std::optional<Bytes> companyRegistration() override
    {
        ++drawings;
        return registration;
    }

    // The two files have different bytes, so a test that reads them back notices if they were
    // swapped.
    Bytes scan = Bytes{0x89, 'P', 'N', 'G'};
    Bytes registration = Bytes{'%', 'P', 'D', 'F'};
    bool refuseScan = false;
    int drawings = 0;
};

class SampleCardsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the hook must be in place before a test calls
        // open(), because opening a new drawer is what runs the seeding.
        StoreFixture::SetUp();
        store.setSeeding(SampleCards::seeding(artist, clock));
    }

    // The reference points into a card the store shares out and does not keep it alive, so use it
    // before the store lets go of that card.
    const StashCard& titled(const std::string& title)
    {
        for (const auto& c : *store.liveCards()) {
            if (c->title == title)
                return *c;
        }
        // ADD_FAILURE records the failure but does not stop the test, so the caller still needs a
        // card to refer to; the static one outlives the call.
        static const StashCard none;
        ADD_FAILURE() << "no card " << title;
        return none;
    }
    std::vector<std::string> blobFolder() const
    {
        // A folder that cannot be listed also gives an empty result, but it has then failed the
        // test already, so an empty list is not mistaken for an empty folder.
        auto names = FileTree::listNames(attachments->root());
        EXPECT_OK(names);
        return names.ok() ? *names : std::vector<std::string>{};
    }

    StubArtist artist;
};

} // namespace

// The seeding draws each file once, which makes two drawings, and leaves its ids in the store. The
// second half opens the same drawer again to show that seeding is not repeated.
TEST_F(SampleCardsTest, NewDrawerIsSeededOnceThroughTheHook)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(artist.drawings, 2);

    std::vector<std::string> titles;
    for (const auto& c : *store.liveCards())
        titles.push_back(c->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Company", "Bank Account", "Passport"}));
    // Equal lists, order included, mean that the drawer holds the seeded cards and nothing else.
    EXPECT_EQ(store.seededCardIDs(), liveIDs());

    const StashCard& company = titled("Company");
    const StashCard& bank = titled("Bank Account");
    const StashCard& passport = titled("Passport");
    // These two stop the test, because the lines below index the first attachment and would read
    // past the end of an empty list.
    ASSERT_EQ(passport.attachments.size(), 1U);
    ASSERT_EQ(company.attachments.size(), 1U);
    const StashAttachment& scan = passport.attachments[0];
    const StashAttachment& registration = company.attachments[0];
    // The files are listed scan first, although the company card comes before the passport in the
    // drawer.
    EXPECT_EQ(store.seededFileIDs(), (std::vector<Uuid>{scan.id, registration.id}));
    EXPECT_EQ(scan.fileName, "Passport scan.png");
    EXPECT_EQ(scan.title, "Passport scan");
    EXPECT_EQ(scan.contentType, ContentType::png());
    EXPECT_EQ(registration.fileName, "Company registration.pdf");
    EXPECT_EQ(registration.contentType, ContentType::pdf());
    auto scanBytes = attachments->decryptedData(scan);
    ASSERT_OK(scanBytes);
    EXPECT_EQ(*scanBytes, artist.scan);
    auto pdfBytes = attachments->decryptedData(registration);
    ASSERT_OK(pdfBytes);
    EXPECT_EQ(*pdfBytes, artist.registration);

    EXPECT_TRUE(company.isFavorite);
    EXPECT_FALSE(bank.isFavorite);
    EXPECT_FALSE(passport.isFavorite);
    EXPECT_EQ(company.subtitle, std::string(SampleCards::companyName));
    EXPECT_EQ(bank.subtitle, std::string(SampleCards::bankName));
    EXPECT_FALSE(passport.subtitle);
    // Gathered in the order company, bank, passport, so the one comparison below fails both for a
    // field that lost its mark and for one that gained it.
    std::vector<std::string> sensitive;
    for (const StashCard* c : {&company, &bank, &passport}) {
        // The manual clock has not been advanced since the seeding, so the times match exactly.
        EXPECT_EQ(c->createdAt, clock.now());
        for (const auto& f : c->fields) {
            EXPECT_FALSE(f.isFavorite);
            if (f.isSensitive)
                sensitive.push_back(f.name);
        }
    }
    EXPECT_EQ(sensitive, (std::vector<std::string>{"Account", "Passport No."}));
    // Every passport field names the scan as its source; the next test covers the case where there
    // is no scan to name.
    for (const auto& f : passport.fields)
        EXPECT_EQ(f.sourceAttachmentID, scan.id) << f.name;
    EXPECT_EQ(passport.fields[1].value, bank.fields[2].value); // one holder
    EXPECT_EQ(company.fields[1].value, *company.subtitle);

    // Had the second opening seeded again, the count would be 4 and the drawer would hold more
    // than three cards. The seeded ids are empty because they tell only what this opening added.
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(artist.drawings, 2);
    EXPECT_TRUE(store.seededCardIDs().empty());
    EXPECT_EQ(store.liveCards()->size(), 3U);
}

// One refused drawing does not stop the seeding. The passport comes without attachment and links,
// while the company card keeps its file, which is then the only one recorded.
TEST_F(SampleCardsTest, ScanThatCannotBeDrawnLeavesThePassportWithoutLinks)
{
    artist.refuseScan = true;
    ASSERT_NO_FATAL_FAILURE(open());
    const StashCard& passport = titled("Passport");
    EXPECT_TRUE(passport.attachments.empty());
    for (const auto& f : passport.fields)
        EXPECT_FALSE(f.sourceAttachmentID) << f.name;
    ASSERT_EQ(titled("Company").attachments.size(), 1U);
    EXPECT_EQ(store.seededFileIDs(), std::vector<Uuid>{titled("Company").attachments[0].id});
}

TEST_F(SampleCardsTest, FailedInsertForgetsTheKeptFiles)
{
    // Only unlocked, not opened: opening would seed the drawer before the trigger below could
    // refuse anything.
    ASSERT_NO_FATAL_FAILURE(unlock());
    // Aborts every insert into the card table; the word in the message is looked for in the error,
    // to show that the seeding failed for this reason and no other.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON card BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto seeded = SampleCards::seed(*repository, *attachments, artist, clock);
    ASSERT_FALSE(seeded.ok());
    EXPECT_NE(seeded.error().description().find("refused"), std::string::npos) << seeded.error().description();
    // A file kept before the insert failed must be gone again, or it would stay in the folder with
    // no card that refers to it.
    EXPECT_EQ(blobFolder(), std::vector<std::string>{});

    // The load fails with it and leaves the drawer unmarked for the next try.
    EXPECT_FALSE(store.load(repository, attachments).ok());
    auto marked = repository->hasBeenSeeded();
    ASSERT_OK(marked);
    EXPECT_FALSE(*marked);
}

// --- Untouched samples

namespace {

// One change to the seeded cards and the cards that should still pass as samples after it.
// Positions are 0 for the company, 1 for the bank account and 2 for the passport.
struct Edit {
    const char* name;
    std::function<void(std::vector<StashCard>&)> change;
    std::vector<std::size_t> untouched; // positions among the three
    bool withoutFiles = false;          // no recorded sample files
};

} // namespace

// Each case starts from newly made cards, so changes do not add up. For "a value edited" the
// company card is changed, `untouched` is {1, 2}, and the ids of the bank account and the passport
// are expected back.
TEST(UntouchedSamplesTest, EditsThatTouchASample)
{
    const StashAttachment registration{.id = Uuid::random(),
                                       .title = "Company registration",
                                       .fileName = "Company registration.pdf",
                                       .contentType = ContentType::pdf(),
                                       .byteSize = 4711};
    const StashAttachment scan{.id = Uuid::random(),
                               .title = "Passport scan",
                               .fileName = "Passport scan.png",
                               .contentType = ContentType::png(),
                               .byteSize = 815};
    const Edit edits[] = {
        {"as seeded", [](auto&) {}, {0, 1, 2}},
        {"favourite marks changed",
         [](auto& cards) {
             // Marking favourites is not an edit of the content: all three cards still count,
             // whether the mark is on a card or on a field.
             cards[0].isFavorite = false;
             cards[1].isFavorite = true;
             cards[2].fields[0].isFavorite = true;
         },
         {0, 1, 2}},
        {"a value edited", [](auto& cards) { cards[0].fields[0].value = "87654321"; }, {1, 2}},
        {"an alias added", [](auto& cards) { cards[2].aliases.push_back("visa"); }, {0, 1}},
        {"fields reordered", [](auto& cards) { std::swap(cards[2].fields[0], cards[2].fields[1]); }, {0, 1}},
        {"sensitivity changed", [](auto& cards) { cards[1].fields[1].isSensitive = false; }, {0, 2}},
        {"a type changed", [](auto& cards) { cards[1].fields[0].type = FieldType::text; }, {0, 2}},
        {"a link removed", [](auto& cards) { cards[2].fields[2].sourceAttachmentID.reset(); }, {0, 1}},
        {"an attachment renamed", [](auto& cards) { cards[0].attachments[0].title = "Registration"; }, {1, 2}},
        {"the subtitle removed", [](auto& cards) { cards[0].subtitle.reset(); }, {1, 2}},
        {"a field added", [](auto& cards) { cards[1].fields.push_back(StashField{.name = "IBAN"}); }, {0, 2}},
        {"a file not recorded as a sample", [](auto& cards) { cards[0].attachments[0].id = Uuid::random(); }, {1, 2}},
        {"no recorded files", [](auto&) {}, {1}, true},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        std::vector<StashCard> cards = SampleCards::make(registration, scan, Date{1'700'000'000.0});
        edit.change(cards);
        std::vector<Uuid> ids;
        for (const auto& c : cards)
            ids.push_back(c.id);
        // A card with a file counts only if that file is recorded here. With the empty set just
        // the bank account remains, as it has no file; a company card whose attachment got a new
        // id drops out in the same way.
        const std::unordered_set<Uuid> files =
            edit.withoutFiles ? std::unordered_set<Uuid>{} : std::unordered_set<Uuid>{registration.id, scan.id};
        std::vector<Uuid> expected;
        for (std::size_t i : edit.untouched)
            expected.push_back(ids[i]);
        // The ids are compared in order, and the expected ones are listed in the order of the
        // cards.
        EXPECT_EQ(UntouchedSamples::find(ids, files, cards), expected);
    }
}

TEST(UntouchedSamplesTest, CanonicallyEquivalentTextsAreTheSame)
{
    // The bank account at position 1 is used because it has no file, so only the subtitle can
    // decide the result.
    std::vector<StashCard> reference = SampleCards::make(std::nullopt, std::nullopt, Date{});
    StashCard precomposed = reference[1];
    StashCard decomposed = reference[1];
    // The same word in two spellings: é as one code point, and e followed by a combining accent.
    // The bytes differ, but the texts are canonically equivalent.
    precomposed.subtitle = "Caf\xC3\xA9";
    decomposed.subtitle = "Cafe\xCC\x81";
    EXPECT_TRUE(UntouchedSamples::sameSample(precomposed, decomposed));
    // Capital letters make it another text: the comparison evens out the spelling of accents but
    // not the case.
    decomposed.subtitle = "CAF\xC3\x89";
    EXPECT_FALSE(UntouchedSamples::sameSample(precomposed, decomposed));
}

// A link holds an attachment's id, and ids differ between two sets of made samples. What must
// agree is which attachment of its own card a field points to.
TEST(UntouchedSamplesTest, LinksCompareByPositionInTheirOwnCard)
{
    const StashAttachment first{.id = Uuid::random(), .title = "A", .fileName = "a.png"};
    const StashAttachment second{.id = Uuid::random(), .title = "B", .fileName = "b.png"};
    StashCard reference{.title = "Card", .fields = {StashField{.name = "x"}}, .attachments = {first, second}};
    StashCard candidate = reference;
    // With new ids on both attachments, no link could match if the ids themselves were compared.
    candidate.attachments[0].id = Uuid::random();
    candidate.attachments[1].id = Uuid::random();

    // For "another position" the reference links its second attachment, position 1, and the
    // candidate its first, position 0, so they differ. Two ids that belong to no attachment have
    // no position on either side and count as equal.
    const struct {
        const char* name;
        std::optional<Uuid> referenceLink;
        std::optional<Uuid> candidateLink;
        bool same;
    } cases[] = {
        {"neither links", std::nullopt, std::nullopt, true},
        {"the same position, other ids", second.id, candidate.attachments[1].id, true},
        {"another position", second.id, candidate.attachments[0].id, false},
        {"each to no attachment of its card", Uuid::random(), Uuid::random(), true},
        {"one side only", first.id, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both links are set anew in each case, so nothing carries over from the one before.
        reference.fields[0].sourceAttachmentID = c.referenceLink;
        candidate.fields[0].sourceAttachmentID = c.candidateLink;
        EXPECT_EQ(UntouchedSamples::sameSample(reference, candidate), c.same);
    }
}

// The result follows the list of ids asked for, not the order of the cards. An id without a card
// is left out, and one given twice comes back twice.
TEST(UntouchedSamplesTest, IdsComeBackInTheGivenOrderAsOftenAsGiven)
{
    const std::vector<StashCard> cards = SampleCards::make(std::nullopt, std::nullopt, Date{});
    const Uuid unknown = Uuid::random();
    // Without their files the company and passport cards are not the
    // samples; the bank account card never had one.
    EXPECT_EQ(UntouchedSamples::find({cards[1].id, unknown, cards[0].id, cards[1].id}, {}, cards),
              (std::vector<Uuid>{cards[1].id, cards[1].id}));
    const StashAttachment registration{
        .title = "Company registration", .fileName = "Company registration.pdf", .contentType = ContentType::pdf()};
    const StashAttachment scan{
        .title = "Passport scan", .fileName = "Passport scan.png", .contentType = ContentType::png()};
    const std::vector<StashCard> withFiles = SampleCards::make(registration, scan, Date{});
    // Now that the files are recorded all the cards count: positions 2, unknown, 0, 2 give 2, 0,
    // 2.
    EXPECT_EQ(UntouchedSamples::find({withFiles[2].id, unknown, withFiles[0].id, withFiles[2].id},
                                     {registration.id, scan.id}, withFiles),
              (std::vector<Uuid>{withFiles[2].id, withFiles[0].id, withFiles[2].id}));
}

// Samples in the trash are compared like live ones, so deleting a card does not make it look
// edited.
TEST_F(SampleCardsTest, StoreFindsUntouchedSamplesInTheTrashToo)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<Uuid> samples = store.seededCardIDs();
    const std::unordered_set<Uuid> files(store.seededFileIDs().begin(), store.seededFileIDs().end());
    EXPECT_EQ(store.untouchedSamples(samples, files), samples);

    ASSERT_TRUE(store.deleteCard(samples[1]));
    // The company card is seeded as a favourite, so this really changes the stored card, and it
    // still counts as untouched.
    ASSERT_TRUE(store.setFavorite(false, samples[0]));
    EXPECT_EQ(store.untouchedSamples(samples, files), samples);

    StashCard edited = *store.card(samples[0]);
    // A changed value does count as an edit. The company card drops out, while the bank account is
    // still found in the trash, in its old place in the order.
    edited.fields[0].value = "00000000";
    ASSERT_TRUE(store.save(edited));
    EXPECT_EQ(store.untouchedSamples(samples, files), (std::vector<Uuid>{samples[1], samples[2]}));
}

} // namespace sampleCardsTest
