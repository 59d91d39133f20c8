/*
 * Drives a real field row widget with mouse events and checks what it paints, how it lays out its
 * parts and which callbacks it runs. The fixture sets the inputs and callbacks once, and a test
 * then changes hovering, inputs or callbacks and reads the row's model and geometry again. Click
 * and drag points come from that geometry, so it has to be read after the change that affects it.
 * Painted plates are compared with the palette in use, and screenshots are saved along the way.
 */
#include "app/HUD/FieldRowView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "tests/app/support/WidgetTesting.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::fieldRowViewWidgetTest {
namespace {

// A field row in a light window, with every callback recording its name.
struct Fixture {
    // The row is built from the strings and the selection group, so both are declared before it
    // and destroyed after the root that deletes it.
    Strings strings{AppLanguage::english};
    // Outlives the row's texts, which hold it.
    SelectableTextGroup selectionGroup;
    QWidget root;
    // Owned by the root widget through Qt's parent link, so the fixture never deletes it.
    FieldRowView* row = new FieldRowView(strings, selectionGroup, &root);
    std::vector<std::string> calls;
    std::vector<std::pair<QString, bool>> copies;

    explicit Fixture(StashField field, bool selected = false)
    {
        // The context sits on the root, and the row finds its palette through it.
        DesignContext::attach(&root);
        FieldRowInputs in;
        in.field = std::move(field);
        in.labelWidth = 110;
        in.isSelected = selected;
        // Revealed from the start, so a sensitive value shows as text unless a test turns this
        // off.
        in.isRevealed = true;
        in.cardTitle = QStringLiteral("Bank");
        row->setInputs(in);
        FieldRowView::Callbacks callbacks;
        // The callbacks capture this, so the fixture has to stay at one address. Its QWidget
        // member rules out copying.
        callbacks.onDiscard = [this] { calls.push_back("discard"); };
        callbacks.onToggleFavorite = [this] { calls.push_back("favorite"); };
        callbacks.onPopOut = [this] { calls.push_back("popOut"); };
        callbacks.onSelect = [this] { calls.push_back("select"); };
        callbacks.onActivate = [this] { calls.push_back("activate"); };
        callbacks.onReveal = [this] { calls.push_back("reveal"); };
        callbacks.onCopySelection = [this](const QString& text, bool fromValue) {
            copies.push_back({text, fromValue});
        };
        callbacks.performShortcut = [this](const ShortcutChord&) { calls.push_back("chord"); };
        row->setCallbacks(callbacks);
        // Asked for after the inputs and callbacks are set, as the height is to fit the row's
        // actual content.
        root.resize(480, row->heightForWidth(480));
        row->setGeometry(0, 0, 480, root.height());
    }
    const Palette& palette() const { return DesignContext::paletteFor(row); }
};

StashField field(std::string value, bool favorite = false)
{
    StashField f;
    f.name = "Account";
    f.value = std::move(value);
    f.isFavorite = favorite;
    return f;
}

TEST(FieldRowViewWidgetTest, SelectedAndHoveredRowsHaveTheirPlates)
{
    Fixture selected(field("12345678"), true);
    const QImage selectedImage = test::grab(*selected.row);
    test::saveScreenshot(selectedImage, QStringLiteral("field-row-selected"));
    // Samples the plate near the left edge at half height and allows a difference of 3 for
    // rounding in the colours.
    EXPECT_TRUE(test::sameColour(selectedImage.pixelColor(3, selectedImage.height() / 2),
                                 toQColor(selected.palette().selection), 3));

    Fixture hovered(field("12345678", true));
    hovered.row->setHovering(true);
    const QImage hoveredImage = test::grab(*hovered.row);
    test::saveScreenshot(hoveredImage, QStringLiteral("field-row-hovered-with-strip"));
    EXPECT_TRUE(test::sameColour(hoveredImage.pixelColor(3, hoveredImage.height() / 2),
                                 toQColor(hovered.palette().hoverOverlay), 3));

    Fixture idle(field("12345678", true));
    const QImage idleImage = test::grab(*idle.row);
    test::saveScreenshot(idleImage, QStringLiteral("field-row-idle-favourite"));
    // An alpha of 0 means that nothing is painted there: an idle row has no plate, even as a
    // favourite.
    EXPECT_EQ(idleImage.pixelColor(3, idleImage.height() / 2).alpha(), 0);
}

TEST(FieldRowViewWidgetTest, TheStripShowsOnHoverOnlyWithATrailingSlot)
{
    Fixture slotless(field("value"));
    FieldRowView::Callbacks callbacks;
    callbacks.onPopOut = [] {};
    callbacks.performShortcut = [](const ShortcutChord&) {};
    // This replaces the whole set, so the fixture's favourite and discard callbacks are gone.
    // Pop-out and shortcuts alone don't bring up the strip, even under the pointer.
    slotless.row->setCallbacks(callbacks);
    slotless.row->setHovering(true);
    EXPECT_FALSE(slotless.row->model().actionsShowing);
    test::saveScreenshot(test::grab(*slotless.row), QStringLiteral("field-row-hovered-no-slot"));

    Fixture screenReader(field("value"));
    FieldRowInputs in = screenReader.row->inputs();
    // With the fixture's full callbacks, a screen reader gets the actions without hovering, since
    // it has no pointer to bring them up.
    in.voiceOver = true;
    screenReader.row->setInputs(in);
    EXPECT_TRUE(screenReader.row->model().actionsShowing);
}

TEST(FieldRowViewWidgetTest, AnActionClickSelectsBeforeReplayingItsChord)
{
    Fixture fixture(field("value"));
    fixture.row->setHovering(true);
    const auto geometry = fixture.row->geometryNow();
    const auto model = fixture.row->model();
    // Asserted before indexing: a shorter list would make the accesses below read past its end.
    ASSERT_EQ(model.actions.size(), 4u);
    ASSERT_EQ(model.actions[1].kind, FieldRowModel::Action::edit);
    QTest::mouseClick(fixture.row, Qt::LeftButton, {}, geometry.actions[1].center().toPoint());
    // The order matters as much as the names. The row is selected first and the chord comes
    // second, and the click doesn't also activate the row.
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"select", "chord"}));
}

TEST(FieldRowViewWidgetTest, DraggingAcrossTheValueCopiesFromTheValue)
{
    StashField secret = field("one\ntwo");
    secret.isSensitive = true;
    Fixture fixture(secret);
    const auto geometry = fixture.row->geometryNow();
    // The drag starts one pixel inside the value and runs 300 to the right, past the end of this
    // short text, so the whole value is selected.
    const int y = int(geometry.value.center().y());
    test::drag(*fixture.row, QPoint(int(geometry.value.left()) + 1, y), QPoint(int(geometry.value.left()) + 300, y),
               [&] { test::saveScreenshot(test::grab(*fixture.row), QStringLiteral("field-row-value-selected")); });
    ASSERT_EQ(fixture.copies.size(), 1u);
    // The one-line form maps back to the raw value, line break included.
    EXPECT_EQ(fixture.copies[0].first, "one\ntwo");
    EXPECT_TRUE(fixture.copies[0].second);
    // One drag selects the row once and doesn't activate it, although it ends with a button
    // release as a click does.
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"select"}));
}

TEST(FieldRowViewWidgetTest, ASelectableValueFadesOutBeforeTheStrip)
{
    // 80 wide letters can't fit into a row of 480, so the value has to be cut and faded.
    Fixture fixture(field(std::string(80, 'W')));
    fixture.row->setHovering(true);
    const auto geometry = fixture.row->geometryNow();
    // Makes sure there is a fade at all, or the checks on its end would prove little.
    ASSERT_GT(geometry.fadeEnd, geometry.fadeStart);
    const QImage image = test::grab(*fixture.row);
    test::saveScreenshot(image, QStringLiteral("field-row-hovered-long-value"));
    // The selectable value stops where the fade ends, before the strip.
    const QRect text = fixture.row->valueText()->geometry();
    EXPECT_FALSE(fixture.row->valueText()->isHidden());
    // Left plus width is the true right edge, as QRect::right() is one less. The fade's end is
    // rounded up because widget rectangles hold whole pixels.
    EXPECT_LE(text.left() + text.width(), int(std::ceil(geometry.fadeEnd)));
    for (const QRectF& action : geometry.actions)
        EXPECT_LE(text.left() + text.width(), action.left());
}

TEST(FieldRowViewWidgetTest, AMaskedValueCannotBeSelected)
{
    StashField secret = field("12345678");
    // Masking takes both a sensitive field and isRevealed being off, and the fixture turns the
    // latter on.
    secret.isSensitive = true;
    Fixture fixture(secret);
    FieldRowInputs in = fixture.row->inputs();
    in.isRevealed = false;
    fixture.row->setInputs(in);
    test::saveScreenshot(test::grab(*fixture.row), QStringLiteral("field-row-masked"));
    const auto geometry = fixture.row->geometryNow();
    const int y = int(geometry.value.center().y());
    test::drag(*fixture.row, QPoint(int(geometry.value.left()) + 2, y), QPoint(int(geometry.value.left()) + 60, y));
    EXPECT_TRUE(fixture.copies.empty());
    // The pill reveals.
    QTest::mouseClick(fixture.row, Qt::LeftButton, {}, geometry.pill.center().toPoint());
    // Looks at the last call alone, since the drag before it may have recorded calls of its own.
    EXPECT_EQ(fixture.calls.back(), "reveal");
}

} // namespace
} // namespace pelk::fieldRowViewWidgetTest
