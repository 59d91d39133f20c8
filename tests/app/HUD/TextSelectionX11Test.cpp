/*
 * Checks with a real pointer and other X clients whether selecting text takes over the PRIMARY or
 * CLIPBOARD selection. In the first test, clients outside Qt own both selections, text is selected
 * and copied in two kinds of view whose copies are diverted to a callback, and both owners must
 * still be in place at the end. The second test makes the same drag in a view without a callback
 * and expects PRIMARY to be taken.
 */
#include "app/Design/Strings.h"
#include "app/HUD/PlaceholderTextView.h"
#include "app/HUD/SelectableText.h"

#include "tests/doubles/app/XClients.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pelk::textSelectionX11Test {
namespace {

const QString primary = QStringLiteral("primary");
const QString clipboard = QStringLiteral("clipboard");

// Supplies the real pointer for both tests. Simulated Qt events would not pass through the X
// server, where ownership of the selections is decided.
class TextSelectionX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip during SetUp keeps the test body from running, so the tests need no check of
        // their own.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no private X server (Xvfb)";
        for (const char* program : {"xclip", "xdotool"}) {
            if (!test::haveProgram(QString::fromLatin1(program)))
                GTEST_SKIP() << program << " is missing";
        }
    }

    // Drags the real pointer across `widget` from left to right, as a user
    // selects; with `clicks` 2, double-clicks in its middle instead.
    static bool pointer(const QWidget& widget, int clicks = 0)
    {
        // At most 8 pixels below the top, to stay on the first line of text: the middle of a view
        // about 60 tall would be near 30, below a single line.
        const int y = std::min(widget.height() / 2, 8);
        const QPoint from = widget.mapToGlobal(QPoint(2, y));
        const QPoint to = widget.mapToGlobal(QPoint(widget.width() - 4, y));
        const auto number = [](int n) { return QString::number(n); };
        QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--sync"), number(from.x()),
                              number(from.y())};
        if (clicks > 0)
            arguments << QStringLiteral("click") << QStringLiteral("--repeat") << number(clicks) << QStringLiteral("1");
        else
            arguments << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("mousemove")
                      << QStringLiteral("--sync") << number(to.x()) << number(to.y()) << QStringLiteral("mouseup")
                      << QStringLiteral("1");
        // Once this process read the pointer's events, it has handled them,
        // any export included.
        return test::runClient(QStringLiteral("xdotool"), arguments).has_value() && test::catchUpWithServer();
    }
};

TEST_F(TextSelectionX11Test, SelectingDivertedTextLeavesBothSelectionsAlone)
{
    // Each client owns one selection with a text of its own. If this process took either of them,
    // the old owner would lose it and its text could no longer be read at the end.
    test::XClipCopy theirPrimary(primary, QByteArrayLiteral("their primary"));
    test::XClipCopy theirClipboard(clipboard, QByteArrayLiteral("their clipboard"));
    ASSERT_TRUE(theirPrimary.started());
    ASSERT_TRUE(theirClipboard.started());

    const Strings strings{AppLanguage::english};
    QWidget window;
    window.setGeometry(40, 40, 420, 160);
    auto* view = new PlaceholderTextView(strings, &window);
    view->setGeometry(10, 10, 400, 60);
    view->setPlainText(QStringLiteral("hunter2 secret"));
    std::vector<QString> copied;
    // This callback is what diverts the copies. Both views append to the same list, so its last
    // entry belongs to the view used last.
    view->setOnCopy([&](const QString& text) { copied.push_back(text); });
    SelectableTextGroup group;
    auto* text = new SelectableText(group, &window);
    text->setGeometry(10, 90, 400, 30);
    SelectableText::Content content;
    content.text = QStringLiteral("selectable secret");
    content.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    content.colour = Qt::black;
    content.onCopy = [&](const QString& t) { copied.push_back(t); };
    text->setContent(content);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The viewport, not the view itself, receives the mouse and contains the text, so the drag is
    // measured on it.
    ASSERT_TRUE(pointer(*view->viewport()));
    EXPECT_TRUE(view->textCursor().hasSelection());
    ASSERT_TRUE(pointer(*view->viewport(), 2));
    EXPECT_TRUE(view->textCursor().hasSelection());
    view->setFocus();
    // Select all, copy and cut are the keyboard's ways to the clipboard. The undo brings the cut
    // text back, which the later checks on "hunter2 secret" rely on.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    // Back to the start of the text, so that four steps to the right select exactly "hunt".
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("hunt"));
    // Extends the same selection by word and then to the end of the line, so selecting by keyboard
    // is covered in its larger steps too.
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("hunter2 secret"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("hunter2 secret"));
    // The drag ends 4 pixels before the right edge of the 400 wide view, past the end of the text,
    // so the whole of "selectable secret" is selected and copied.
    ASSERT_TRUE(pointer(*text));
    EXPECT_GT(text->selection().length, 0);

    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(copied.back(), QStringLiteral("selectable secret"));
    QClipboard* ours = QGuiApplication::clipboard();
    // Qt's own view of the ownership is checked first, then the contents are read through X, which
    // also shows that the other clients still answer.
    EXPECT_FALSE(ours->ownsSelection());
    EXPECT_FALSE(ours->ownsClipboard());
    EXPECT_EQ(test::readSelection(primary, QStringLiteral("UTF8_STRING")), QByteArrayLiteral("their primary"));
    EXPECT_EQ(test::readSelection(clipboard, QStringLiteral("UTF8_STRING")), QByteArrayLiteral("their clipboard"));
}

// The same drag without diverting does export: the check above can fail.
TEST_F(TextSelectionX11Test, AnOrdinaryViewExportsItsSelection)
{
    // Only PRIMARY needs an owner here. The test shows that it passes from that client to this
    // process when no callback is set.
    test::XClipCopy theirPrimary(primary, QByteArrayLiteral("their primary"));
    ASSERT_TRUE(theirPrimary.started());
    const Strings strings{AppLanguage::english};
    QWidget window;
    window.setGeometry(40, 40, 420, 100);
    auto* view = new PlaceholderTextView(strings, &window);
    view->setGeometry(10, 10, 400, 60);
    view->setPlainText(QStringLiteral("plain words"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(pointer(*view->viewport()));
    // Taking the selection may happen after the drag was handled, so the event loop gets up to 5
    // seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->ownsSelection(); }, 5000));
    // Gives PRIMARY up again, so that a later test in this process does not start out owning it.
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

} // namespace
} // namespace pelk::textSelectionX11Test
