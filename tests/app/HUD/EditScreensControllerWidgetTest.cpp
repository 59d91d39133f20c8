/*
 * Drives the edit and capture screens with key and mouse events over a live controller, and checks
 * the draft, the capture text and the stored cards that come out. A test opens or begins a card
 * through the controller, puts a screen under the shared root with show(), acts on it, and calls
 * settle() so that focus moves and row changes have arrived before it reads them. The screen is
 * built on the fixture's state and controller, so it has to go before the base fixture is torn
 * down.
 */
#include "tests/doubles/app/ViewServices.h"
#include "tests/app/HUD/EditingFixture.h"
#include "tests/app/HUD/EditScreensTesting.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/HUD/CaptureScreenView.h"
#include "app/HUD/EditScreenView.h"
#include "app/HUD/EditorFieldRow.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/MultilineTextView.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/QueryFieldView.h"
#include "app/HUD/ValueEditorView.h"
#include "app/HUD/WaitingFileRow.h"
#include "tests/app/support/WindowMouse.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace editScreensControllerWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The two screens over the real controller and a temporary drawer.
class EditScreensControllerTest : public EditingFixture {
protected:
    void SetUp() override
    {
        EditingFixture::SetUp();
        // Must be filled before any show(), which dereferences the optional.
        context.emplace(services.context({.store = &store}));
        DesignContext::attach(&root);
    }
    void TearDown() override
    {
        // Deleting the screen while root is alive also takes it out of root's children, so root
        // won't delete it a second time. The pointer is null when a test showed nothing or has
        // already deleted its screen, and delete then does nothing.
        delete screen;
        screen = nullptr;
        EditingFixture::TearDown();
    }

    // Remembers only the latest screen. A test that shows a second one must delete the first
    // itself, or it stays under root until after TearDown().
    template <class View> View* show()
    {
        auto* view = makeEditScreen<View>(state(), *hud, *context, &root);
        screen = view;
        showActive(root, *view);
        settle();
        return view;
    }
    void settle() { settleScreens(mainQueue); }

    // Declared before the context and root, so it is destroyed after both.
    ViewServices services{mainQueue, strings};
    std::optional<HUDContext> context;
    QWidget root;
    QWidget* screen = nullptr;
};

// The help every control of the two screens shows names keys as this
// desktop writes them ("Ctrl+Alt+T"), never with the Mac's key symbols.
TEST_F(EditScreensControllerTest, NoHelpOrTooltipShowsAMacKeySymbol)
{
    static const QRegularExpression macKeys(QStringLiteral("[\u2318\u2325\u21E7\u2303]"));
    // Searches everything under root, so it must run while the screen exists. The texts are copies
    // and outlive the widgets they came from.
    const auto helpTexts = [this] {
        QStringList texts;
        for (const HUDHelp* help : root.findChildren<HUDHelp*>())
            texts.append(help->text());
        for (const QWidget* widget : root.findChildren<QWidget*>())
            if (!widget->toolTip().isEmpty())
                texts.append(widget->toolTip());
        return texts;
    };
    const SharedCard card = addCard("Bank", {field("User", "ann"), field("PIN", "1234")});
    hud->presenter().open(*card);
    hud->edit().beginEditingOpenCard();
    ASSERT_TRUE(draft());
    show<EditScreenView>();
    QStringList texts = helpTexts();
    // The editor goes before the capture screen is shown, so that the second search doesn't find
    // its help again and show() doesn't overwrite the only pointer to it.
    delete screen;
    screen = nullptr;
    hud->edit().cancelEdit();
    hud->edit().beginNewCard();
    settle();
    show<CaptureScreenView>();
    texts += helpTexts();
    // The add-field row, and each field's type, hidden and favourite badges.
    EXPECT_GE(texts.size(), 7);
    for (const QString& text : texts)
        EXPECT_FALSE(macKeys.match(text).hasMatch()) << text.toStdString();
}

TEST_F(EditScreensControllerTest, EditingACardsValueAndSaving)
{
    const SharedCard card = addCard("Bank", {field("User", "ann"), field("PIN", "1234"), field("Note", "n")});
    hud->presenter().open(*card);
    hud->edit().beginEditingOpenCard();
    ASSERT_TRUE(draft());
    auto* view = show<EditScreenView>();
    const Uuid user = draft()->fields[0].id;
    // This changes the draft's focus; the keyboard focus follows once settle() has run.
    hud->edit().setEditFocus(EditFocus::fieldName(user));
    settle();
    EditorFieldRow* row = view->fieldRow(user);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->nameEditor()->hasFocus());

    // Tab from the name into its value selects the value whole.
    QTest::keyClick(row->nameEditor(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(draft()->focus, EditFocus::fieldValue(user));
    ASSERT_TRUE(row->valueEditor()->hasFocus());
    EXPECT_EQ(row->valueEditor()->textCursor().selectedText(), QStringLiteral("ann"));
    // With "ann" selected whole, typing replaces it; without the selection the value would keep
    // the old letters too.
    QTest::keyClicks(row->valueEditor(), QStringLiteral("bob"));
    EXPECT_EQ(draft()->fields[0].value, "bob");

    // Return in a name moves on to its value.
    const Uuid pin = draft()->fields[1].id;
    hud->edit().setEditFocus(EditFocus::fieldName(pin));
    settle();
    QTest::keyClick(view->fieldRow(pin)->nameEditor(), Qt::Key_Return);
    EXPECT_EQ(draft()->focus, EditFocus::fieldValue(pin));

    // A grip drag by a pitch and a half and more moves the first field past two.
    QWidget* grip = view->fieldRow(user)->grip();
    // The distance from one row to the next: a row's height plus a scaled gap of 2. With a height
    // of 30 at scale 1 it is 32, and the drag covers 1.5 * 32 + 1 = 49.
    const double pitch = view->fieldHeights().at(pin) + 2 * state().uiScale();
    // Taken once in window coordinates, so the later positions don't shift if the grip moves along
    // with its row.
    const QPointF at = grip->mapTo(grip->window(), QRectF(grip->rect()).center());
    mouseAt(*grip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouseAt(*grip, QEvent::MouseMove, at + QPointF(0, 1.5 * pitch + 1), Qt::LeftButton);
    mouseAt(*grip, QEvent::MouseButtonRelease, at + QPointF(0, 1.5 * pitch + 1), Qt::NoButton);
    settle();
    EXPECT_EQ(draft()->fields[2].id, user);

    hud->edit().commitEdit();
    settle();
    const SharedCard saved = store.card(card->id);
    ASSERT_TRUE(saved);
    // The last field is the one dragged there, so this checks the saved order as well as the typed
    // value.
    EXPECT_EQ(saved->fields.back().value, "bob");
}

TEST_F(EditScreensControllerTest, CapturingANote)
{
    hud->edit().beginNewCard();
    ASSERT_EQ(state().screen(), HUDScreen::capture);
    auto* view = show<CaptureScreenView>();
    EXPECT_TRUE(view->textView()->hasFocus());
    QTest::keyClicks(view->textView(), QStringLiteral("Gym locker"));
    QTest::keyClick(view->textView(), Qt::Key_Return);
    QTest::keyClicks(view->textView(), QStringLiteral("code: 4711"));
    EXPECT_EQ(state().capture(), QStringLiteral("Gym locker\ncode: 4711"));
    // A dropped file waits below the text, which keeps its least height.
    hud->edit().addWaitingFiles({file("scan.pdf")});
    settle();
    EXPECT_NE(view->waitingFiles(), nullptr);
    EXPECT_EQ(view->boxHeight(), 132 * state().uiScale());
    // Its ✕ takes it away again; the row outlives its own click.
    hud->edit().addWaitingFiles({file("receipt.pdf")});
    settle();
    // Two files wait at first. The first round finds two rows and leaves one file, the second
    // finds one row and leaves none. The rows are looked up anew each time, since settle() may
    // have replaced them.
    for (std::size_t left = 2; left > 0; --left) {
        ASSERT_TRUE(view->waitingFiles());
        const QList<WaitingFileRow*> rows = view->waitingFiles()->findChildren<WaitingFileRow*>();
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(left));
        // Turns null if the row is destroyed, so the check after the click never reads a dead
        // pointer.
        QPointer<WaitingFileRow> row = rows.front();
        QTest::mouseClick(row.data(), Qt::LeftButton, {}, row->removeRect().center().toPoint());
        EXPECT_TRUE(row) << "the row was destroyed inside its own click";
        settle();
        EXPECT_EQ(state().capturePending().size(), left - 1);
    }
    EXPECT_EQ(view->waitingFiles(), nullptr);
    hud->edit().addWaitingFiles({file("scan.pdf")});
    settle();
    ASSERT_TRUE(view->saveAction());
    // The new card is looked for by count, and only after the intakes and the queue have run.
    const std::size_t before = store.cards()->size();
    view->saveAction()->perform();
    settleIntakes();
    settle();
    EXPECT_EQ(store.cards()->size(), before + 1);
}

} // namespace

} // namespace editScreensControllerWidgetTest
