/*
 * Checks on a real X server that text selected in a widget marked as sensitive is withdrawn from
 * the PRIMARY selection, where other X clients could read it. Each case builds a field inside a
 * panel, marks one, the other or neither, selects the text and waits for the clipboard's signal.
 * The result is then judged twice, by what Qt says it owns and by what a separate client can read.
 * A second test checks that a mark ends with its widget.
 */
#include "app/Platform/PrimarySelectionGuard.h"

#include "tests/doubles/app/XClients.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::primarySelectionGuardX11Test {
namespace {

const QString primary = QStringLiteral("primary");

class PrimarySelectionGuardX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no private X server (Xvfb)";
        for (const char* program : {"xclip", "xdotool"}) {
            if (!test::haveProgram(QString::fromLatin1(program)))
                GTEST_SKIP() << program << " is missing";
        }
        m_clipboard = QGuiApplication::clipboard();
        // PRIMARY belongs to the whole server, so a selection left by an earlier test would
        // otherwise still count as owned.
        m_clipboard->clear(QClipboard::Selection);
    }

    // Drags the real pointer across `edit`'s text, as a user selects.
    static bool dragAcross(const QLineEdit& edit)
    {
        // Both ends lie two pixels inside the field so that press and release hit it: a field of
        // 300 by 30 is dragged from (2, 15) to (298, 15).
        const int y = edit.height() / 2;
        const QPoint from = edit.mapToGlobal(QPoint(2, y));
        const QPoint to = edit.mapToGlobal(QPoint(edit.width() - 2, y));
        const auto number = [](int n) { return QString::number(n); };
        // With --sync, xdotool waits for each move to take effect, so the button goes down at the
        // start point and up at the end point.
        return test::runClient(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--sync"), number(from.x()),
                                number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                                QStringLiteral("mousemove"), QStringLiteral("--sync"), number(to.x()), number(to.y()),
                                QStringLiteral("mouseup"), QStringLiteral("1")})
            .has_value();
    }

    QClipboard* m_clipboard = nullptr;
};

TEST_F(PrimarySelectionGuardX11Test, TextSelectedInAMarkedWidgetNeverStaysInPrimary)
{
    enum class Marked { nothing, theField, itsPanel };
    enum class Selecting { byPointer, byKeyboard };
    struct Case {
        const char* name;
        Marked marked;
        Selecting selecting;
        bool exported;
    };
    // The unmarked rows are the control: they prove that each way of selecting does export the
    // text, so its absence in the other rows is the guard's doing.
    const std::vector<Case> cases{
        {"unmarked field, pointer", Marked::nothing, Selecting::byPointer, true},
        {"unmarked field, keyboard", Marked::nothing, Selecting::byKeyboard, true},
        {"marked field, pointer", Marked::theField, Selecting::byPointer, false},
        {"marked field, keyboard", Marked::theField, Selecting::byKeyboard, false},
        {"field in a marked panel, pointer", Marked::itsPanel, Selecting::byPointer, false},
        {"field in a marked panel, keyboard", Marked::itsPanel, Selecting::byKeyboard, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setGeometry(40, 40, 320, 80);
        auto* panel = new QWidget(&window);
        panel->setGeometry(0, 0, 320, 80);
        auto* field = new QLineEdit(QStringLiteral("hunter2"), panel);
        field->setGeometry(10, 20, 300, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // Built before the listener below connects, because Qt calls directly connected slots in
        // the order of connection.
        PrimarySelectionGuard guard(*m_clipboard);
        if (c.marked == Marked::theField)
            guard.markSensitive(field);
        else if (c.marked == Marked::itsPanel)
            guard.markSensitive(panel);
        // Whether PRIMARY was ours when anyone after the guard heard of it:
        // a withdrawal within the export leaves it never seen held.
        bool seenHeld = false;
        QObject listener;
        QObject::connect(m_clipboard, &QClipboard::selectionChanged, &listener,
                         [&] { seenHeld = seenHeld || m_clipboard->ownsSelection(); });
        // Connected last, so by the time a notice is recorded the listener has already updated
        // `seenHeld`.
        QSignalSpy notices(m_clipboard, &QClipboard::selectionChanged);

        if (c.selecting == Selecting::byPointer) {
            ASSERT_TRUE(dragAcross(*field));
        } else {
            field->setFocus();
            // Ctrl+A selects the whole text, as the drag does, so both ways share the checks
            // below.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        }
        // The field exports its selection as the pointer is let go, or the
        // key handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 20000)) << "nothing was exported";
        // Only the export is withdrawn; the field itself keeps its selection.
        EXPECT_EQ(field->selectedText(), QStringLiteral("hunter2"));

        // The two checks differ in time: a withdrawal that came late would satisfy the second but
        // leave `seenHeld` true.
        EXPECT_EQ(seenHeld, c.exported);
        EXPECT_EQ(m_clipboard->ownsSelection(), c.exported);
        // For a marked widget even TARGETS goes unanswered, which means no selection is offered at
        // all, not merely an empty text.
        if (c.exported)
            EXPECT_EQ(test::readSelection(primary, QStringLiteral("text/plain")), QByteArrayLiteral("hunter2"));
        else
            EXPECT_EQ(test::readSelection(primary, QStringLiteral("TARGETS")), std::nullopt);
        m_clipboard->clear(QClipboard::Selection);
    }
}

// A guard outlives the widgets it watches.
TEST_F(PrimarySelectionGuardX11Test, AMarkGoesWithItsWidget)
{
    PrimarySelectionGuard guard(*m_clipboard);
    {
        QLineEdit gone(QStringLiteral("old"));
        guard.markSensitive(&gone);
    }
    // This field can get the address of the destroyed one, so a mark that outlived its widget
    // could be mistaken for one on this field.
    QLineEdit field(QStringLiteral("plain"));
    field.selectAll();
    m_clipboard->setText(QStringLiteral("plain"), QClipboard::Selection);
    EXPECT_TRUE(m_clipboard->ownsSelection());
    EXPECT_EQ(test::readSelection(primary, QStringLiteral("text/plain")), QByteArrayLiteral("plain"));
}

} // namespace
} // namespace pelk::primarySelectionGuardX11Test
