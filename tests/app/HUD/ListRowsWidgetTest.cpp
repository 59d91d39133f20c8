/*
 * Renders and clicks the list's rows: cards, section headers and links. The card tests share a
 * fixture that puts one row on a root widget and logs its callbacks as strings. They change the
 * row's inputs or hover state, then read its model, geometry or pixels. Geometry has to be read
 * after the state that affects it is set, because hovering and arming change what the row shows.
 */
#include "app/Design/Strings.h"
#include "app/HUD/CardRowView.h"
#include "app/HUD/RowPainting.h"
#include "app/HUD/State/ShortcutChord.h"
#include "app/HUD/LinkRowView.h"
#include "app/HUD/SectionHeaderView.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "tests/app/support/WidgetTesting.h"

#include "core/Model/StashCard.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pelk::listRowsWidgetTest {
namespace {

// Makes a new card on each call, with three default fields, so that no two rows share one.
SharedCard card(bool favorite)
{
    auto c = std::make_shared<StashCard>();
    c->title = "Passport";
    c->isFavorite = favorite;
    c->fields.resize(3);
    return c;
}

struct CardFixture {
    Strings strings{AppLanguage::english};
    // Outlives the row's texts, which hold it.
    SelectableTextGroup selectionGroup;
    QWidget root;
    // Owned by the root through Qt's parent link, so it is not deleted here. The root is declared
    // after the strings and the selection group and is therefore destroyed before them, taking the
    // row along.
    CardRowView* row = new CardRowView(strings, selectionGroup, &root);
    std::vector<std::string> calls;

    // The callbacks capture this, so a fixture must stay where it was built.
    explicit CardFixture(CardRowInputs in, bool favorite = true)
    {
        DesignContext::attach(&root);
        // Replaces whatever label width the caller passed. A test that needs another one sets the
        // inputs again afterwards.
        in.labelWidth = 110;
        row->setCard(card(favorite));
        row->setInputs(in);
        CardRowView::Callbacks callbacks;
        callbacks.onSelect = [this] { calls.push_back("select"); };
        callbacks.onActivate = [this] { calls.push_back("activate"); };
        callbacks.onCopySelection = [this](const QString& text) { calls.push_back("copy " + text.toStdString()); };
        callbacks.performShortcut = [this](const ShortcutChord&) { calls.push_back("chord"); };
        row->setCallbacks(callbacks);
        // The height is asked for after the card and inputs are set, since it depends on both.
        root.resize(480, row->sizeHint().height());
        row->setGeometry(root.rect());
    }
};

TEST(ListRowsWidgetTest, CardRowsIdleHoveredArmedAndLifted)
{
    CardFixture idle({});
    test::saveScreenshot(test::grab(*idle.row), QStringLiteral("card-row-idle-favourite"));
    CardFixture hovered({});
    hovered.row->setHovering(true);
    const QImage hoveredImage = test::grab(*hovered.row);
    test::saveScreenshot(hoveredImage, QStringLiteral("card-row-hovered"));
    // A pixel near the left edge at half height, where the plain hover plate shows.
    EXPECT_TRUE(test::sameColour(hoveredImage.pixelColor(3, hoveredImage.height() / 2),
                                 toQColor(DesignContext::paletteFor(hovered.row).hoverOverlay), 3));
    CardRowInputs armed;
    armed.isArmed = true;
    CardFixture armedRow(armed);
    test::saveScreenshot(test::grab(*armedRow.row), QStringLiteral("card-row-armed"));
    // An armed row offers its three actions even though the pointer is not over it.
    EXPECT_EQ(armedRow.row->model().actions.size(), 3u);

    CardRowInputs lifted;
    lifted.isLifted = true;
    lifted.isDraggable = true;
    CardFixture liftedRow(lifted);
    QWidget frame;
    DesignContext::attach(&frame);
    // The frame is 24 taller than the row, which sits 8 from the top, so 16 are left below it for
    // the shadow.
    frame.resize(500, liftedRow.row->sizeHint().height() + 24);
    // The frame now owns the row. It is declared after the fixture and so is destroyed first,
    // while the strings and the selection group that the row uses still exist.
    liftedRow.row->setParent(&frame);
    // The row starts at x 10, so the pixel at x 14 below is 4 inside its left edge.
    liftedRow.row->setGeometry(10, 8, 480, liftedRow.row->sizeHint().height());
    const QImage liftedImage = test::grab(frame);
    test::saveScreenshot(liftedImage, QStringLiteral("card-row-lifted"));
    // The body plate under the row, and a shadow below it.
    EXPECT_TRUE(test::sameColour(liftedImage.pixelColor(14, 8 + liftedRow.row->height() / 2),
                                 toQColor(DesignContext::paletteFor(&frame).body), 3));
    EXPECT_GT(liftedImage.pixelColor(250, 8 + liftedRow.row->height() + 4).alpha(), 0);
}

TEST(ListRowsWidgetTest, TheChevronStaysWhenTheHiddenHandleShows)
{
    CardRowInputs in;
    in.isDraggable = true;
    // Not a favourite, unlike the fixture's default.
    CardFixture fixture(in, false);
    const QRectF still = fixture.row->geometryNow().chevron;
    const QImage before = test::grab(*fixture.row);
    // Hovering is what brings out the handle of a draggable row.
    fixture.row->setHovering(true);
    EXPECT_EQ(fixture.row->geometryNow().chevron, still);
    const QImage after = test::grab(*fixture.row);
    test::saveScreenshot(after, QStringLiteral("card-row-handle-shown"));
    const QRect chevron = still.toAlignedRect();
    // The chevron's pixels are the same, plate aside: compare its ink box.
    const auto ink = [&](const QImage& image) {
        const QImage box = image.copy(chevron);
        // Each image supplies its own background, because hovering changes the plate beneath the
        // chevron.
        const QColor ground = box.pixelColor(0, 0);
        return test::boundingBox(box, [&](QColor c) { return !test::sameColour(c, ground, 24); });
    };
    EXPECT_EQ(ink(before), ink(after));
}

// The row keeps its title's measure; a new title or label width measures it
// again, and the row is as tall as one made for what it shows now.
TEST(ListRowsWidgetTest, ACardRowRefilledIsAsTallAsANewOne)
{
    // This row is kept through all the steps, while each step compares it with a new one. A
    // measure left over from an earlier step would make the two heights differ.
    CardFixture row({});
    // The first three changes alter the title or the label width alone, and the last alters both
    // at once.
    const struct {
        const char* name;
        std::string title;
        double labelWidth;
    } steps[] = {
        {"short", "Passport", 110},
        {"wrapping", "Passport of the kingdom with the long official name", 110},
        {"wider", "Passport of the kingdom with the long official name", 400},
        {"short again", "Passport", 400},
        {"wrapping, narrow", "Passport of the kingdom with the long official name", 110},
    };
    std::vector<int> heights;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // A copy, so each step hands over a new card object and the earlier one stays unchanged.
        auto changed = std::make_shared<StashCard>(*card(true));
        changed->title = step.title;
        CardRowInputs in;
        in.labelWidth = step.labelWidth;
        row.row->setContent(changed, in, {});
        CardFixture fresh(in);
        fresh.row->setContent(changed, in, {});
        EXPECT_EQ(row.row->sizeHint(), fresh.row->sizeHint());
        heights.push_back(row.row->sizeHint().height());
    }
    // Checks that the long title really wraps at 110. Otherwise equal heights would prove nothing.
    EXPECT_GT(heights[1], heights[0]);
    // The same title in a column of 400 needs less height, so the width alone must cause a new
    // measurement.
    EXPECT_LT(heights[2], heights[1]);
}

TEST(ListRowsWidgetTest, ClicksOnCardRows)
{
    CardFixture fixture({});
    fixture.row->setHovering(true);
    // Read after hovering, so that the rectangles of the action buttons are filled in.
    const auto geometry = fixture.row->geometryNow();
    ASSERT_EQ(geometry.actions.size(), 3u);
    QTest::mouseClick(fixture.row, Qt::LeftButton, {}, geometry.actions[0].center().toPoint());
    // An action button selects the row, then performs its chord. It must not activate the row too.
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"select", "chord"}));
    fixture.calls.clear();
    QTest::mouseClick(fixture.row, Qt::LeftButton, {}, geometry.detail.center().toPoint());
    // A click on the detail text counts as a click on the row: select first, then activate.
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"select", "activate"}));
}

// A click on the trash button arms the row with words for a pointer, not
// the keys, and they show whole in every language at both sizes, in a row as
// wide as the panel's with its actions showing.
TEST(ListRowsWidgetTest, AClickOnTheTrashButtonAsksForAnotherClickInWords)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese}) {
        for (const double scale : {1.0, 1.3}) {
            SCOPED_TRACE(rawValue(language).toStdString() + " " + std::to_string(scale));
            CardFixture fixture({});
            // The row was built with these strings in English, so the language is changed before
            // the inputs are set again below.
            fixture.strings.setLanguage(language);
            DesignContext::attach(&fixture.root)->setScale(scale);
            CardRowView::Callbacks callbacks;
            callbacks.onSelect = [&] { fixture.calls.push_back("select"); };
            // Stands in for the panel: it arms the row while the click is still being handled,
            // which is how the row comes to use the pointer's words.
            callbacks.performShortcut = [&](const ShortcutChord&) {
                CardRowInputs armed = fixture.row->inputs();
                armed.isArmed = true;
                fixture.row->setInputs(armed);
            };
            // Replaces the fixture's callbacks as a whole, so activating and copying do nothing in
            // this test.
            fixture.row->setCallbacks(callbacks);
            // At scale 1.3 this is 644.8, rounded up to 645.
            const int width = int(std::ceil(496 * scale));
            CardRowInputs in;
            in.labelWidth = RowLook::labelWidth * scale;
            fixture.row->setInputs(in);
            fixture.row->resize(width, fixture.row->sizeHint().height());
            fixture.row->setHovering(true);
            const auto before = fixture.row->geometryNow();
            ASSERT_EQ(before.actions.size(), 3u);
            QTest::mouseClick(fixture.row, Qt::LeftButton, {}, before.actions[1].center().toPoint());
            // The armed words may need another height than the detail they replaced, so the row is
            // sized again before it is measured.
            fixture.row->resize(width, fixture.row->sizeHint().height());

            const CardRowModel model = fixture.row->model();
            EXPECT_EQ(model.detail.text, fixture.strings.say("armedToTrashByClick"));
            const QRectF detail = fixture.row->geometryNow().detail;
            const QFontMetricsF metrics(RowPainting::font(model.detail.style));
            // Lays the words out at the detail's width with practically unlimited height, which
            // gives the room they need. Half a pixel is allowed for rounding.
            const QRectF needed =
                metrics.boundingRect(QRectF(0, 0, detail.width(), 1e6), Qt::TextWordWrap, model.detail.text);
            EXPECT_LE(needed.height(), detail.height() + 0.5) << "cut below";
            EXPECT_LE(needed.width(), detail.width() + 0.5) << "cut at the side";
            test::saveScreenshot(test::grab(*fixture.row),
                                 QStringLiteral("card-row-armed-by-click-%1-%2").arg(rawValue(language)).arg(scale));

            // Once disarmed and armed again by the keys, the keys' words.
            fixture.row->setInputs(in);
            // The row has just been set to unarmed inputs, which ends the click's arming. Arming
            // it now, outside a click, must bring back the words for the keys.
            CardRowInputs byKeys = in;
            byKeys.isArmed = true;
            fixture.row->setInputs(byKeys);
            EXPECT_EQ(fixture.row->model().detail.text, fixture.strings.say("armedToTrash"));
        }
    }
}

TEST(ListRowsWidgetTest, HeadersAndLinks)
{
    QWidget root;
    DesignContext::attach(&root);
    auto* first = new SectionHeaderView(&root);
    first->setHeader(QStringLiteral("FAVORITES"), true);
    auto* later = new SectionHeaderView(&root);
    later->setHeader(QStringLiteral("RECENT"), false, QStringLiteral("3"), 1);
    auto* all = new LinkRowView(&root);
    all->setLink(QStringLiteral("rectangle.stack"), QStringLiteral("All cards"), QStringLiteral("12 cards"), false,
                 true);
    auto* trash = new LinkRowView(&root);
    trash->setLink(QStringLiteral("trash"), QStringLiteral("Trash"), QStringLiteral("2 deleted"), true, false);
    int y = 0;
    // Stacks the four at their own preferred heights, so the root ends up exactly as tall as their
    // sum.
    for (QWidget* w : std::vector<QWidget*>{first, later, all, trash}) {
        w->setGeometry(0, y, 480, w->sizeHint().height());
        y += w->height();
    }
    root.resize(480, y);
    test::saveScreenshot(test::grab(root), QStringLiteral("headers-and-links"));
    // A header that is not the first in the list is 4 taller than the first one.
    EXPECT_EQ(later->sizeHint().height() - first->sizeHint().height(), 4);
    // The two links differ in their last flag, and the one that sets it is 18 taller.
    EXPECT_EQ(all->sizeHint().height() - trash->sizeHint().height(), 18);

    std::vector<std::string> calls;
    trash->setActions([&] { calls.push_back("select"); }, [&] { calls.push_back("activate"); });
    QTest::mouseClick(trash, Qt::LeftButton, {}, QPoint(100, trash->height() / 2));
    // A link row follows the same order as a card row: select, then activate.
    EXPECT_EQ(calls, (std::vector<std::string>{"select", "activate"}));
}

} // namespace
} // namespace pelk::listRowsWidgetTest
