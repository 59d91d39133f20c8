/*
 * Exercises two Qt text widgets, a plain view with a placeholder and an editor that grows with its
 * text, by sending them real key, mouse and input-method events. Copying is routed to a callback
 * and checked against both the callback's log and the system clipboard. The editor is tied to its
 * owner through a bound text, a command callback and a focus callback, and a manually run queue
 * decides when its posted work happens. Tests that depend on keyboard focus first wait for their
 * window to become active.
 */
#include "app/HUD/PlaceholderTextView.h"
#include "app/HUD/ValueEditorView.h"

#include "app/Design/Strings.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace textViewsWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

QFont editorFont() { return QFont(QStringLiteral("DejaVu Sans Mono"), 10); }

// Selects the characters from start up to, but not including, end. textCursor() hands back a copy,
// so the selection only takes effect once it is set on the view again.
void select(QPlainTextEdit& view, int start, int end)
{
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

class TextViewsWidgetTest : public ::testing::Test {
protected:
    Strings strings{AppLanguage::english};
};

} // namespace

// Each range is a start and a length: in this text {0, 5} is "alpha" and {11, 5} is "gamma". Empty
// ranges are dropped without leaving a line feed behind, and when nothing remains the result is
// nullopt rather than an empty string, so a caller can tell that there is nothing to copy.
TEST_F(TextViewsWidgetTest, DivertedRangesAreJoinedWithALineFeed)
{
    const QString text = QStringLiteral("alpha beta gamma");
    EXPECT_EQ(PlaceholderTextView::joinedSelection(text, {{0, 5}, {11, 5}}), QStringLiteral("alpha\ngamma"));
    EXPECT_EQ(PlaceholderTextView::joinedSelection(text, {{0, 0}, {6, 4}}), QStringLiteral("beta"));
    EXPECT_EQ(PlaceholderTextView::joinedSelection(text, {{3, 0}}), std::nullopt);
}

// The clipboard is seeded with "before" so that any write to it shows up. With a copy handler set,
// both copy and cut hand the selected text to the handler and must leave that seed in place.
TEST_F(TextViewsWidgetTest, DivertingKeepsTextOffTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    PlaceholderTextView view{strings};
    std::vector<QString> copied;
    view.setOnCopy([&](const QString& text) { copied.push_back(text); });
    view.setPlainText(QStringLiteral("secret value"));

    // Nothing selected: nothing happens.
    view.copyText();
    view.cutText();
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(view.toPlainText(), QStringLiteral("secret value"));

    select(view, 0, 6);
    view.copyText();
    ASSERT_EQ(copied.size(), 1U);
    EXPECT_EQ(copied[0], QStringLiteral("secret"));

    // A cut still reports the text, as the second entry, and then removes it from the document.
    // The removal has to go on the undo stack, since diverting must not cost the user the way
    // back.
    view.cutText();
    ASSERT_EQ(copied.size(), 2U);
    EXPECT_EQ(view.toPlainText(), QStringLiteral(" value"));
    view.undo();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("secret value"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    // The keys go the same way.
    select(view, 7, 12);
    // The undo has restored "secret value", so 7 to 12 covers "value". The shortcut enters through
    // the widget's key handling, a different way in from the direct calls above.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied.back(), QStringLiteral("value"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
}

TEST_F(TextViewsWidgetTest, TheDivertingMenuHoldsFourItems)
{
    PlaceholderTextView view{strings};
    view.setPlainText(QStringLiteral("text"));
    // The caller owns the menu that makeContextMenu() returns, hence the unique_ptr. Without a
    // copy handler the menu holds more than four entries.
    std::unique_ptr<QMenu> plain(view.makeContextMenu());
    EXPECT_GT(plain->actions().size(), 4);

    view.setOnCopy([](const QString&) {});
    std::unique_ptr<QMenu> diverting(view.makeContextMenu());
    QStringList titles;
    for (QAction* action : diverting->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{strings.say("menuCut"), strings.say("menuCopy"), strings.say("menuPaste"),
                                   strings.say("menuSelectAll")}));

    // Paste is off with nothing to paste: Qt's paste from a clipboard nobody
    // owns ends the process on X11.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Paste is at index 2, by the order checked above. The menu is made anew after each clipboard
    // change, so its enabled state matches what the clipboard holds at that moment. Triggering the
    // disabled entry must leave the text alone.
    std::unique_ptr<QMenu> empty(view.makeContextMenu());
    EXPECT_FALSE(empty->actions().at(2)->isEnabled());
    empty->actions().at(2)->trigger();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("text"));
    clipboard->setText(QStringLiteral("pasted"));
    std::unique_ptr<QMenu> offered(view.makeContextMenu());
    EXPECT_TRUE(offered->actions().at(2)->isEnabled());
    // Pasting happens at the cursor, so it is moved to the end first to get "textpasted".
    view.moveCursor(QTextCursor::End);
    offered->actions().at(2)->trigger();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("textpasted"));
}

TEST_F(TextViewsWidgetTest, ThePlaceholderHidesWhileComposing)
{
    PlaceholderTextView view{strings};
    view.setPlaceholder(QStringLiteral("Value"), editorFont(), Qt::gray);
    view.resize(200, 40);
    EXPECT_TRUE(view.showsPlaceholder());
    saveScreenshot(grab(view), QStringLiteral("PlaceholderTextView-empty"));
    // The first argument is preedit text: it is displayed but is not yet part of the document. The
    // document is therefore still empty here, and a placeholder that only checked for empty text
    // would be drawn under the composition.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(&view, &composing);
    EXPECT_TRUE(view.hasMarkedText());
    EXPECT_FALSE(view.showsPlaceholder());
    // An event with no preedit text and a commit string ends the composition and inserts the
    // character. From then on it is the document's own text that hides the placeholder, until
    // clear() empties it.
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(&view, &done);
    EXPECT_FALSE(view.hasMarkedText());
    EXPECT_FALSE(view.showsPlaceholder());
    view.clear();
    EXPECT_TRUE(view.showsPlaceholder());
    // The placeholder starts where typed text starts.
    EXPECT_NEAR(view.placeholderOrigin().x(), view.cursorRect().left(), 1.0);
    EXPECT_NEAR(view.placeholderOrigin().y(), view.cursorRect().top(), 1.0);
}

// The height follows the line count but is held between one line and the maximum. With a maximum
// of 6, zero lines still take one line's height and ten lines take six. Heights are rounded up to
// whole pixels so that the last line is not clipped.
TEST_F(TextViewsWidgetTest, TheEditorGrowsToItsMaxLines)
{
    const QFont font = editorFont();
    const double line = ValueEditorView::lineHeight(font);
    const struct {
        int lines;
        double expected;
    } cases[] = {{0, line}, {1, line}, {3, 3 * line}, {10, 6 * line}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        QStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        EXPECT_DOUBLE_EQ(ValueEditorView::fittingHeight(lines.join(QLatin1Char('\n')), font, 400, 6),
                         std::ceil(c.expected));
    }
    // A long line wraps at the width.
    const QString wide(60, QLatin1Char('w'));
    // There is no line feed in this text, so a height above one line can only come from wrapping.
    // The factor 1.5 leaves room for rounding while still ruling out a single line.
    EXPECT_GT(ValueEditorView::measuredHeight(wide + QStringLiteral(" ") + wide, font, 300), line * 1.5);

    ManualMainQueue queue;
    ValueEditorView editor(queue, strings);
    editor.setEditorFont(font);
    editor.setMaxLines(6);
    editor.setBoundText(QStringLiteral("a\nb\nc"));
    // The widget asks for one pixel more than the rounded text height. Three lines then fit
    // without a scroll bar, which is checked once the editor has been resized to that height.
    EXPECT_EQ(editor.heightForWidth(400), int(std::ceil(3 * line)) + 1);
    editor.resize(400, editor.heightForWidth(400));
    editor.show();
    QApplication::processEvents();
    EXPECT_FALSE(editor.verticalScrollBar()->isVisible());
    saveScreenshot(grab(editor), QStringLiteral("ValueEditorView-three-lines"));
    editor.setBoundText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    EXPECT_EQ(editor.heightForWidth(400), int(std::ceil(6 * line)) + 1);
    editor.resize(400, editor.heightForWidth(400));
    QApplication::processEvents();
    EXPECT_TRUE(editor.verticalScrollBar()->isVisible());
    saveScreenshot(grab(editor), QStringLiteral("ValueEditorView-ten-lines"));
}

TEST_F(TextViewsWidgetTest, TheEditorKeepsReturnAndArrowsAndOffersTheRest)
{
    ManualMainQueue queue;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The window is the parent and deletes the editor. The queue is declared before the window, so
    // it outlives the editor that was given it.
    auto* editor = new ValueEditorView(queue, strings, &window);
    layout->addWidget(editor);
    QString bound;
    std::vector<FieldCommand::Selector> offered;
    bool handles = true;
    editor->setOnTextChange([&](const QString& text) { bound = text; });
    editor->setOnCommand([&](FieldCommand::Selector selector) {
        offered.push_back(selector);
        // The return value tells the editor whether the owner used the key. True swallows it;
        // false lets the editor act on it, so the second Tab below ends up in the text as "\t".
        return handles;
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("ab"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("c"));
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(bound, QStringLiteral("ab\nc"));
    EXPECT_TRUE(offered.empty());

    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(offered, (std::vector{FieldCommand::Selector::tab, FieldCommand::Selector::escape}));
    EXPECT_EQ(bound, QStringLiteral("ab\nc"));
    handles = false;
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(bound, QStringLiteral("ab\nc\t"));

    // While composing, the owner's value does not replace the text.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(editor, &composing);
    // Replacing the document now would break off the user's composition, so the owner's value must
    // not show up while preedit text is present.
    editor->setBoundText(QStringLiteral("other"));
    EXPECT_NE(editor->toPlainText(), QStringLiteral("other"));
}

TEST_F(TextViewsWidgetTest, AFocusRequestSelectsTheWholeValue)
{
    ManualMainQueue queue;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new ValueEditorView(queue, strings, &window);
    auto* other = new QPlainTextEdit(&window);
    layout->addWidget(editor);
    layout->addWidget(other);
    int focusCalls = 0;
    editor->setOnFocus([&] { ++focusCalls; });
    // The emoji lies outside the basic plane and takes two UTF-16 units, so the value is five
    // characters but six cursor positions. A selection sized by characters would stop inside the
    // pair.
    editor->setBoundText(QStringLiteral("one 😀"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    // Showing the window may already have given the editor focus, so the count starts again here.
    // Focus asked for by the owner must not be reported back to it, while the click further down
    // must be reported once.
    focusCalls = 0;
    editor->requestFocus(true);
    queue.runUntilIdle();
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("one 😀"));
    EXPECT_EQ(focusCalls, 0);
    other->setFocus();
    // Text edits receive mouse events on their viewport, not on the outer widget. A click places
    // the cursor and, unlike a focus request, leaves nothing selected.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(2, 4));
    EXPECT_EQ(focusCalls, 1);
    EXPECT_FALSE(editor->textCursor().hasSelection());
}

} // namespace textViewsWidgetTest
