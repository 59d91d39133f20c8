// On a real X server, where Qt 6.4's text boxes end the process when they
// paste from a selection nobody owns: with the guard, a middle click, Ctrl+V
// and Shift+Insert with no owner leave the text as it was, and the same
// pastes from another client's selection go on.
#include "app/Platform/InputGuard.h"

#include "tests/doubles/app/XClients.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace pelk::inputGuardX11Test {
namespace {

class InputGuardX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no private X server (Xvfb)";
        if (!test::haveProgram(QStringLiteral("xclip")))
            GTEST_SKIP() << "xclip is missing";
        m_clipboard = QGuiApplication::clipboard();
        qApp->installEventFilter(&m_guard);
    }
    void TearDown() override { qApp->removeEventFilter(&m_guard); }

    // Nobody owns either selection: what this process owned it gives up.
    void unowned()
    {
        m_clipboard->clear(QClipboard::Selection);
        m_clipboard->clear(QClipboard::Clipboard);
        ASSERT_TRUE(test::waitUntilUnownedQuietly(QStringLiteral("primary")));
        ASSERT_TRUE(test::waitUntilUnownedQuietly(QStringLiteral("clipboard")));
        ASSERT_FALSE(InputGuard::offers(*m_clipboard, QClipboard::Selection));
        ASSERT_FALSE(InputGuard::offers(*m_clipboard, QClipboard::Clipboard));
    }

    InputGuard m_guard;
    QClipboard* m_clipboard = nullptr;
};

struct Box {
    std::unique_ptr<QWidget> widget;
    QWidget* viewport;
    std::function<QString()> text;
};

std::vector<Box> boxes()
{
    std::vector<Box> made;
    auto plain = std::make_unique<QPlainTextEdit>(QStringLiteral("kept"));
    QPlainTextEdit* p = plain.get();
    made.push_back({std::move(plain), p->viewport(), [p] { return p->toPlainText(); }});
    auto rich = std::make_unique<QTextEdit>(QStringLiteral("kept"));
    QTextEdit* r = rich.get();
    made.push_back({std::move(rich), r->viewport(), [r] { return r->toPlainText(); }});
    for (auto& box : made) {
        box.widget->show();
        box.widget->setFocus();
        QTest::keyClick(box.widget.get(), Qt::Key_End, Qt::ControlModifier);
    }
    return made;
}

TEST_F(InputGuardX11Test, PastesWithNoOwnerLeaveTheTextAndPastesFromAnotherClientGoOn)
{
    for (auto& box : boxes()) {
        SCOPED_TRACE(box.widget->metaObject()->className());
        unowned();
        // Away from the text's end, where the middle click puts the caret.
        const QPoint below(box.viewport->width() / 2, box.viewport->height() - 5);
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(box.viewport, Qt::MiddleButton, {}, below);
            QTest::keyClick(box.widget.get(), Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(box.widget.get(), Qt::Key_Insert, Qt::ShiftModifier);
            // Qt's X11 key bindings paste the selection on this one.
            QTest::keyClick(box.widget.get(), Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        }
        EXPECT_EQ(box.text(), QStringLiteral("kept"));

        {
            test::XClipCopy primary(QStringLiteral("primary"), " primary");
            ASSERT_TRUE(primary.started());
            QTest::mouseClick(box.viewport, Qt::MiddleButton, {}, below);
            EXPECT_EQ(box.text(), QStringLiteral("kept primary"));
        }
        {
            test::XClipCopy clipboard(QStringLiteral("clipboard"), " clipboard");
            ASSERT_TRUE(clipboard.started());
            QTest::keyClick(box.widget.get(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(box.widget.get(), Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box.text(), QStringLiteral("kept primary clipboard"));
        }
    }
}

} // namespace
} // namespace pelk::inputGuardX11Test
