/*
 * Runs a real DropScreenView against the controller, the state and the store, and reads back what
 * its zone, list, header and footer show. SetUp fills the store with eight cards; a test then
 * usually puts a drop into the state with setDrop, builds the view with show() and acts through
 * the controller, a click or the accessibility interface. Changes reach the widgets through posted
 * events, so settle() has to run between an action and the checks on the view. Changes to the
 * store travel through mainQueue as well, which settle() does not run.
 */
#include "app/HUD/DropScreenView.h"

#include "app/HUD/AttachmentThumbnail.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/Design/Widgets/HUDTooltip.h"
#include "app/HUD/DropZoneView.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/SectionHeaderView.h"
#include "app/Services/AttachmentActivities.h"

#include "tests/doubles/app/ViewServices.h"
#include "tests/app/HUD/EditingFixture.h"
#include "tests/app/support/WidgetTesting.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::dropScreenWidgetTest {
namespace {

using Destination = PendingDrop::Destination;

// The drop screen over the real controller, store and drawer, in a window
// of the panel's width.
class DropScreenWidgetTest : public test::EditingFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the cards, the context and the view are all built on
        // what it provides.
        EditingFixture::SetUp();
        // Eight cards with the scratch section and the new card make ten chips, twice what the
        // list shows at once, so the scrolling tests have somewhere to go.
        for (int i = 0; i < 8; ++i)
            cards.push_back(addCard("Card " + std::to_string(i)));
        mainQueue.runUntilIdle();
        context.emplace(
            services.context({.store = &store, .activities = &intakes, .thumbnailPool = &pool, .tooltip = &tooltip}));
        // Attached to the root before any view exists, so that the view finds it from the moment
        // it is made as a child of the root.
        DesignContext::attach(&root);
        state().setScreen(HUDScreen::drop);
    }

    void TearDown() override
    {
        // The view goes before the base fixture is torn down, since it was given that fixture's
        // state and drops. Left to the root, it would be deleted only when the members are
        // destroyed, after TearDown. Deleting a child also takes it off its parent's list, so the
        // root does not delete it again.
        delete view;
        view = nullptr;
        // Waits for thumbnail work still running on the pool, so that none of it outlasts the base
        // fixture.
        pool.waitForDone();
        EditingFixture::TearDown();
    }

    // Meant to be called once in a test, and before settle(), which uses the view pointer set
    // here. A drop set beforehand is already in the state when the view is built.
    DropScreenView& show()
    {
        view = new DropScreenView(state(), hud->drops(), *context, &root);
        root.resize(520, 700);
        root.show();
        settle();
        return *view;
    }

    void settle()
    {
        // Pending updates are delivered first, so that the height asked for next fits the new
        // content. The second round delivers what the new geometry has posted in turn.
        QCoreApplication::sendPostedEvents();
        view->setGeometry(0, 0, 520, view->heightForWidth(520));
        QCoreApplication::sendPostedEvents();
    }

    void setDrop(std::vector<std::string> files, std::optional<std::string> text, std::optional<Destination> to)
    {
        PendingDrop drop;
        // Attachments keep the order of the names given, which the tests rely on when they match
        // lines to files by index.
        for (const std::string& name : files)
            drop.attachments.push_back(PendingAttachment::make(file(name, "some bytes"), nullptr, *securityScopes));
        drop.text = std::move(text);
        drop.destination = to;
        state().setPendingDrop(std::move(drop));
    }

    // The tooltip of a remove control; empty when it has none.
    static QString help(const DropZoneLine* line)
    {
        // A line without a control gives a text of its own, so a test expecting an empty tooltip
        // cannot pass because the control is missing.
        if (!line || !line->removeControl())
            return QStringLiteral("(no control)");
        const auto* attached = line->removeControl()->findChild<HUDHelp*>();
        // Checked on each call: the tooltip must say exactly the keys the control reports, and a
        // control without a tooltip must report none.
        EXPECT_EQ(attached ? attached->text() : QString(), line->removeControl()->keys());
        return attached ? attached->text() : QString();
    }

    void click(QWidget& widget, QPointF at)
    {
        // Both events go straight to the widget, without hit testing, so the position is in the
        // widget's own coordinates. The release names the left button as its cause but lists no
        // button as still held, as a real one does.
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&widget, &release);
    }

    // In order of creation, so cards[i] has the title "Card i".
    std::vector<SharedCard> cards;
    AttachmentActivities intakes{mainQueue, clock, strings};
    QThreadPool pool;
    HUDTooltip tooltip{mainQueue, HUDTooltip::desktopScreens(), false};
    test::ViewServices services{mainQueue, strings};
    std::optional<HUDContext> context;
    QWidget root;
    // Owned by the root once made, and deleted early by TearDown.
    DropScreenView* view = nullptr;
};

TEST_F(DropScreenWidgetTest, BeforeTheDropArrivesEveryChipIsOfferedAndNoneChosen)
{
    DropScreenView& screen = show();
    const auto& lines = screen.zone()->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->title(), strings.say("dropFilesHere"));
    EXPECT_EQ(screen.footer()->content().leading, strings.say("dropToContinue"));
    EXPECT_FALSE(screen.footer()->content().actionTitle);
    // The scratch section, eight cards and the new card: ten chips, five seen.
    EXPECT_EQ(screen.list()->choices().size(), 10u);
    EXPECT_EQ(screen.list()->height(), 170);
    // Fewer rows are built than there are chips. row() gives null for a chip whose row is not
    // built, which is why the loop below tests the pointer.
    EXPECT_LE(screen.list()->builtRows(), 7u);
    for (int chip : screen.list()->choices()) {
        if (DropDestinationRow* row = screen.list()->row(chip)) {
            EXPECT_FALSE(row->isSelected());
        }
    }
    ASSERT_TRUE(screen.header()->model().trailing);
    EXPECT_EQ(screen.header()->model().trailing->text,
              strings.say("cards", Strings::Count{8}) + QStringLiteral(" · ") + strings.say("typeToFilter"));
    test::saveScreenshot(test::grab(screen), QStringLiteral("drop-screen-waiting"));
}

TEST_F(DropScreenWidgetTest, OneFileIsShownLargeWithTheRemoveKeyAsItsTooltip)
{
    setDrop({"Report.pdf"}, std::nullopt, Destination::card(cards[2]->id));
    DropScreenView& screen = show();
    const auto& lines = screen.zone()->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->kind(), DropZoneLine::Kind::file);
    EXPECT_EQ(lines[0]->title(), QStringLiteral("Report.pdf"));
    // The large box is kept for a file that is the drop's only item; next to a text it is 26 × 32.
    EXPECT_EQ(lines[0]->thumbnailBox(), QSizeF(34, 44));
    ASSERT_TRUE(lines[0]->thumbnail());
    EXPECT_EQ(lines[0]->thumbnail()->size(), QSize(34, 44));
    EXPECT_EQ(lines[0]->meta(),
              strings.say("droppedFromFileManager",
                          strings.fileLabel(QString::fromStdString(state().pendingDrop()->attachments[0].kindLabel()),
                                            state().pendingDrop()->attachments[0].byteSize)));
    EXPECT_EQ(help(lines[0]), QStringLiteral("Ctrl+Backspace"));
    EXPECT_EQ(screen.footer()->content().leading, strings.dropFooter(QStringLiteral("Card 2"), false));
    EXPECT_EQ(screen.footer()->content().actionTitle, strings.say("saveAction"));
    test::saveScreenshot(test::grab(screen), QStringLiteral("drop-screen-one-file"));
}

TEST_F(DropScreenWidgetTest, AFileWithTextShowsBothAndTheirRemoveControlsAct)
{
    setDrop({"notes.txt"}, "Gate code 4412\nlocker 7", Destination::newCard());
    DropScreenView& screen = show();
    const auto& lines = screen.zone()->lines();
    // The file, the summary and the text, in that order.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->thumbnailBox(), QSizeF(26, 32));
    EXPECT_EQ(lines[0]->meta(),
              strings.fileLabel(QString::fromStdString(state().pendingDrop()->attachments[0].kindLabel()),
                                state().pendingDrop()->attachments[0].byteSize));
    EXPECT_EQ(lines[1]->title(), strings.say("droppedFromFileManager", state().pendingDrop()->summaryLabel(strings)));
    EXPECT_EQ(lines[2]->kind(), DropZoneLine::Kind::text);
    // The line break counts as a character: 14 + 1 + 8 = 23.
    EXPECT_EQ(lines[2]->meta(), strings.say("droppedText", Strings::Count{23}));
    EXPECT_EQ(help(lines[0]), QStringLiteral("Ctrl+Backspace"));
    EXPECT_EQ(help(lines[2]), QString());
    EXPECT_EQ(screen.footer()->content().leading, strings.dropFooter(strings.say("aNewCard"), true));
    test::saveScreenshot(test::grab(screen), QStringLiteral("drop-screen-file-and-text"));

    // The text's ✕ removes the text; the file left is the drop's only item.
    DropRemoveControl* remove = lines[2]->removeControl();
    // Goes through the control itself and not the controller, so the link between the two is
    // covered.
    click(*remove, QRectF(remove->rect()).center());
    settle();
    EXPECT_FALSE(state().pendingDrop()->text);
    // The lines are asked for again because the removal changes them: the summary leaves together
    // with the text, and three lines become one.
    const auto& after = screen.zone()->lines();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->thumbnailBox(), QSizeF(34, 44));
    EXPECT_EQ(help(after[0]), QStringLiteral("Ctrl+Backspace"));
}

TEST_F(DropScreenWidgetTest, ALongTextShowsItsFirstFiveLinesAndCountsThemAll)
{
    setDrop({}, "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight", Destination::newCard());
    DropScreenView& screen = show();
    const auto& lines = screen.zone()->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->shownTextLines(lines[0]->width()), 5);
    // The count covers the whole text and not the part shown: 32 letters and 7 line breaks make
    // 39.
    EXPECT_EQ(lines[0]->meta(), strings.say("droppedText", Strings::Count{39}));
    // Alone, the text's ✕ is the one Ctrl+Backspace removes.
    EXPECT_EQ(help(lines[0]), QStringLiteral("Ctrl+Backspace"));
    EXPECT_EQ(screen.footer()->content().leading, strings.say("dropFooterNaming"));
    test::saveScreenshot(test::grab(screen), QStringLiteral("drop-screen-long-text"));
}

TEST_F(DropScreenWidgetTest, FiveFilesShowThreeLinesAndNoControlNamesTheKey)
{
    setDrop({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}, std::nullopt, Destination::scratch());
    DropScreenView& screen = show();
    const auto& lines = screen.zone()->lines();
    // Three files, the count of the other two, and the summary.
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]->kind(), DropZoneLine::Kind::file);
        // The key would take away the last file, e.txt, which has no line here, so naming it on a
        // visible control would mislead.
        EXPECT_EQ(help(lines[i]), QString()) << i;
    }
    EXPECT_EQ(lines[2]->title(), QStringLiteral("c.txt"));
    EXPECT_EQ(lines[3]->title(), strings.say("moreFiles", Strings::Count{2}));
    EXPECT_EQ(lines[4]->title(), strings.say("droppedFromFileManager", state().pendingDrop()->summaryLabel(strings)));
    EXPECT_EQ(screen.footer()->content().leading, strings.dropFooter(strings.say("scratchTitle"), true));
    test::saveScreenshot(test::grab(screen), QStringLiteral("drop-screen-five-files"));
}

TEST_F(DropScreenWidgetTest, AChosenRowPastTheVisibleFiveScrollsJustIntoView)
{
    // Card 0 stands second in the list, at 34 to 68, so it is in view without any scrolling.
    setDrop({}, "a note", Destination::card(cards[0]->id));
    DropScreenView& screen = show();
    QScrollBar* bar = screen.list()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    // Chips in order: the scratch section, cards 0 to 7, the new card.
    const std::vector<int> order = hud->drops().dropChipOrder();
    ASSERT_EQ(order.size(), 10u);

    // The order turns a place in the list into a chip number, which is what the controller and
    // row() take. Place 6 is card 5, whose bottom edge is at 7 × 34 = 238, so the list scrolls by
    // 68.
    hud->drops().selectDropDestination(order[6]);
    settle();
    EXPECT_EQ(bar->value(), 7 * 34 - 170);
    ASSERT_TRUE(screen.list()->row(order[6]));
    EXPECT_TRUE(screen.list()->row(order[6])->isSelected());
    hud->drops().selectDropDestination(order[7]);
    settle();
    EXPECT_EQ(bar->value(), 8 * 34 - 170);
    // Back within view: no move; above it: to its top.
    hud->drops().selectDropDestination(order[5]);
    settle();
    // Place 5 spans 170 to 204 and the view 102 to 272, so nothing has to move.
    EXPECT_EQ(bar->value(), 8 * 34 - 170);
    hud->drops().selectDropDestination(order[1]);
    settle();
    EXPECT_EQ(bar->value(), 34);
    test::saveScreenshot(test::grab(screen), QStringLiteral("drop-screen-scrolled"));
}

TEST_F(DropScreenWidgetTest, FilteringKeepsTheListsHeightAndHidesTheHeadersHint)
{
    setDrop({}, "a note", Destination::card(cards[0]->id));
    DropScreenView& screen = show();
    const int height = screen.list()->height();
    hud->drops().setDropQuery(QStringLiteral("Card 7"));
    settle();
    EXPECT_EQ(screen.list()->height(), height);
    // The trailing text stays in the model and is made transparent, not removed.
    EXPECT_EQ(screen.header()->model().trailing->opacity, 0);
    // Card 7, and the new card named by the filter.
    ASSERT_EQ(screen.list()->choices().size(), 2u);
    DropDestinationRow* chosen = screen.list()->row(screen.list()->choices()[0]);
    ASSERT_TRUE(chosen);
    // The choice has followed the filter: card 0 was the destination before and no longer matches,
    // so the first chip left is chosen.
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_EQ(chosen->texts().title, QStringLiteral("Card 7"));
    DropDestinationRow* made = screen.list()->row(screen.list()->choices()[1]);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->texts().detail, QStringLiteral("Card 7"));
    test::saveScreenshot(test::grab(screen), QStringLiteral("drop-screen-filtered"));

    // A click on a row picks it, and the footer names it.
    click(*made, QRectF(made->rect()).center());
    settle();
    EXPECT_EQ(state().pendingDrop()->destination, Destination::newCard());
    EXPECT_EQ(screen.footer()->content().leading, strings.say("dropFooterNaming"));
    EXPECT_EQ(screen.footer()->content().actionTitle, strings.say("nameAction"));

    // A screen reader sees each row as one selectable button that picks it.
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(screen.list()->row(screen.list()->choices()[0]));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->role(), QAccessible::Button);
    // The click above moved the choice to the new card, so card 7's row is no longer selected.
    EXPECT_FALSE(card->state().selected);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Card 7, ") + countsText(strings, *cards[7]));
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(state().pendingDrop()->destination, Destination::card(cards[7]->id));
    // The interface obtained before the press reports the new state, so it reads the row as it is
    // now.
    EXPECT_TRUE(card->state().selected);
}

TEST_F(DropScreenWidgetTest, ADeletedDestinationCardLeavesTheFooterWithoutAction)
{
    setDrop({"a.txt"}, std::nullopt, Destination::card(cards[3]->id));
    DropScreenView& screen = show();
    // Makes sure there was an action to lose; without it the last check could pass for a footer
    // that never had one.
    ASSERT_TRUE(screen.footer()->content().actionTitle);
    ASSERT_TRUE(store.deleteCard(cards[3]->id));
    // The deletion reaches the state through this queue, so it has to run before the view is
    // settled.
    mainQueue.runUntilIdle();
    settle();
    EXPECT_EQ(screen.footer()->content().leading, strings.say("dropDestinationGone"));
    EXPECT_FALSE(screen.footer()->content().actionTitle);
}

} // namespace
} // namespace pelk::dropScreenWidgetTest
