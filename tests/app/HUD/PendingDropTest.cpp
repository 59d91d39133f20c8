/*
 * Checks how a pending drop classifies its contents, titles a new card, sums up its files and
 * compares destinations. The tests set the public members of a PendingDrop directly and read the
 * answers back, often changing the same object between checks, so the answers have to follow the
 * current members. Titles also depend on the language held by `strings` and on a clock fixed at
 * one instant, which lets them be compared with literal text.
 */
#include "app/HUD/State/PendingDrop.h"

#include "app/Design/Strings.h"
#include "tests/app/Design/LanguageFixture.h"
#include "tests/doubles/ManualClock.h"

#include <gtest/gtest.h>

namespace pendingDropTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// 2026-03-05 12:00 UTC: the same day in every time zone a test runs in.
constexpr Date midday{1'772'712'000.0};

PendingAttachment file(const char* path, std::int64_t bytes = 100)
{
    return PendingAttachment{.sourceURL = path, .fileName = "", .byteSize = bytes};
}

class PendingDropTest : public LanguageFixture {
protected:
    ManualClock clock{midday};
};

TEST_F(PendingDropTest, OneFileIsASingleDropTitledByItsName)
{
    PendingDrop drop;
    drop.attachments = {file("/home/me/Report.final.pdf")};
    EXPECT_TRUE(drop.isSingle());
    EXPECT_FALSE(drop.isEmpty());
    EXPECT_FALSE(drop.isTextOnly());
    // Only the last extension is cut: "Report.final.pdf" gives "Report.final", not "Report".
    EXPECT_EQ(drop.suggestedCardTitle(strings, clock), "Report.final");

    // A note beside the file ends both shortcuts: the drop is neither one file nor text alone, so
    // the title falls back to the day.
    drop.text = "and a note";
    EXPECT_FALSE(drop.isSingle());
    EXPECT_FALSE(drop.isTextOnly());
    EXPECT_EQ(drop.suggestedCardTitle(strings, clock), "Files from Mar 5, 2026");
}

TEST_F(PendingDropTest, AFileTakenFromTheScratchCardIsTitledByItsTitle)
{
    PendingDrop drop;
    drop.fromScratch = PendingDrop::ScratchItem::file(StashAttachment{.title = "Boarding pass"});
    // isSingle() looks for a dropped file, so a file taken from the scratch card does not count,
    // though it still keeps the drop from being empty.
    EXPECT_FALSE(drop.isSingle());
    EXPECT_FALSE(drop.isEmpty());
    EXPECT_FALSE(drop.isTextOnly());
    EXPECT_EQ(drop.scratchField(), std::nullopt);
    EXPECT_EQ(drop.suggestedCardTitle(strings, clock), "Boarding pass");

    // Beside a dropped file of its own, the day names the card.
    drop.attachments = {file("/tmp/a.pdf"), file("/tmp/b.pdf")};
    EXPECT_EQ(drop.suggestedCardTitle(strings, clock), "Files from Mar 5, 2026");
}

TEST_F(PendingDropTest, TextAloneIsTextOnlyAndTitledByTheDay)
{
    PendingDrop drop;
    EXPECT_TRUE(drop.isEmpty());
    drop.text = "call the bank";
    EXPECT_TRUE(drop.isTextOnly());
    EXPECT_FALSE(drop.isSingle());
    EXPECT_FALSE(drop.isEmpty());
    // The text itself is not used as a title.
    EXPECT_EQ(drop.suggestedCardTitle(strings, clock), "Files from Mar 5, 2026");
}

TEST_F(PendingDropTest, ATextScratchItemIsItsFieldOnlyWhileTheTextIsUntouched)
{
    const StashField note{.name = "3/5 09:12", .value = "Caf\u00E9 at noon"};
    PendingDrop drop;
    drop.fromScratch = PendingDrop::ScratchItem::text(note);
    drop.text = "Cafe\u0301 at noon"; // canonically the same text
    // The two spellings differ in their bytes, U+00E9 against e followed by U+0301, so a plain
    // string comparison would lose the link to the field.
    ASSERT_TRUE(drop.scratchField());
    EXPECT_EQ(drop.scratchField()->id, note.id);
    EXPECT_TRUE(drop.isTextOnly());

    drop.text = "Caf\u00E9 at one";
    EXPECT_EQ(drop.scratchField(), std::nullopt);

    // A text item counts only through `text`: once that is reset the drop is empty, while a file
    // item counts as content by itself.
    drop.text.reset();
    EXPECT_EQ(drop.scratchField(), std::nullopt);
    EXPECT_TRUE(drop.isEmpty());
    EXPECT_FALSE(drop.isTextOnly());
}

TEST_F(PendingDropTest, TheSummaryCountsTheFilesAndAddsTheirSizes)
{
    PendingDrop drop;
    drop.attachments = {file("/tmp/a.pdf", 1'500), file("/tmp/b.pdf", 2'500)};
    // Units are decimal: 1,500 + 2,500 = 4,000 bytes reads 4.0 kB, where a unit of 1,024 would
    // give 3.9.
    EXPECT_EQ(drop.summaryLabel(strings), QString::fromUtf8("2 files \u00B7 4.0 kB"));
    drop.attachments = {file("/tmp/a.pdf", 1'500)};
    EXPECT_EQ(drop.summaryLabel(strings), QString::fromUtf8("1 file \u00B7 1.5 kB"));
    drop.attachments.clear();
    EXPECT_EQ(drop.summaryLabel(strings), QString::fromUtf8("0 files \u00B7 0 bytes"));

    // Sizes beyond 32 bits add up in 64.
    drop.attachments = {file("/tmp/a.iso", 3'000'000'000), file("/tmp/b.iso", 3'000'000'000)};
    EXPECT_EQ(drop.summaryLabel(strings), QString::fromUtf8("2 files \u00B7 6.0 GB"));
}

TEST_F(PendingDropTest, TheDayIsWrittenInTheMediumStyleOfTheLanguage)
{
    const struct {
        AppLanguage language;
        const char* expected;
    } cases[] = {
        {AppLanguage::english, "Files from Mar 5, 2026"},
        {AppLanguage::traditionalChinese, "2026\u5E743\u67085\u65E5 \u7684\u6A94\u6848"},
        {AppLanguage::japanese, "2026/03/05 \u306E\u30D5\u30A1\u30A4\u30EB"},
    };
    // The drop stays empty throughout, and a drop with nothing in it is titled by the day as well.
    PendingDrop drop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        strings.setLanguage(c.language);
        EXPECT_EQ(drop.suggestedCardTitle(strings, clock), c.expected);
    }
    // The user's own locale for `system`: some text with the year in it.
    strings.setLanguage(AppLanguage::system);
    EXPECT_NE(drop.suggestedCardTitle(strings, clock).find("2026"), std::string::npos);
}

TEST_F(PendingDropTest, DestinationsAreEqualByChoiceAndCard)
{
    using Destination = PendingDrop::Destination;
    const Uuid bank = Uuid::random();
    EXPECT_NE(Destination::card(bank), Destination::card(Uuid::random()));
    // The id goes through its lower-case text and back, so equality rests on the id's value and
    // not on a shared object.
    EXPECT_EQ(Destination::card(bank), Destination::card(*Uuid::parse(bank.lower())));
    EXPECT_EQ(Destination::newCard(), Destination::newCard());
    EXPECT_NE(Destination::scratch(), Destination::newCard());
    EXPECT_EQ(Destination::scratch(), Destination::scratch());
}

TEST_F(PendingDropTest, EveryDropBegunAnewHasItsOwnId) { EXPECT_NE(PendingDrop().id, PendingDrop().id); }

} // namespace

} // namespace pendingDropTest
