/*
 * Checks the row models without any widget: each test fills in plain inputs, calls a make function
 * and compares the text, colours, slots and layout that come back. Most tests change one input at
 * a time on the same object, so later expectations depend on the flags set before them. The
 * expected lengths are base points, because the shared look has scale 1. The one-line tests also
 * follow a selection in the displayed text back to the raw value it copies.
 */
#include "app/HUD/AttachmentRowModel.h"
#include "app/HUD/CardRowModel.h"
#include "app/HUD/ExternalFileRowModel.h"
#include "app/HUD/FieldRowModel.h"
#include "app/HUD/LinkRowModel.h"
#include "app/HUD/SectionHeaderModel.h"

#include "app/Design/Strings.h"
#include "app/Model/RecentFile.h"

#include "core/Model/StashCard.h"

#include <gtest/gtest.h>

namespace pelk::rowModelsTest {
namespace {

// Rows at scale 1, where lengths read as their base points.
constexpr RowLook look{1};

// Returning a QString lets the tests write "a" + cr() + lf(); two bare literals could not be
// joined with a plus.
QString cr() { return QStringLiteral("\r"); }
QString lf() { return QStringLiteral("\n"); }

// The one-line form of a value and what a selection of it copies.
class RowModelsTest : public ::testing::Test {
protected:
    // Fixed to English so that literal expectations such as "Ctrl+R" hold; other texts are
    // compared through say().
    Strings strings{AppLanguage::english};
};

// Each line break is shown as a comma and a space, and origin ties each unit of the shown text to
// its place in the raw value. source() uses that to turn a start and a length in the shown text
// into the raw text to copy.
TEST_F(RowModelsTest, OneLineJoinsLinesAndSelectionsMapBack)
{
    struct Case {
        const char* name;
        QString raw;
        QString text;
    };
    // A comma already before the break is not doubled: "a," LF "b" gives "a, b". CR LF counts as
    // one break, while two LFs count as two and give "a, , b".
    const std::vector<Case> cases = {
        {"comma then LF", "a," + lf() + "b", "a, b"},
        {"two LFs", "a" + lf() + lf() + "b", "a, , b"},
        {"CR LF", "a" + cr() + lf() + "b", "a, b"},
        {"leading break", lf() + "a", ", a"},
        {"paragraph separator", QStringLiteral("a\u2029b"), "a, b"},
        {"no break", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = FieldRowModel::oneLine(c.raw);
        EXPECT_EQ(line.text, c.text);
        // One origin entry per UTF-16 unit of the text. This stops the test on a mismatch, because
        // source() below works from the same table.
        ASSERT_EQ(line.origin.size(), std::size_t(line.text.size()));
        EXPECT_TRUE(std::is_sorted(line.origin.begin(), line.origin.end()));
        // The whole line copies the raw value.
        EXPECT_EQ(FieldRowModel::source(0, line.text.size(), c.raw, line.origin), c.raw);
    }

    // Selecting only the ", " of a LF copies the LF alone.
    const QString raw = "first" + lf() + "second";
    // "first" fills positions 0 to 4, so the comma is at 5 and the space at 6; selecting two units
    // from 5 covers just the break.
    const auto line = FieldRowModel::oneLine(raw);
    EXPECT_EQ(line.text, "first, second");
    EXPECT_EQ(FieldRowModel::source(5, 2, raw, line.origin), lf());

    // A selection ending on the comma of a CR LF takes the whole pair.
    const QString crlf = "a" + cr() + lf() + "b";
    // The shown text is "a, b". Two units from 0 take "a" and the comma, and the comma stands for
    // both CR and LF, so three raw units are copied.
    const auto pair = FieldRowModel::oneLine(crlf);
    EXPECT_EQ(FieldRowModel::source(0, 2, crlf, pair.origin), "a" + cr() + lf());

    // An emoji (a surrogate pair) before a break keeps both of its units.
    const QString emoji = QStringLiteral("\U0001F600") + lf() + "x";
    // The emoji takes units 0 and 1, and the comma follows at 2. Selecting from 0 for 2 therefore
    // copies the emoji without the break, and from 1 for 1 cuts it in half.
    const auto wide = FieldRowModel::oneLine(emoji);
    EXPECT_EQ(wide.text, QStringLiteral("\U0001F600, x"));
    EXPECT_EQ(FieldRowModel::source(0, 2, emoji, wide.origin), QStringLiteral("\U0001F600"));
    // Half a pair comes out repaired, never as a lone surrogate.
    EXPECT_EQ(FieldRowModel::source(1, 1, emoji, wide.origin), QStringLiteral("\uFFFD"));
}

StashField field(std::string value, bool sensitive = false, bool favorite = false)
{
    StashField f;
    f.name = "Name";
    f.value = std::move(value);
    f.isSensitive = sensitive;
    f.isFavorite = favorite;
    return f;
}

// The default state for the field tests: a sensitive value starts masked and a plain one revealed.
// The flag is read from in.field, since f has already been moved from. Copying a selection is
// enabled, so a value that is not selectable must have another reason.
FieldRowInputs inputs(StashField f)
{
    FieldRowInputs in;
    in.field = std::move(f);
    in.labelWidth = 110;
    in.isRevealed = !in.field.isSensitive;
    in.hasCopySelection = true;
    return in;
}

// Selection is refused because of the mask alone: copying is enabled by inputs(), and the same
// field becomes selectable once isRevealed is set. The reveal pill comes and goes with the mask.
TEST_F(RowModelsTest, AMaskedValueIsNeverSelectable)
{
    FieldRowInputs in = inputs(field("123456", true));
    in.hasReveal = true;
    FieldRowModel masked = FieldRowModel::make(strings, look, in);
    EXPECT_TRUE(masked.pill.has_value());
    EXPECT_EQ(masked.pillHelp, "Ctrl+R");
    EXPECT_FALSE(masked.value.selectable);
    // Six characters keep their last four, "123456" giving two dots and 3456. With just four
    // characters that would show the whole value, so "1234" below is dotted throughout.
    EXPECT_EQ(masked.value.text, QStringLiteral("••3456"));
    EXPECT_GT(masked.value.style.tracking, 0);

    in.field.value = "1234";
    EXPECT_EQ(FieldRowModel::make(strings, look, in).value.text, QStringLiteral("••••"));

    in.isRevealed = true;
    const FieldRowModel clear = FieldRowModel::make(strings, look, in);
    EXPECT_FALSE(clear.pill.has_value());
    EXPECT_TRUE(clear.value.selectable);
    EXPECT_EQ(clear.value.text, "1234");
}

// The strip needs two things at once: a slot, which comes from the toggle, the discard or a
// favourite's star, and a cause, which is hovering, a screen reader or an armed discard.
TEST_F(RowModelsTest, TheActionStripShowsOnlyWithATrailingSlot)
{
    struct Case {
        const char* name;
        bool toggle, discard, favorite, hovering, voiceOver, armed;
        bool showing;
    };
    const std::vector<Case> cases = {
        {"idle", true, true, false, false, false, false, false},
        {"hovered", true, true, false, true, false, false, true},
        {"screen reader", true, false, false, false, true, false, true},
        {"armed", false, true, false, false, false, true, true},
        {"no slot, hovered", false, false, false, true, false, false, false},
        {"favourite gives a slot", false, false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldRowInputs in = inputs(field("v", false, c.favorite));
        in.hasToggleFavorite = c.toggle;
        in.hasDiscard = c.discard;
        in.isHovering = c.hovering;
        in.voiceOver = c.voiceOver;
        in.isDiscardArmed = c.armed;
        // Pop-out and shortcuts are on in each case, yet "no slot, hovered" still expects no
        // strip: these actions do not open a slot by themselves.
        in.hasPopOut = true;
        in.canPerformShortcut = true;
        const FieldRowModel m = FieldRowModel::make(strings, look, in);
        EXPECT_EQ(m.actionsShowing, c.showing);
        // The star gives way to the strip but keeps its slot.
        EXPECT_EQ(m.starOpacity, (c.favorite && !c.showing) ? 1.0 : 0.0);
    }
}

TEST_F(RowModelsTest, TheValueFadesJustBeforeTheStrip)
{
    // The first action costs the value nothing, as it uses the star's slot. The second takes 17
    // and each later one 25 more: 17 + 25 = 42, then 42 + 25 = 67.
    for (const auto& [count, tail] : std::vector<std::pair<int, double>>{{1, 0}, {2, 17}, {3, 42}, {4, 67}}) {
        SCOPED_TRACE(count);
        EXPECT_DOUBLE_EQ(look.valueClearTail(count), tail);
    }
    // The tail scales with the look, so 17 becomes 22.1 at 1.3, and with no actions it stays 0.
    EXPECT_DOUBLE_EQ(RowLook(1.3).valueClearTail(2), 17 * 1.3);
    EXPECT_DOUBLE_EQ(RowLook(1.3).valueClearTail(0), 0);

    // Pop-out is absent for a sensitive field; with the trash alone only
    // the 12-point fade remains, and it ends at the value's edge.
    FieldRowInputs in = inputs(field("secret", true));
    // Revealed, so the missing pop-out follows from the field being sensitive and not from the
    // mask.
    in.isRevealed = true;
    in.hasPopOut = true;
    in.hasDiscard = true;
    in.isHovering = true;
    const FieldRowModel m = FieldRowModel::make(strings, look, in);
    // Stops here on a wrong count, because front() on an empty list would be undefined.
    ASSERT_EQ(m.actionCount, 1);
    EXPECT_EQ(m.actions.front().kind, FieldRowModel::Action::trash);
    FieldRowMetrics metrics{14, 16, 12, QSizeF(40, 16), 15};
    const auto g = m.layout(QSizeF(500, m.height(metrics)), metrics);
    EXPECT_DOUBLE_EQ(g.fadeEnd, g.value.right());
    EXPECT_DOUBLE_EQ(g.fadeStart, g.value.right() - 12);
    ASSERT_EQ(g.actions.size(), 1u);
    // The trash button stands in the star's slot.
    EXPECT_EQ(g.actions.front(), g.star);
}

// The counterpart of the lone trash above: a plain favourite with pop-out, shortcuts, discard and
// toggle fills the strip with four actions.
TEST_F(RowModelsTest, TheStripReachesOverTheValueByItsClearTail)
{
    FieldRowInputs in = inputs(field("value", false, true));
    in.hasPopOut = true;
    in.canPerformShortcut = true;
    in.hasDiscard = true;
    in.hasToggleFavorite = true;
    in.isHovering = true;
    const FieldRowModel m = FieldRowModel::make(strings, look, in);
    ASSERT_EQ(m.actionCount, 4);
    FieldRowMetrics metrics{14, 16, 12, QSizeF(40, 16), 15};
    const auto g = m.layout(QSizeF(600, 40), metrics);
    ASSERT_EQ(g.actions.size(), 4u);
    // The strip grows leftwards: its last button keeps the right edge of the star, and further
    // buttons push the first one over the value.
    EXPECT_DOUBLE_EQ(g.actions.back().right(), g.star.right());
    // The value is clear 4 points before the strip begins.
    EXPECT_DOUBLE_EQ(g.fadeEnd, g.actions.front().left() - 4);
}

// A name made only of spaces is replaced by the placeholder text, but a name with other characters
// is shown with its padding untouched.
TEST_F(RowModelsTest, NamesAndCardLines)
{
    FieldRowInputs in = inputs(field("v"));
    in.field.name = "   ";
    EXPECT_EQ(FieldRowModel::make(strings, look, in).name.text, strings.say("fieldNameEmpty"));
    in.field.name = " padded ";
    EXPECT_EQ(FieldRowModel::make(strings, look, in).name.text, " padded ");

    // A value of two lines with a card title puts the card line under the row and aligns to the
    // top. Forcing a single line turns both off.
    in.cardTitle = QStringLiteral("Bank");
    in.field.value = "a\nb";
    in.singleLine = false;
    EXPECT_TRUE(FieldRowModel::make(strings, look, in).cardLineUnderRow);
    EXPECT_TRUE(FieldRowModel::make(strings, look, in).alignTop);
    in.singleLine = true;
    const FieldRowModel single = FieldRowModel::make(strings, look, in);
    EXPECT_FALSE(single.cardLineUnderRow);
    EXPECT_FALSE(single.alignTop);
    EXPECT_EQ(single.value.text, "a, b");
    // Although "a, b" is displayed, the raw value with its line break is kept alongside it.
    EXPECT_EQ(single.drawn.raw, "a\nb");
}

// A leading key glyph is split from the words after it and the space between them is dropped. A
// glyph alone leaves an empty rest, and "Ctrl+C copy" yields no glyph at all.
TEST_F(RowModelsTest, KeyHints)
{
    const KeyHintModel ret = look.keyHint(QStringLiteral("↩ copy"), &Palette::hintOnSelection);
    ASSERT_TRUE(ret.glyph.has_value());
    EXPECT_EQ(ret.rest.text, "copy");
    EXPECT_EQ(look.keyHint(QStringLiteral("↩"), &Palette::muted).rest.text, "");
    EXPECT_FALSE(look.keyHint(QStringLiteral("Ctrl+C copy"), &Palette::muted).glyph.has_value());

    // The middle dots cut the hint into three clauses, and each clause but the first carries a
    // separator.
    const RowKeyHintModel hint =
        look.rowKeyHint(QStringLiteral("⠿ drag · space preview · words only"), &Palette::muted);
    ASSERT_EQ(hint.clauses.size(), 3u);
    EXPECT_FALSE(hint.clauses[0].separator.has_value());
    EXPECT_TRUE(hint.clauses[1].separator.has_value());
    EXPECT_TRUE(hint.clauses[2].separator.has_value());
    EXPECT_EQ(hint.clauses[0].parts[0].text.style.size, 15);
    // A key may also be a written word: "space" is split off as a key, while "words only" stays
    // one plain part.
    EXPECT_TRUE(hint.clauses[1].parts[0].isKey);
    EXPECT_EQ(hint.clauses[1].parts[0].text.text, "space");
    ASSERT_EQ(hint.clauses[2].parts.size(), 1u);
    EXPECT_FALSE(hint.clauses[2].parts[0].isKey);
}

// The star and the action strip exclude each other. One inputs object is changed step by step, so
// flags such as canPerformShortcut stay set until a later line clears them.
TEST_F(RowModelsTest, CardRows)
{
    StashCard card;
    card.title = "Passport";
    card.isFavorite = true;
    CardRowInputs in;
    in.labelWidth = 110;
    in.canPerformShortcut = true;
    CardRowModel idle = CardRowModel::make(strings, look, card, in);
    EXPECT_TRUE(idle.star.has_value());
    EXPECT_TRUE(idle.actions.empty());

    in.isHovering = true;
    in.isSelected = true;
    CardRowModel hovered = CardRowModel::make(strings, look, card, in);
    EXPECT_FALSE(hovered.star.has_value());
    ASSERT_EQ(hovered.actions.size(), 3u);
    // While the strip hides the row's own star, the third action shows the filled star for the
    // favourite, tinted for a selected row.
    EXPECT_EQ(hovered.actions[2].symbol, "star.fill");
    EXPECT_EQ(hovered.actions[2].tint, std::optional<PaletteRole>(&Palette::accentOnSelection));

    in.isHovering = false;
    in.isSelected = false;
    // Arming brings out the strip without any hover. The detail line turns into the warning text,
    // and the second action takes the accent colour and loses its plate.
    in.isArmed = true;
    CardRowModel armed = CardRowModel::make(strings, look, card, in);
    EXPECT_EQ(armed.detail.text, strings.say("armedToTrash"));
    EXPECT_EQ(armed.detail.color, &Palette::accent);
    ASSERT_EQ(armed.actions.size(), 3u);
    EXPECT_EQ(armed.actions[1].tint, std::optional<PaletteRole>(&Palette::accent));
    EXPECT_FALSE(armed.actions[1].plate);

    // Without a way to replay chords there are no actions: the star stays.
    in.canPerformShortcut = false;
    // A screen reader is on and the row is still armed from above, but without shortcuts neither
    // is enough to replace the star.
    in.voiceOver = true;
    EXPECT_TRUE(CardRowModel::make(strings, look, card, in).star.has_value());

    // An invisible drag handle keeps its slot: the chevron does not move.
    in = CardRowInputs{};
    in.labelWidth = 110;
    in.isDraggable = true;
    const CardRowModel still = CardRowModel::make(strings, look, card, in);
    in.isHovering = true;
    const CardRowModel shown = CardRowModel::make(strings, look, card, in);
    // The handle exists in both models and differs only in opacity, which is why the chevron's
    // position can be equal below.
    EXPECT_EQ(still.dragHandle->opacity, 0);
    EXPECT_EQ(shown.dragHandle->opacity, 1);
    EXPECT_EQ(still.layout(QSizeF(400, 32), 14, 14).chevron, shown.layout(QSizeF(400, 32), 14, 14).chevron);
}

TEST_F(RowModelsTest, HeadersLinksFilesAndAttachments)
{
    // The flag lowers the space above the header from 11 to 7.
    EXPECT_EQ(SectionHeaderModel::make(look, "Fields", true, std::nullopt, 1).paddingTop, 7);
    EXPECT_EQ(SectionHeaderModel::make(look, "Fields", false, std::nullopt, 1).paddingTop, 11);
    EXPECT_FALSE(SectionHeaderModel::make(look, "F", false, QStringLiteral("3"), 0).trailingAccessible);

    // The 18 points above the row come from the second-last flag alone; the last flag adds just
    // the hover plate.
    EXPECT_EQ(LinkRowModel::make(look, "trash", "Trash", "2", false, true, false).spacerAbove, 18);
    EXPECT_EQ(LinkRowModel::make(look, "trash", "Trash", "2", false, false, false).spacerAbove, 0);
    EXPECT_EQ(LinkRowModel::make(look, "trash", "Trash", "2", false, false, true).plate,
              std::optional<PaletteRole>(&Palette::hoverOverlay));

    RecentFile file;
    file.url = "/home/ann/report.pdf";
    file.name = "report.pdf";
    const ExternalFileRowModel idle = ExternalFileRowModel::make(strings, look, file, false, true);
    // Only the nearest folder is named: "/home/ann/report.pdf" gives "ann", not the path.
    EXPECT_EQ(idle.folder.text, "ann");
    // Eliding in the middle keeps both the start of a long name and its extension in view.
    EXPECT_EQ(idle.name.elide, TextElide::middle);
    EXPECT_TRUE(idle.openGlyph.has_value());
    EXPECT_TRUE(ExternalFileRowModel::make(strings, look, file, true, false).openHint.has_value());

    // When armed, the accent colour wins over the muted one used on a selection, and the plate is
    // dropped, as with an armed card row.
    const RowTrashButtonModel armed = RowTrashButtonModel::make(strings, true, true);
    EXPECT_EQ(armed.color, &Palette::accent);
    EXPECT_FALSE(armed.plate);
    EXPECT_EQ(RowTrashButtonModel::make(strings, true, false).color, &Palette::onSelectionMuted);

    StashAttachment image;
    image.fileName = "photo.png";
    image.contentType = ContentType::fromIdentifier("public.png");
    AttachmentRowInputs in;
    EXPECT_EQ(AttachmentRowModel::make(strings, look, image, in).thumbnail, QSizeF(26, 32));
    // The flag enlarges images only. A PDF keeps its 26 by 32 thumbnail but still reserves the
    // column of 40 that the large images need.
    in.largeImageThumbnail = true;
    EXPECT_EQ(AttachmentRowModel::make(strings, look, image, in).thumbnail, QSizeF(40, 40));
    StashAttachment pdf = image;
    pdf.contentType = ContentType::fromIdentifier("com.adobe.pdf");
    const AttachmentRowModel column = AttachmentRowModel::make(strings, look, pdf, in);
    EXPECT_EQ(column.thumbnail, QSizeF(26, 32));
    EXPECT_EQ(column.thumbnailColumn, 40);

    // Being able to discard is not enough for the button to appear; here it takes the armed state.
    in.hasDiscard = true;
    EXPECT_FALSE(AttachmentRowModel::make(strings, look, pdf, in).trash.has_value());
    in.isDiscardArmed = true;
    EXPECT_TRUE(AttachmentRowModel::make(strings, look, pdf, in).trash.has_value());

    AttachmentActivityRegistry::Activity running;
    // An activity that has counted nothing yet, 0 of 0, must still produce its progress text.
    running.total = 0;
    running.completed = 0;
    in.activity = running;
    in.failure = QStringLiteral("Could not read");
    const AttachmentRowModel busy = AttachmentRowModel::make(strings, look, pdf, in);
    EXPECT_FALSE(busy.takesPointer);
    // Progress, cancel and an earlier failure can stand together. All three are required before
    // the progress text is dereferenced.
    ASSERT_TRUE(busy.status.progress && busy.status.cancel && busy.status.failure);
    EXPECT_EQ(busy.status.progress->text, strings.attachmentProgress(0, 0));
    // Once the activity is ready the row takes the pointer again and the cancel button goes, even
    // though the failure text is still set.
    running.ready = true;
    in.activity = running;
    EXPECT_TRUE(AttachmentRowModel::make(strings, look, pdf, in).takesPointer);
    EXPECT_FALSE(AttachmentRowModel::make(strings, look, pdf, in).status.cancel.has_value());

    // A missing file reads as arriving while sync is on, and as missing when it is off.
    in.isMissing = true;
    in.syncIsOn = true;
    EXPECT_EQ(AttachmentRowModel::make(strings, look, pdf, in).missing->text, strings.say("fileArriving"));
    in.syncIsOn = false;
    EXPECT_EQ(AttachmentRowModel::make(strings, look, pdf, in).missing->text, strings.say("fileMissing"));
}

} // namespace
} // namespace pelk::rowModelsTest
