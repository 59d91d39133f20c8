#include "app/HUD/State/HUDState.h"

#include "tests/doubles/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace hudStateSelectionTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// A list written one letter a row: H a section header, f a field, T the
// trash link, A the all-cards link.
SharedRowList rowsOf(std::string_view kinds)
{
    HUDRows rows;
    int n = 0;
    for (const char kind : kinds) {
        const QString name = QString::number(n++);
        switch (kind) {
        case 'H':
            rows.push_back(HUDRow{HUDRow::SectionHeader{name}});
            break;
        case 'f':
            rows.push_back(HUDRow{HUDRow::Field{Uuid::random(), StashField{.name = name.toStdString()}}});
            break;
        case 'T':
            rows.push_back(HUDRow{HUDRow::TrashLink{1}});
            break;
        case 'A':
            rows.push_back(HUDRow{HUDRow::AllCardsLink{2}});
            break;
        default:
            ADD_FAILURE() << "unknown row kind " << kind;
        }
    }
    return std::make_shared<const HUDRowList>(std::move(rows));
}

// header A, a1, a2, header B, b1, trash link, all-cards link: the sections
// start at 1, 4 and 5 (the links are a section of their own).
constexpr std::string_view twoSectionsAndLinks = "HffHfTA";

// A list, where the selection stands, the argument of the operation and
// where the selection must end.
struct Case {
    std::string_view rows;
    int from;
    int argument;
    int expected;
};

class HUDStateSelectionTest : public ::testing::Test {
protected:
    void expectEach(const std::vector<Case>& cases, void (HUDState::*operation)(int))
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.rows) + " from " + std::to_string(c.from) + ", " + std::to_string(c.argument));
            state.setRows(rowsOf(c.rows));
            state.setSelectedIndex(c.from);
            (state.*operation)(c.argument);
            EXPECT_EQ(state.selectedIndex(), c.expected);
        }
    }

    ManualMainQueue queue;
    HUDState state{queue, {}};
};

TEST_F(HUDStateSelectionTest, NormalizingPutsTheSelectionOnARowThatIsNoHeader)
{
    expectEach(
        {
            {"HfHf", 0, +1, 1},
            {"HfHf", 2, -1, 1},
            {"HfHf", 2, +1, 3},
            {"HfHf", 1, -1, 1},
            {twoSectionsAndLinks, 0, -1, 1}, // nothing above: the other way
            {twoSectionsAndLinks, 3, +1, 4},
            {twoSectionsAndLinks, 3, -1, 2},
            {"HHH", 1, +1, 0}, // only headers
            {"", 5, -1, 0},    // empty
            {"fff", 7, +1, 2}, // clamped to the last row first
            {"ffH", 7, +1, 1},
            {"Hff", -3, -1, 1}, // clamped to the first row first
        },
        &HUDState::normalizeSelection);
}

TEST_F(HUDStateSelectionTest, MovingWrapsAndSkipsHeaders)
{
    expectEach(
        {
            // From every index of the two sections, both ways.
            {twoSectionsAndLinks, 0, +1, 1},
            {twoSectionsAndLinks, 1, +1, 2},
            {twoSectionsAndLinks, 2, +1, 4},
            {twoSectionsAndLinks, 3, +1, 4},
            {twoSectionsAndLinks, 4, +1, 5},
            {twoSectionsAndLinks, 5, +1, 6},
            {twoSectionsAndLinks, 6, +1, 1}, // Down on the last row: the first row that is no header
            {twoSectionsAndLinks, 0, -1, 6},
            {twoSectionsAndLinks, 1, -1, 6}, // Up on the first: the last
            {twoSectionsAndLinks, 2, -1, 1},
            {twoSectionsAndLinks, 3, -1, 2},
            {twoSectionsAndLinks, 4, -1, 2},
            {twoSectionsAndLinks, 5, -1, 4},
            {twoSectionsAndLinks, 6, -1, 5},
            {"fff", 7, +1, 2}, // outside the list: taken round into it
            {"fff", 7, -1, 0},
            {"fff", -1, +1, 0},
            {"HHH", 1, +1, 1}, // only headers: the selection stays
            {"fHH", 0, +1, 0},
        },
        &HUDState::moveSelection);
}

TEST_F(HUDStateSelectionTest, MovingBySectionJumpsBetweenSectionStarts)
{
    expectEach(
        {
            // Forward: the next start, wrapping to the first.
            {twoSectionsAndLinks, 0, +1, 1},
            {twoSectionsAndLinks, 1, +1, 4},
            {twoSectionsAndLinks, 2, +1, 4},
            {twoSectionsAndLinks, 3, +1, 4},
            {twoSectionsAndLinks, 4, +1, 5},
            {twoSectionsAndLinks, 5, +1, 1},
            {twoSectionsAndLinks, 6, +1, 1},
            // Backward: the top of the current section, or from a top the
            // previous one, wrapping to the last.
            {twoSectionsAndLinks, 0, -1, 5},
            {twoSectionsAndLinks, 1, -1, 5},
            {twoSectionsAndLinks, 2, -1, 1},
            {twoSectionsAndLinks, 3, -1, 1},
            {twoSectionsAndLinks, 4, -1, 1},
            {twoSectionsAndLinks, 5, -1, 4},
            {twoSectionsAndLinks, 6, -1, 5},
            {twoSectionsAndLinks, 0, 0, 5},  // zero counts as backward
            {twoSectionsAndLinks, 7, +1, 1}, // outside the list
            {twoSectionsAndLinks, 7, -1, 5},
            // Links after rows without a header start a section of their own.
            {"ffTA", 1, +1, 2},
            {"ffTA", 3, +1, 0},
            {"ffTA", 3, -1, 2},
            {"ffTA", 2, -1, 0},
            {"HfHTA", 1, +1, 3},
            // One section: nothing moves.
            {"Hfff", 2, +1, 2},
            {"Hfff", 2, -1, 2},
            {"TA", 1, +1, 1},
            {"", 0, +1, 0},
            {"HH", 1, -1, 1},
        },
        &HUDState::moveSection);
}

TEST_F(HUDStateSelectionTest, TheSelectedRowIsNoneOutsideTheList)
{
    state.setRows(rowsOf("Hf"));
    state.setSelectedIndex(1);
    ASSERT_TRUE(state.selectedRow());
    EXPECT_EQ(*state.selectedRow(), state.rows().at(1));
    for (const int outside : {-1, 2, 7}) {
        state.setSelectedIndex(outside);
        EXPECT_EQ(state.selectedRow(), std::nullopt) << outside;
    }
}

TEST_F(HUDStateSelectionTest, TheSelectionHookRunsOncePerRealChange)
{
    int calls = 0;
    state.setOnSelectionChange([&] { ++calls; });

    state.setRows(rowsOf("ffHf"));
    state.setSelectedIndex(0); // already 0
    EXPECT_EQ(calls, 0);
    state.setSelectedIndex(1);
    state.setSelectedIndex(1);
    EXPECT_EQ(calls, 1);
    state.moveSelection(+1); // 1 → 3, past the header
    EXPECT_EQ(calls, 2);
    state.normalizeSelection(+1); // already on a field
    EXPECT_EQ(calls, 2);

    // Clamping and walking are two writes, each a change.
    state.setSelectedIndex(9);
    calls = 0;
    state.setRows(rowsOf("ffH"));
    state.normalizeSelection(+1); // 9 → 2 (a header) → 1
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(state.selectedIndex(), 1);
}

TEST_F(HUDStateSelectionTest, AssigningRowsSharesTheList)
{
    const SharedRowList rows = rowsOf("Hff");
    state.setRows(rows);
    EXPECT_EQ(state.sharedRows().get(), rows.get());
    state.setRows(SharedRowList());
    EXPECT_TRUE(state.rows().empty());
}

} // namespace

} // namespace hudStateSelectionTest
