/*
 * Drives a query field with keys, clicks and focus changes, and checks both what its owner is told
 * and what the field does itself. The fixture plays the owner: its callbacks record changed text,
 * offered commands and focus calls, and its `handles` answer decides whether the field still
 * carries a command out. Focus requests are put on a queue run by hand, so the focus moves only
 * after the test runs that queue. Tests that rely on the focus must first show and activate the
 * window.
 */
#include "app/HUD/QueryFieldView.h"

#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/DesignTesting.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace queryFieldViewWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

struct FieldFixture {
    FieldFixture()
    {
        auto* layout = new QVBoxLayout(&window);
        field = new QueryFieldView(queue, &window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        field->setOnTextChange([this](const QString& text) { bound = text; });
        field->setOnCommand([this](const FieldCommand& command) {
            commands.push_back(command);
            return handles;
        });
        field->setOnFocus([this] { ++focusCalls; });
        window.resize(300, 80);
    }

    // Gives false if the window does not become active in time. Callers assert on it, because a
    // widget has no keyboard focus while its window is inactive.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Declared before `window` so that it outlives the field, which is built with it and deleted
    // as the window's child.
    ManualMainQueue queue;
    QWidget window;
    QueryFieldView* field;
    // A second place for the focus: it holds the focus while the field must not have it, and
    // receives it when Tab is left to the focus chain.
    QLineEdit* other;
    QString bound;
    std::vector<FieldCommand> commands;
    // Read at the moment a command is offered, so a test can change the answer midway.
    bool handles = true;
    int focusCalls = 0;
};

} // namespace

TEST(QueryFieldViewWidgetTest, OneLineJoinsLineBreaks)
{
    // A run of breaks becomes one space, and breaks at either end vanish, so a text of nothing but
    // breaks ends up empty. Spaces typed around a break are kept: "a \n b" has one on each side
    // and gains one for the break, three in all. Unicode line and paragraph separators, next line,
    // vertical tab and form feed count as breaks too.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"alpha\nbeta", u"alpha beta"},
        {u"\n\nalpha\r\n\r\nbeta\n", u"alpha beta"},
        {u"a \n b", u"a   b"},
        {u"\n\r\n\u2028", u""},
        {u"a\u2029b\u0085c\u000Bd\u000Ce", u"a b c d e"},
        {u"plain text", u"plain text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.in).toStdString());
        EXPECT_EQ(QueryFieldView::oneLine(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
    }
}

TEST(QueryFieldViewWidgetTest, PastedLinesAreJoinedInTheFieldAndTheBinding)
{
    FieldFixture f;
    f.field->insertAtCaret(QStringLiteral("alpha\nbeta"));
    EXPECT_EQ(f.field->text(), QStringLiteral("alpha beta"));
    EXPECT_EQ(f.bound, QStringLiteral("alpha beta"));

    // The owner's two-line value shows as one line; the owner keeps its own.
    f.bound = QStringLiteral("untouched");
    // `bound` now holds a marker, so a text callback fired by setBoundText would show as an
    // overwrite. Only edits made in the field are reported, not values coming from the owner.
    f.field->setBoundText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(f.field->text(), QStringLiteral("one two"));
    EXPECT_EQ(f.bound, QStringLiteral("untouched"));
}

TEST(QueryFieldViewWidgetTest, ALongLineShowsItsStartUntilTheFieldIsFocused)
{
    FieldFixture f;
    ASSERT_TRUE(f.show());
    // The focus is parked elsewhere first, since the caret rule differs between a focused and an
    // unfocused field.
    f.other->setFocus();
    const QString keywords =
        QStringLiteral("證件, 出國, travel, passport, 護照號碼, 英文姓名, 到期日, renewal, embassy");
    f.field->setBoundText(keywords);
    // The field scrolls to keep the caret in view: at 0, the start shows.
    EXPECT_EQ(f.field->cursorPosition(), 0);

    // Coming into the field, typing goes on at the end.
    f.field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.field->hasFocus(); }));
    EXPECT_EQ(f.field->cursorPosition(), f.field->text().size());
    // A new value arriving while the field is focused must leave the caret at the end, not send it
    // back to 0 as in the unfocused case.
    f.field->setBoundText(keywords + QStringLiteral(", visa"));
    EXPECT_EQ(f.field->cursorPosition(), f.field->text().size());
}

TEST(QueryFieldViewWidgetTest, CommandsAreOfferedFirstWithTheCaretPosition)
{
    FieldFixture f;
    ASSERT_TRUE(f.show());
    f.field->setFocus();
    // Empty field: at the end.
    QTest::keyClick(f.field, Qt::Key_Down);
    ASSERT_EQ(f.commands.size(), 1U);
    EXPECT_EQ(f.commands[0], (FieldCommand{FieldCommand::Selector::moveDown, true}));

    // The emoji takes two UTF-16 units, so the text is 4 long. The caret at 2 is therefore not at
    // the end, while the selection made further down ends at 1 + 3 = 4 and is.
    f.field->setText(QStringLiteral("ab😀"));
    f.field->setCursorPosition(2);
    QTest::keyClick(f.field, Qt::Key_Right);
    EXPECT_EQ(f.commands.back(), (FieldCommand{FieldCommand::Selector::moveRight, false}));
    // A handled command is not performed: the caret stayed.
    EXPECT_EQ(f.field->cursorPosition(), 2);

    f.field->setSelection(1, 3); // up to the end, in UTF-16 units
    QTest::keyClick(f.field, Qt::Key_Escape);
    EXPECT_EQ(f.commands.back(), (FieldCommand{FieldCommand::Selector::escape, true}));

    // Tab and Shift+Tab reach the owner before the focus chain.
    QTest::keyClick(f.field, Qt::Key_Tab);
    EXPECT_EQ(f.commands.back().selector, FieldCommand::Selector::tab);
    QTest::keyClick(f.field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.commands.back().selector, FieldCommand::Selector::backtab);
    // The owner handled both Tab keys, so the focus chain must not have moved the focus.
    EXPECT_TRUE(f.field->hasFocus());
    QTest::keyClick(f.field, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(f.commands.back().selector, FieldCommand::Selector::altReturn);

    // Unhandled, the field performs it.
    f.handles = false;
    f.field->setCursorPosition(0);
    QTest::keyClick(f.field, Qt::Key_Right);
    EXPECT_EQ(f.field->cursorPosition(), 1);
    QTest::keyClick(f.field, Qt::Key_Tab);
    EXPECT_TRUE(f.other->hasFocus());
}

TEST(QueryFieldViewWidgetTest, AFocusRequestMovesTheFocusOnceWithoutOnFocus)
{
    FieldFixture f;
    ASSERT_TRUE(f.show());
    f.other->setFocus();
    // Setting up the window may already have given the field the focus, so the count starts again
    // here.
    f.focusCalls = 0;
    for (int render = 0; render < 3; ++render)
        f.field->requestFocus(true);
    // Asking only queues the move, however often it is repeated. The focus changes when the queue
    // runs, and onFocus stays silent because the owner asked for it.
    EXPECT_FALSE(f.field->hasFocus());
    f.queue.runUntilIdle();
    EXPECT_TRUE(f.field->hasFocus());
    EXPECT_EQ(f.focusCalls, 0);

    // Withdrawn, or no longer wanted when the step runs: the focus stays.
    f.other->setFocus();
    f.field->requestFocus(true);
    // Taking the request back has to cancel a step that is already queued.
    f.field->requestFocus(false);
    f.queue.runUntilIdle();
    EXPECT_TRUE(f.other->hasFocus());
    // The predicate is passed with the request but decides when the step runs, so a request can
    // lapse in between.
    f.field->requestFocus(true, [] { return false; });
    f.queue.runUntilIdle();
    EXPECT_TRUE(f.other->hasFocus());

    // A click is the user's.
    QTest::mouseClick(f.field, Qt::LeftButton, {}, f.field->rect().center());
    EXPECT_TRUE(f.field->hasFocus());
    EXPECT_EQ(f.focusCalls, 1);
}

TEST(QueryFieldViewWidgetTest, PlaceholderAndCaretColours)
{
    FieldFixture f;
    f.field->setPlaceholderText(QStringLiteral("Search cards"));
    f.field->setLook(QueryFieldView::Look{Qt::white, QColor(255, 255, 255, 140), QColor(0xE5, 0x48, 0x4D),
                                          QFont(QStringLiteral("DejaVu Sans"), 14)});
    EXPECT_EQ(f.field->palette().color(QPalette::PlaceholderText), QColor(255, 255, 255, 140));
    EXPECT_EQ(f.field->font().pointSize(), 14);
    // Grabbed while the field is still empty, so the placeholder is what shows.
    saveScreenshot(grab(*f.field), QStringLiteral("QueryFieldView-placeholder"));
    ASSERT_TRUE(f.show());
    f.field->setFocus();
    f.field->setText(QStringLiteral("bank"));
    const QImage image = grab(*f.field);
    saveScreenshot(image, QStringLiteral("QueryFieldView-caret"));
    // One pixel near the caret's colour is enough, so the check does not depend on how wide or how
    // sharply the caret is drawn. The scan takes in one column past the rectangle, as
    // QRect::right() is already its last column.
    const QRect caret = f.field->caretRect();
    bool found = false;
    for (int y = caret.top(); y <= caret.bottom() && !found; ++y)
        for (int x = caret.left(); x <= caret.right() + 1 && !found; ++x)
            found = sameColour(image.pixelColor(x, y), QColor(0xE5, 0x48, 0x4D), 40);
    EXPECT_TRUE(found);
}

} // namespace queryFieldViewWidgetTest
