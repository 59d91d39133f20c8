/*
 * Checks the pure functions behind the card editor and the capture box: footer text, scroll
 * target, field dragging, box height and whether saving is allowed. Plain values go in and plain
 * values come out, so no widget is built. Expected texts are looked up in the same string table
 * the functions are given, so a test pins which text is chosen and not its wording. The drag tests
 * put fieldMove, which names the row's destination, beside fieldOffset, which shifts the rows on
 * the way there, because the two must agree.
 */
#include "app/HUD/State/EditorScreenLogic.h"

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::editorScreenLogicTest {
namespace {

using namespace EditorScreenLogic;

// Focus, drag and height lookups go by field id, so the tests need these three blanks to carry
// distinct ids.
std::vector<DraftField> threeFields()
{
    std::vector<DraftField> fields;
    for (int i = 0; i < 3; ++i)
        fields.push_back(DraftField::blank());
    return fields;
}

class EditorScreenLogicTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

TEST_F(EditorScreenLogicTest, EditFooterAndScrollTargetFollowTheFocus)
{
    EditDraft draft;
    draft.fields = threeFields();
    // The middle field, at index 1, which is the position the cases below expect for it.
    const Uuid second = draft.fields[1].id;
    struct Case {
        const char* name;
        EditFocus focus;
        const char* footer;
        EditFocus target;
        // The zero-based index of the focused field among the draft's fields. It stays empty for a
        // focus that is no field and for a field the draft doesn't hold.
        std::optional<std::int64_t> position;
    };
    const Uuid attachment = Uuid::random();
    // An id in none of the draft's fields. The request still names that field's row as its target,
    // but without a position.
    const Uuid gone = Uuid::random();
    const std::vector<Case> cases = {
        {"title", EditFocus::title(), "editFooter", EditFocus::title(), std::nullopt},
        {"keywords", EditFocus::keywords(), "editFooter", EditFocus::keywords(), std::nullopt},
        {"name", EditFocus::fieldName(second), "editFooterOnField", EditFocus::fieldName(second), 1},
        // A value scrolls to its field's row, by the field's name.
        {"value", EditFocus::fieldValue(second), "editFooterOnValue", EditFocus::fieldName(second), 1},
        {"attachment", EditFocus::attachment(attachment), "editFooterOnFile", EditFocus::attachment(attachment),
         std::nullopt},
        {"field gone", EditFocus::fieldValue(gone), "editFooterOnValue", EditFocus::fieldName(gone), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draft.focus = c.focus;
        EXPECT_EQ(editFooterKey(strings, draft.focus), strings.say(c.footer));
        const PanelBodyLogic::Request request = editScrollRequest(draft);
        EXPECT_EQ(request.target, scrollTarget(c.target));
        EXPECT_EQ(request.position, c.position);
        EXPECT_FALSE(request.list.has_value());
        EXPECT_FALSE(request.dragging);
    }
    // With nothing focused the footer falls back to the general text, the same one as for the
    // title and the keywords.
    EXPECT_EQ(editFooterKey(strings, std::nullopt), strings.say("editFooter"));
}

TEST_F(EditorScreenLogicTest, FieldDragWalksByHalfPitches)
{
    // Heights 30, 40 and 50, the first dragged down: its pitch is 32, the
    // second's half pitch 21, the third's 26.
    const std::vector<DraftField> fields = threeFields();
    // Keyed by id and not by index, so a measured height stays with its field when the order
    // changes. A pitch is the height plus a gap of 2, as in 30 + 2 = 32.
    const FieldHeights heights = {{fields[0].id, 30}, {fields[1].id, 40}, {fields[2].id, 50}};
    struct Case {
        double distance;
        int target;
        double second;
        double third;
    };
    // A row is passed once the distance covers the full pitches of the rows before it and half of
    // its own. The second goes at 42 / 2 = 21 and the third at 42 + 26 = 68, both inclusive, so 67
    // still stops at the second. 500 ends at the last row, and -40 has no row above to pass.
    for (const Case& c : std::vector<Case>{
             {20, 0, 0, 0}, {21, 1, -32, 0}, {67, 1, -32, 0}, {68, 2, -32, -32}, {500, 2, -32, -32}, {-40, 0, 0, 0}}) {
        SCOPED_TRACE(c.distance);
        const FieldDrag drag{fields[0].id, c.distance};
        EXPECT_EQ(fieldMove(fields, drag, heights, 1.0), (std::pair{0, c.target}));
        // The dragged row follows the pointer by the raw distance, even at 500 or -40 where the
        // target no longer changes.
        EXPECT_EQ(fieldOffset(0, fields, drag, heights, 1.0), c.distance);
        // Rows that were passed move up by the dragged row's pitch, 32, and not by their own,
        // since that is the gap it leaves behind.
        EXPECT_EQ(fieldOffset(1, fields, drag, heights, 1.0), c.second);
        EXPECT_EQ(fieldOffset(2, fields, drag, heights, 1.0), c.third);
    }
    // Upwards from the last: the rows passed move down by its pitch (52).
    const FieldDrag up{fields[2].id, -21};
    // The distance is negative upwards, and -21 just reaches the second row's half pitch, so the
    // last row goes from index 2 to 1.
    EXPECT_EQ(fieldMove(fields, up, heights, 1.0), (std::pair{2, 1}));
    EXPECT_EQ(fieldOffset(1, fields, up, heights, 1.0), 52);
    // The first row hasn't been passed, so it stays where it is.
    EXPECT_EQ(fieldOffset(0, fields, up, heights, 1.0), 0);
}

TEST_F(EditorScreenLogicTest, UnmeasuredRowsAndGoneFields)
{
    const std::vector<DraftField> fields = threeFields();
    // The dragged row unmeasured: nothing moves aside, the target still walks.
    const FieldHeights noDragged = {{fields[1].id, 40}, {fields[2].id, 50}};
    // 68 is the distance that reaches the third row when the heights are known, as in the test
    // before.
    const FieldDrag drag{fields[0].id, 68};
    // The walk needs the heights of the rows being passed, not of the dragged one: 21 and 68 are
    // still reached. The offsets need the dragged row's own pitch, so they stay 0.
    EXPECT_EQ(fieldMove(fields, drag, noDragged, 1.0), (std::pair{0, 2}));
    EXPECT_EQ(fieldOffset(1, fields, drag, noDragged, 1.0), 0);
    EXPECT_EQ(fieldOffset(2, fields, drag, noDragged, 1.0), 0);
    // An unmeasured neighbour stops the walk before it.
    const FieldHeights noSecond = {{fields[0].id, 30}, {fields[2].id, 50}};
    // The third row is measured, but the walk can't get to it past a row of unknown height, so the
    // target stays at the start.
    EXPECT_EQ(fieldMove(fields, drag, noSecond, 1.0), (std::pair{0, 0}));
    EXPECT_EQ(fieldOffset(2, fields, drag, noSecond, 1.0), 0);
    // Released where it began: a move of equal indices all the same.
    EXPECT_EQ(fieldMove(fields, {fields[1].id, 0}, noDragged, 1.0), (std::pair{1, 1}));
    // A field gone from the list moves nothing and offsets nothing.
    const FieldDrag gone{Uuid::random(), 68};
    // An empty result means there is no such field to move, which differs from the equal pair
    // above for a field that is there but stays in place.
    EXPECT_EQ(fieldMove(fields, gone, noDragged, 1.0), std::nullopt);
    EXPECT_EQ(fieldOffset(1, fields, gone, noDragged, 1.0), 0);
    EXPECT_EQ(fieldOffset(1, fields, std::nullopt, noDragged, 1.0), 0);
}

TEST_F(EditorScreenLogicTest, CaptureBoxHeight)
{
    struct Case {
        const char* name;
        bool waiting;
        double text;
        double maxBody;
        double height;
    };
    // The height is the text's, held between 132 and the body less 150. 600 - 150 gives 450 as the
    // upper limit, while 250 - 150 = 100 falls below 132, and there the lower limit wins.
    for (const Case& c : std::vector<Case>{
             {"empty", false, 0, 600, 132},
             {"grows with the text", false, 300, 600, 300},
             {"at most 150 short of the body", false, 2000, 600, 450},
             {"a short body keeps 132", false, 2000, 250, 132},
             {"a waiting file keeps 132", true, 2000, 600, 132},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(captureBoxHeight(c.waiting, c.text, c.maxBody, 1.0), c.height);
    }
}

TEST_F(EditorScreenLogicTest, CaptureFooterAndSaveAction)
{
    // The footer for text that isn't blank is joined from two strings, and a model adds a third
    // one after them.
    const QString full = strings.say("captureFooter") + strings.say("captureFooterScratch");
    struct Case {
        const char* name;
        QString capture;
        bool scratch;
        bool model;
        bool waiting;
        bool reading;
        QString footer;
        bool canSave;
    };
    // Spaces, tabs and line breaks alone count as no text, both for the footer and for saving.
    const QString blank = QStringLiteral("  \n\t \n");
    // Saving needs text or a waiting file, and no reading in progress. A scratch edit has a footer
    // of its own that comes before the blank and the model cases, yet follows the same rule for
    // saving.
    for (const Case& c : std::vector<Case>{
             {"blank", blank, false, false, false, false, strings.say("captureFooterEmpty"), false},
             // Waiting files count for saving, not for the hints.
             {"blank with a file", blank, false, false, true, false, strings.say("captureFooterEmpty"), true},
             {"text", QStringLiteral("x"), false, false, false, false, full, true},
             {"text, model there", QStringLiteral("x"), false, true, false, false,
              full + strings.say("captureFooterOnDevice"), true},
             {"model reading", QStringLiteral("x"), false, false, false, true, full, false},
             {"scratch edit", blank, true, true, false, false, strings.say("scratchEditFooter"), false},
             {"scratch edit with text", QStringLiteral("x"), true, false, false, false,
              strings.say("scratchEditFooter"), true},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(captureFooter(strings, c.capture, c.scratch, c.model), c.footer);
        EXPECT_EQ(captureCanSave(c.capture, c.waiting, c.reading), c.canSave);
    }
}

} // namespace
} // namespace pelk::editorScreenLogicTest
