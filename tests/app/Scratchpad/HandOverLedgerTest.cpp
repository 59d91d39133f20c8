// The ledger of handed-over text: how edits move or forget pieces, how
// landing reports merge what they remove, and the bound on hand-overs.
#include "app/Scratchpad/HandOverLedger.h"

#include <gtest/gtest.h>

namespace pelk::handOverLedgerTest {
namespace {

using Range = HandOverLedger::Range;
using Piece = HandOverLedger::Piece;

// Cuts the piece's text and its range from the same string, so the two agree at the moment of the
// hand-over. Tests that need them to disagree build the Piece by hand.
Piece pieceOf(const QString& text, qsizetype location, qsizetype length)
{
    return {text.mid(location, length), {location, length}};
}

// Applies an edit to the text the way the editor does: the ledger first.
void edit(HandOverLedger& ledger, QString& text, Range range, const QString& replacement)
{
    // The range refers to the text before the edit, and only the length of the replacement is
    // passed. Inserting "XY" at {0, 0} reports 2 units for 0, which moves a piece at 2 to 4.
    ledger.textWillChange(range, replacement.size());
    text.replace(range.location, range.length, replacement);
}

// Removes the ranges in the order given, which works only from last to first: cutting {11, 5} and
// then {0, 5} from "alpha beta gamma" leaves " beta ". The other way round, the first cut would
// shift the text under the second range.
QString removeAll(QString text, const std::vector<Range>& ranges)
{
    for (const Range& range : ranges)
        text.remove(range.location, range.length);
    return text;
}

TEST(HandOverLedgerTest, EditsMoveOrForgetAPiece)
{
    // The piece "cdef" stands at 2..6 of "abcdefgh".
    struct Case {
        const char* name;
        Range range;
        const char* replacement;
        std::optional<qsizetype> location; // none: forgotten
    };
    // An edit that only touches a border keeps the piece. Inserting at 2 pushes it to 4, inserting
    // at 6 leaves it, and deleting {1, 1} ends just at its start and pulls it to 1. One unit of
    // overlap, as with {5, 1}, forgets it. The shift is the new length minus the old: replacing
    // {0, 1} by "xyz" gives 2 + 3 - 1 = 4.
    const Case cases[] = {
        {"insert before", {0, 0}, "XY", 4},
        {"insert at its start", {2, 0}, "XY", 4},
        {"insert at its end", {6, 0}, "XY", 2},
        {"insert after", {7, 0}, "XY", 2},
        {"insert inside", {3, 0}, "X", std::nullopt},
        {"delete before", {0, 2}, "", 0},
        {"delete ending at its start", {1, 1}, "", 1},
        {"delete starting at its end", {6, 1}, "", 2},
        {"delete its last unit", {5, 1}, "", std::nullopt},
        {"delete across its start", {1, 2}, "", std::nullopt},
        {"replace inside", {3, 2}, "Q", std::nullopt},
        {"replace before, longer", {0, 1}, "xyz", 4},
        {"delete everything", {0, 8}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QStringLiteral("abcdefgh");
        HandOverLedger ledger;
        const Uuid id = Uuid::random();
        ledger.add(id, {pieceOf(text, 2, 4)});
        edit(ledger, text, c.range, QString::fromUtf8(c.replacement));
        if (!c.location) {
            EXPECT_FALSE(ledger.contains(id));
            EXPECT_TRUE(ledger.order().empty());
            continue;
        }
        ASSERT_TRUE(ledger.contains(id));
        const Piece& piece = ledger.pieces(id)->front();
        EXPECT_EQ(piece.range.location, *c.location);
        // The location alone could be right by chance, so the moved range is also read from the
        // edited text and has to give the same piece.
        EXPECT_EQ(text.mid(piece.range.location, piece.range.length), QStringLiteral("cdef"));
    }
}

TEST(HandOverLedgerTest, ATouchedPieceForgetsItsWholeHandOverOnly)
{
    QString text = QStringLiteral("one two three four");
    HandOverLedger ledger;
    const Uuid both = Uuid::random();
    const Uuid other = Uuid::random();
    ledger.add(both, {pieceOf(text, 0, 3), pieceOf(text, 8, 5)});
    ledger.add(other, {pieceOf(text, 14, 4)});
    // Turns "three" into "tHree", inside the second piece of both. Its first piece, "one", is
    // untouched but goes too, as a hand-over is kept or forgotten as a whole. The length stays the
    // same, so other remains at 14.
    edit(ledger, text, {9, 1}, QStringLiteral("H"));
    EXPECT_FALSE(ledger.contains(both));
    ASSERT_TRUE(ledger.contains(other));
    EXPECT_EQ(ledger.land({other}, text), (std::vector<Range>{{14, 4}}));
}

TEST(HandOverLedgerTest, LandingRemovesWhatStillStands)
{
    struct Case {
        const char* name;
        // Fills the ledger, may edit the text, and returns the ids to report as landed, in the
        // order they are passed to land.
        std::function<std::vector<Uuid>(HandOverLedger&, QString&)> setUp;
        QString after;
    };
    const QString start = QStringLiteral("alpha beta gamma");
    const Case cases[] = {
        {"the whole text",
         [&](HandOverLedger& l, QString& t) {
             const Uuid id = Uuid::random();
             l.add(id, {pieceOf(t, 0, t.size())});
             return std::vector<Uuid>{id};
         },
         QString()},
        {"two selections keep the text between them",
         [&](HandOverLedger& l, QString& t) {
             const Uuid id = Uuid::random();
             l.add(id, {pieceOf(t, 0, 5), pieceOf(t, 11, 5)});
             return std::vector<Uuid>{id};
         },
         QStringLiteral(" beta ")},
        {"typing before a piece moves it",
         [&](HandOverLedger& l, QString& t) {
             const Uuid id = Uuid::random();
             l.add(id, {pieceOf(t, 6, 4)});
             // Three units in front move "beta" from 6 to 9, so landing has to cut {9, 4}. The old
             // range would cut into the wrong words.
             edit(l, t, {0, 0}, QStringLiteral(">> "));
             return std::vector<Uuid>{id};
         },
         QStringLiteral(">> alpha  gamma")},
        {"the same text twice in one report is removed once",
         [&](HandOverLedger& l, QString& t) {
             const Uuid a = Uuid::random();
             const Uuid b = Uuid::random();
             l.add(a, {pieceOf(t, 6, 4)});
             l.add(b, {pieceOf(t, 6, 4)});
             return std::vector<Uuid>{a, b};
         },
         QStringLiteral("alpha  gamma")},
        {"overlapping and adjacent ranges merge",
         [&](HandOverLedger& l, QString& t) {
             const Uuid a = Uuid::random();
             const Uuid b = Uuid::random();
             const Uuid c = Uuid::random();
             // The ranges cover 0..7, 3..10 and 10..13, which join into 0..13 and leave "mma" of
             // the 16 units. The ids are returned as c, a, b, so the merge cannot rely on the
             // order of the report.
             l.add(a, {pieceOf(t, 0, 7)});
             l.add(b, {pieceOf(t, 3, 7)});
             l.add(c, {pieceOf(t, 10, 3)});
             return std::vector<Uuid>{c, a, b};
         },
         QStringLiteral("mma")},
        {"a range beyond the text spares that hand-over only",
         [&](HandOverLedger& l, QString& t) {
             const Uuid stale = Uuid::random();
             const Uuid fine = Uuid::random();
             // The range ends at 11 + 6 = 17, past the 16 units of the text. It has to be dropped
             // without taking the valid hand-over in the same report with it.
             l.add(stale, {{QStringLiteral("gamma!"), {11, 6}}});
             l.add(fine, {pieceOf(t, 0, 6)});
             return std::vector<Uuid>{stale, fine};
         },
         QStringLiteral("beta gamma")},
        {"changed text spares it",
         [&](HandOverLedger& l, QString&) {
             const Uuid id = Uuid::random();
             // The range lies within the text but holds "beta", not the recorded "delta", so
             // nothing may be removed.
             l.add(id, {{QStringLiteral("delta"), {6, 4}}});
             return std::vector<Uuid>{id};
         },
         start},
        {"unknown ids are ignored", [&](HandOverLedger&, QString&) { return std::vector<Uuid>{Uuid::random()}; },
         start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = start;
        HandOverLedger ledger;
        const std::vector<Uuid> ids = c.setUp(ledger, text);
        // The ledger only returns the ranges. Removing them from the text is left to the caller.
        const std::vector<Range> ranges = ledger.land(ids, text);
        for (std::size_t i = 1; i < ranges.size(); ++i)
            EXPECT_GT(ranges[i - 1].location, ranges[i].end() - 1) << "last to first, disjoint";
        EXPECT_EQ(removeAll(text, ranges), c.after);
        // Landing uses up each reported id, including those whose text was spared or that were
        // never known.
        for (const Uuid& id : ids)
            EXPECT_FALSE(ledger.contains(id));
    }
}

TEST(HandOverLedgerTest, LandingInSeparateReportsRemovesOnce)
{
    QString text = QStringLiteral("keep this");
    HandOverLedger ledger;
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    ledger.add(first, {pieceOf(text, 5, 4)});
    ledger.add(second, {pieceOf(text, 5, 4)});
    // The removal goes through the ledger like any other edit. It overlaps the piece of second,
    // which is forgotten with it, so the later report finds nothing and cannot cut text that has
    // since moved into that place.
    for (const Range& range : ledger.land({first}, text))
        edit(ledger, text, range, QString());
    EXPECT_EQ(text, QStringLiteral("keep "));
    EXPECT_FALSE(ledger.contains(second));
    EXPECT_TRUE(ledger.land({second}, text).empty());
}

TEST(HandOverLedgerTest, TheTwentyFirstEvictsTheOldest)
{
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    HandOverLedger ledger;
    std::vector<Uuid> ids;
    for (int i = 0; i < 21; ++i) {
        ids.push_back(Uuid::random());
        // Hand-over i holds the single letter at i, so a landed range tells which one it came
        // from.
        ledger.add(ids.back(), {pieceOf(text, i, 1)});
    }
    EXPECT_EQ(ledger.order().size(), HandOverLedger::capacity);
    EXPECT_FALSE(ledger.contains(ids.front()));
    // The order runs from oldest to newest. After 21 additions ids[0] is gone and lands nothing,
    // while ids[1] is now the oldest and still lands {1, 1}.
    EXPECT_EQ(ledger.order().front(), ids[1]);
    EXPECT_EQ(ledger.order().back(), ids.back());
    EXPECT_TRUE(ledger.land({ids.front()}, text).empty());
    EXPECT_EQ(ledger.land({ids[1]}, text), (std::vector<Range>{{1, 1}}));
}

} // namespace
} // namespace pelk::handOverLedgerTest
