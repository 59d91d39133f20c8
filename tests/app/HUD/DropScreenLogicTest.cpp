/*
 * Checks the plain functions behind the drop screen without making a widget: a PendingDrop goes
 * in, and list heights, text lines, row titles, footer content and scroll offsets come out. Most
 * expected texts are built from the same Strings object that is handed to the code under test, so
 * these tests check which message is chosen and with what arguments, not its wording. The size
 * table is the main exception and spells its texts out. Nothing carries over between tests, since
 * gtest makes a fresh fixture for each. Where a number decides a case, the tables take values on
 * both sides of the limit.
 */
#include "app/HUD/State/DropScreenLogic.h"

#include "app/Design/Strings.h"

#include "core/Attachments/AttachmentLimits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelk::dropScreenLogicTest {
namespace {

using namespace DropScreenLogic;
using Destination = PendingDrop::Destination;

// Fills the fields by hand and creates nothing on disk, so byteSize can be any figure a test
// needs, zero included.
PendingAttachment file(const std::string& name, std::int64_t bytes = 100)
{
    return PendingAttachment{.sourceURL = "/home/me/" + name, .fileName = name, .byteSize = bytes};
}

// The id is random, so two cards made with the same title still differ. The result is a shared
// pointer to const because rowTexts takes its cards in that form.
SharedCard card(const std::string& title)
{
    return std::make_shared<const StashCard>(StashCard{.id = Uuid::random(), .title = title});
}

class DropScreenLogicTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

TEST_F(DropScreenLogicTest, TheCapacityWarningShowsFromNineTenthsOfTheLimit)
{
    // 256 GiB × 9 / 10 = 247,390,116,249.6, rounded toward zero.
    ASSERT_EQ(AttachmentLimits::totalBytes, 274877906944);
    EXPECT_FALSE(showsCapacityWarning(0, AttachmentLimits::totalBytes));
    EXPECT_FALSE(showsCapacityWarning(247390116248, AttachmentLimits::totalBytes));
    // The threshold is the rounded figure: this value lies 0.6 below the exact nine tenths and
    // already warns, while one byte less does not.
    EXPECT_TRUE(showsCapacityWarning(247390116249, AttachmentLimits::totalBytes));
    // Past the limit it still shows; the text never offers less than nothing.
    EXPECT_TRUE(showsCapacityWarning(AttachmentLimits::totalBytes + 1, AttachmentLimits::totalBytes));
}

TEST_F(DropScreenLogicTest, TheListIsFiveRowsAtMostAndTheHeaderOffersTheFilterFromSixChips)
{
    // A row is 34 high and the height stops growing at five rows: 4 × 34 = 136, 5 × 34 = 170, and
    // 6 or 10,002 chips still give 170. The trailing text begins at the first count that no longer
    // fits without scrolling.
    struct Case {
        std::size_t chips;
        double height;
        bool trailing;
    };
    for (const Case& c :
         {Case{1, 34, false}, Case{4, 136, false}, Case{5, 170, false}, Case{6, 170, true}, Case{10'002, 170, true}}) {
        SCOPED_TRACE(c.chips);
        EXPECT_EQ(listHeight(c.chips), c.height);
        // The number of cards is handed over apart from the number of chips. Keeping it at 4 while
        // the chips vary shows that the text counts the cards it is given.
        const auto trailing = headerTrailing(strings, c.chips, 4);
        EXPECT_EQ(trailing.has_value(), c.trailing);
        if (trailing) {
            EXPECT_EQ(*trailing,
                      strings.say("cards", Strings::Count{4}) + QStringLiteral(" · ") + strings.say("typeToFilter"));
        }
    }

    // Any character of the filter hides it, a lone space included.
    PendingDrop drop;
    // No drop at all and a drop with an empty filter count alike: the trailing text stays fully
    // opaque.
    EXPECT_EQ(headerTrailingOpacity(std::nullopt), 1);
    EXPECT_EQ(headerTrailingOpacity(drop), 1);
    drop.cardQuery = QStringLiteral(" ");
    EXPECT_EQ(headerTrailingOpacity(drop), 0);
}

// A small file is counted in bytes, as the desktop's file managers count it,
// in the language in force; never rounded up to a kilobyte.
TEST_F(DropScreenLogicTest, SizesUnderAKilobyteReadInBytesInEveryLanguage)
{
    // 1500 bytes must read 1.5 kB, which fixes the unit at 1000 bytes; dividing by 1024 would give
    // about 1.46. The row of 1 byte covers the English singular.
    const struct {
        AppLanguage language;
        std::int64_t bytes;
        const char* size;
    } cases[] = {
        {AppLanguage::english, 30, "30 bytes"},
        {AppLanguage::english, 0, "0 bytes"},
        {AppLanguage::english, 1, "1 byte"},
        {AppLanguage::english, 1500, "1.5 kB"},
        {AppLanguage::traditionalChinese, 30, "30 位元組"},
        {AppLanguage::japanese, 30, "30 バイト"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.language).toStdString() + " " + std::to_string(c.bytes));
        Strings local(c.language);
        PendingDrop drop;
        // With a single file the size stands in that file's own line, since such a drop has no
        // summary.
        drop.attachments = {file("note.txt", c.bytes)};
        const Lines one = DropScreenLogic::lines(local, drop);
        ASSERT_EQ(one.files.size(), 1u);
        EXPECT_TRUE(one.files[0].meta.contains(QStringLiteral(" · ") + QString::fromUtf8(c.size)))
            << one.files[0].meta.toStdString();
        // The comparison is case-sensitive, so the expected "kB" of the 1500-byte row passes and
        // only the capital form fails.
        EXPECT_FALSE(one.files[0].meta.contains(QStringLiteral("KB")));
        // The second file adds zero bytes: the drop now gets a summary, yet its total is still
        // c.bytes, so the same size text can be looked for there.
        drop.attachments.push_back(file("other.txt", 0));
        const Lines two = DropScreenLogic::lines(local, drop);
        ASSERT_TRUE(two.summary);
        EXPECT_TRUE(two.summary->contains(QStringLiteral(" · ") + QString::fromUtf8(c.size)))
            << two.summary->toStdString();
    }
}

TEST_F(DropScreenLogicTest, AFileAloneIsLargeAndNamesTheRemoveKey)
{
    PendingDrop drop;
    drop.attachments = {file("Report.pdf")};
    const Lines lines = DropScreenLogic::lines(strings, drop);
    ASSERT_EQ(lines.files.size(), 1u);
    EXPECT_TRUE(lines.files[0].isOnly);
    // The wording about the file manager moves into the file's line here; with several items it
    // belongs to the summary instead.
    EXPECT_EQ(
        lines.files[0].meta,
        strings.say("droppedFromFileManager", strings.fileLabel(QString::fromStdString(drop.attachments[0].kindLabel()),
                                                                drop.attachments[0].byteSize)));
    EXPECT_TRUE(lines.files[0].namesRemoveKey);
    EXPECT_FALSE(lines.summary);
    EXPECT_FALSE(lines.moreFiles);
    EXPECT_FALSE(lines.text);
    EXPECT_EQ(thumbnailSize(true).width, 34);
    EXPECT_EQ(thumbnailSize(true).height, 44);
}

TEST_F(DropScreenLogicTest, ManyFilesShowThreeLinesACountOfTheRestAndTheSummary)
{
    // The key belongs to the last file, and to the text when there are no files. With three files
    // that is index 2; with five the last one is among the two not listed, so no line names the
    // key.
    struct Case {
        std::size_t files;
        bool text;
        std::size_t lines;
        std::optional<std::int64_t> more;
        // Which line names Ctrl+Backspace, -1 for none; and whether the text line does.
        int keyOnFile;
        bool keyOnText;
    };
    for (const Case& c : {Case{1, true, 1, std::nullopt, 0, false}, Case{3, false, 3, std::nullopt, 2, false},
                          Case{5, false, 3, 2, -1, false}, Case{0, true, 0, std::nullopt, -1, true}}) {
        SCOPED_TRACE(testing::Message() << c.files << " files, text " << c.text);
        PendingDrop drop;
        for (std::size_t i = 0; i < c.files; ++i)
            drop.attachments.push_back(file("f" + std::to_string(i) + ".txt"));
        if (c.text)
            drop.text = "line one\nline two";
        const Lines lines = DropScreenLogic::lines(strings, drop);
        // Must stop the test on a mismatch, because the loop below uses the index of a line to
        // reach into drop.attachments.
        ASSERT_EQ(lines.files.size(), c.lines);
        EXPECT_EQ(lines.moreFiles, c.more);
        for (std::size_t i = 0; i < lines.files.size(); ++i) {
            // Holds for the case of one file as well, since the text beside it makes a second
            // item.
            EXPECT_FALSE(lines.files[i].isOnly);
            EXPECT_EQ(lines.files[i].meta, strings.fileLabel(QString::fromStdString(drop.attachments[i].kindLabel()),
                                                             drop.attachments[i].byteSize));
            EXPECT_EQ(lines.files[i].namesRemoveKey, int(i) == c.keyOnFile) << i;
        }
        // One file together with a text does get a summary, unlike a file on its own.
        EXPECT_EQ(lines.summary.has_value(), c.files > 0);
        if (lines.summary) {
            EXPECT_EQ(*lines.summary, strings.say("droppedFromFileManager", drop.summaryLabel(strings)));
        }
        ASSERT_EQ(lines.text.has_value(), c.text);
        if (lines.text) {
            EXPECT_EQ(lines.text->namesRemoveKey, c.keyOnText);
        }
    }
}

TEST_F(DropScreenLogicTest, TheTextCountsCharactersAsTheyAreSeen)
{
    PendingDrop drop;
    // "é" written with a combining accent, and a flag of two code points.
    drop.text = "e\u0301 \U0001F1EF\U0001F1F5";
    // Three are seen: the accented letter, the space and the flag. Counting code points would give
    // 5 and UTF-16 units 7.
    EXPECT_EQ(DropScreenLogic::lines(strings, drop).text->characters, 3);
}

TEST_F(DropScreenLogicTest, AScratchFileLeadsWithoutASummaryAndIsNoItem)
{
    PendingDrop drop;
    const StashAttachment kept{.title = "Pass", .fileName = "pass.pdf"};
    drop.fromScratch = PendingDrop::ScratchItem::file(kept);
    const Lines lines = DropScreenLogic::lines(strings, drop);
    EXPECT_EQ(lines.scratchFile, kept);
    EXPECT_TRUE(lines.files.empty());
    EXPECT_FALSE(lines.summary);
    // A file coming from the scratch section is carried in fromScratch and not in attachments, so
    // it adds nothing to the count.
    EXPECT_EQ(itemCount(drop), 0u);
}

TEST_F(DropScreenLogicTest, RowsNameTheScratchSectionACardOrTheNewCardWithTheTrimmedFilter)
{
    // With two cards, chips 0 and 1 are the cards, 2 is the new card and 3 the scratch section.
    // The fourth argument of rowTexts tells it which chip is the scratch section.
    const std::vector<SharedCard> cards{card("Bank"), card("Gym")};
    PendingDrop drop;
    drop.cardQuery = QStringLiteral(" \tNew gym\t ");
    const RowTexts scratch = rowTexts(strings, 3, cards, 3, drop);
    EXPECT_EQ(scratch.title, strings.say("scratchTitle"));
    EXPECT_EQ(scratch.detail, QString());
    const RowTexts gym = rowTexts(strings, 1, cards, 3, drop);
    EXPECT_EQ(gym.title, QStringLiteral("Gym"));
    EXPECT_EQ(gym.detail, countsText(strings, *cards[1]));
    const RowTexts made = rowTexts(strings, 2, cards, 3, drop);
    EXPECT_EQ(made.title, strings.say("newCardChip"));
    EXPECT_EQ(made.detail, QStringLiteral("New gym"));
    // Without a drop there is no filter to take a name from, so the new card's detail stays empty.
    EXPECT_EQ(rowTexts(strings, 2, cards, 3, std::nullopt).detail, QString());
}

TEST_F(DropScreenLogicTest, TheFooterFollowsTheDropsState)
{
    const Uuid bankID = Uuid::random();
    // Stands in for the lookup of card titles: it knows a single id, and a random one gets no
    // title.
    const auto titles = [&](const Uuid& id) -> std::optional<QString> {
        return id == bankID ? std::optional(QStringLiteral("Bank")) : std::nullopt;
    };
    const QString save = strings.say("saveAction");
    const QString gone = strings.say("dropDestinationGone");

    PendingDrop text;
    text.text = "note";
    PendingDrop twoItems;
    twoItems.attachments = {file("a.txt")};
    twoItems.text = "note";

    struct Case {
        const char* name;
        std::optional<PendingDrop> drop;
        std::optional<Destination> destination;
        bool saving;
        bool destinationIsGone;
        QString leading;
        std::optional<QString> action;
    };
    // A text alone bound for a new card leads to naming, while files with a text bound for the
    // same place are saved at once. Saving keeps the leading text and takes the action away. The
    // flag given to dropFooter is true for the drop of two items and false for the single text.
    const std::vector<Case> cases{
        {"none", std::nullopt, std::nullopt, false, false, strings.say("dropToContinue"), std::nullopt},
        {"text to a new card", text, Destination::newCard(), false, false, strings.say("dropFooterNaming"),
         strings.say("nameAction")},
        {"no destination", text, std::nullopt, false, true, gone, std::nullopt},
        {"card gone", text, Destination::card(Uuid::random()), false, true, gone, std::nullopt},
        {"text to a card", text, Destination::card(bankID), false, false,
         strings.dropFooter(QStringLiteral("Bank"), false), save},
        {"two items to a card", twoItems, Destination::card(bankID), false, false,
         strings.dropFooter(QStringLiteral("Bank"), true), save},
        {"files to a new card", twoItems, Destination::newCard(), false, false,
         strings.dropFooter(strings.say("aNewCard"), true), save},
        {"to the scratch section", text, Destination::scratch(), false, false,
         strings.dropFooter(strings.say("scratchTitle"), false), save},
        {"being saved", twoItems, Destination::card(bankID), true, false,
         strings.dropFooter(QStringLiteral("Bank"), true), std::nullopt},
        {"text being named", text, Destination::newCard(), true, false, strings.say("dropFooterNaming"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PendingDrop> drop = c.drop;
        // Works on a copy, so the drops shared by several cases keep their original destination
        // and saving state.
        if (drop) {
            drop->destination = c.destination;
            drop->isSaving = c.saving;
        }
        const Footer footer = DropScreenLogic::footer(strings, drop, titles, c.destinationIsGone);
        EXPECT_EQ(footer.leading, c.leading);
        EXPECT_EQ(footer.actionTitle, c.action);
    }
    // Guards the table above: if both forms read the same, its cases could not tell one item from
    // several.
    EXPECT_NE(strings.dropFooter(QStringLiteral("Bank"), true), strings.dropFooter(QStringLiteral("Bank"), false));
}

TEST_F(DropScreenLogicTest, RevealingARowScrollsByTheLeastAmount)
{
    struct Case {
        double offset;
        double rowTop;
        double expected;
    };
    // A viewport of 170 (five rows of 34).
    for (const Case& c : {Case{0, 0, 0}, Case{0, 136, 0}, Case{0, 170, 34}, Case{0, 238, 102}, Case{102, 68, 68},
                          Case{102, 102, 102}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.rowTop);
        // A row below the view is brought to the bottom edge: 238 + 34 − 170 = 102. A row above it
        // goes to the top edge, so 68 gives 68. A row that just fits, such as 136 + 34 = 170 at
        // offset 0, moves nothing.
        EXPECT_EQ(revealOffset(c.offset, 170, c.rowTop, 34), c.expected);
    }
}

} // namespace
} // namespace pelk::dropScreenLogicTest
