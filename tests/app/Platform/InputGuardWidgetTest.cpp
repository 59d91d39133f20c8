#include "app/Platform/InputGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pelk::inputGuardWidgetTest {
namespace {

// The guard on the application, as pelk installs it, for one test.
class Installed {
public:
    explicit Installed(std::unique_ptr<InputGuard> guard) : m_guard(std::move(guard))
    {
        qApp->installEventFilter(m_guard.get());
    }
    ~Installed() { qApp->removeEventFilter(m_guard.get()); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    std::unique_ptr<InputGuard> m_guard;
};

// A window that notes the keys its children leave to it.
class KeyWitness final : public QWidget {
public:
    std::vector<QKeyCombination> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        pressed.push_back(event->keyCombination());
        event->accept();
    }
};

// Modifiers held with a key that presses a button, and whether the press
// goes on: Shift and the keypad's modifier make no chord, Alt, Ctrl and
// Meta do, with anything else held.
struct Chord {
    Qt::KeyboardModifiers modifiers;
    bool presses;
};
const Chord chords[] = {
    {Qt::NoModifier, true},
    {Qt::ShiftModifier, true},
    {Qt::KeypadModifier, true},
    {Qt::AltModifier, false},
    {Qt::ControlModifier, false},
    {Qt::MetaModifier, false},
    {Qt::AltModifier | Qt::ShiftModifier, false},
    {Qt::ControlModifier | Qt::ShiftModifier, false},
    {Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, false},
};

TEST(InputGuardWidgetTest, AChordWithAltCtrlOrMetaPressesNoButtonAndGoesToItsWindow)
{
    Installed installed(std::make_unique<InputGuard>());
    KeyWitness window;
    auto* layout = new QVBoxLayout(&window);
    auto* push = new QPushButton(QStringLiteral("Restore a Backup…"), &window);
    push->setAutoDefault(true); // as in a dialog: Return presses it too
    auto* check = new QCheckBox(QStringLiteral("Option"), &window);
    layout->addWidget(push);
    layout->addWidget(check);
    window.show();

    for (const auto& c : chords) {
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", modifiers " << c.modifiers.toInt());
            QSignalSpy pushed(push, &QPushButton::clicked);
            window.pressed.clear();
            QTest::keyClick(push, key, c.modifiers);
            EXPECT_EQ(pushed.size(), c.presses ? 1 : 0);
            // Not taken, the chord is not lost: the window has it.
            if (!c.presses)
                EXPECT_EQ(std::count_if(window.pressed.begin(), window.pressed.end(),
                                        [key](QKeyCombination pressed) { return pressed.key() == key; }),
                          1);
        }
        SCOPED_TRACE(testing::Message() << "check box, modifiers " << c.modifiers.toInt());
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Select}) {
            const bool before = check->isChecked();
            QTest::keyClick(check, key, c.modifiers);
            EXPECT_EQ(check->isChecked(), c.presses ? !before : before);
        }
    }
}

// A dialog presses its default button (the focused one, where buttons take
// the default as focus comes) on the keypad's Enter whatever other
// modifiers come with it: a chord with Alt, Ctrl or Meta presses nothing
// there, whatever the dialog's focus, as on a button.
TEST(InputGuardWidgetTest, AChordWithTheKeypadsEnterPressesNoButtonOfADialog)
{
    Installed installed(std::make_unique<InputGuard>());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("pelk"), QStringLiteral("pelk Can't Open Your Drawer"));
    QPushButton* restore = box.addButton(QStringLiteral("Restore a Backup…"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    auto* field = new QLineEdit(&box);
    box.show();

    const struct {
        const char* name;
        QWidget* focus;
        QPushButton* pressed;
    } focuses[] = {{"on Restore", restore, restore}, {"on Quit", quit, quit}, {"in a field", field, restore}};
    for (const auto& focus : focuses) {
        for (const auto& c : chords) {
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                SCOPED_TRACE(testing::Message()
                             << focus.name << ", key " << key << ", modifiers " << c.modifiers.toInt());
                // The keypad's Enter comes with the keypad's modifier.
                const Qt::KeyboardModifiers modifiers =
                    key == Qt::Key_Enter ? c.modifiers | Qt::KeypadModifier : c.modifiers;
                if (auto* button = qobject_cast<QPushButton*>(focus.focus))
                    box.setDefaultButton(button); // as focus gives it
                else
                    box.setDefaultButton(restore);
                QSignalSpy restored(restore, &QPushButton::clicked);
                QSignalSpy quitted(quit, &QPushButton::clicked);
                QTest::keyClick(focus.focus, key, modifiers);
                // Away from a button, Qt's dialog takes Return only alone.
                const bool presses =
                    c.presses && !(focus.focus == field && key == Qt::Key_Return && c.modifiers != Qt::NoModifier);
                const bool restorePressed = presses && focus.pressed == restore;
                const bool quitPressed = presses && focus.pressed == quit;
                EXPECT_EQ(restored.size(), restorePressed ? 1 : 0);
                EXPECT_EQ(quitted.size(), quitPressed ? 1 : 0);
                // A press ends the box's loop; shown again for the next.
                box.show();
            }
        }
    }
}

TEST(InputGuardWidgetTest, SpacePressedAloneStillLetsTheButtonUpWhenAModifierJoinsIt)
{
    Installed installed(std::make_unique<InputGuard>());
    QPushButton button(QStringLiteral("Quit"));
    button.show();
    QSignalSpy pushed(&button, &QPushButton::clicked);
    QTest::keyPress(&button, Qt::Key_Space);
    ASSERT_TRUE(button.isDown());
    QTest::keyRelease(&button, Qt::Key_Space, Qt::AltModifier);
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(pushed.size(), 1);
}

// The text boxes of several lines, fresh, holding "kept" with the caret at
// its end.
std::vector<std::unique_ptr<QWidget>> textBoxes()
{
    std::vector<std::unique_ptr<QWidget>> boxes;
    boxes.push_back(std::make_unique<QPlainTextEdit>(QStringLiteral("kept")));
    boxes.push_back(std::make_unique<QTextEdit>(QStringLiteral("kept")));
    for (auto& box : boxes) {
        box->show();
        box->setFocus();
        QTest::keyClick(box.get(), Qt::Key_End, Qt::ControlModifier);
    }
    return boxes;
}

QString textOf(QWidget& box)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&box))
        return plain->toPlainText();
    return qobject_cast<QTextEdit*>(&box)->toPlainText();
}

QWidget* viewportOf(QWidget& box)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&box))
        return plain->viewport();
    return qobject_cast<QTextEdit*>(&box)->viewport();
}

TEST(InputGuardWidgetTest, APasteWithNothingToPasteNeverReachesATextBox)
{
    std::vector<QClipboard::Mode> asked;
    bool offering = false;
    Installed installed(std::make_unique<InputGuard>(
        [&](QClipboard::Mode mode) {
            asked.push_back(mode);
            return offering;
        },
        nullptr));
    QGuiApplication::clipboard()->setText(QStringLiteral(" pasted"));
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QClipboard::Mode mode;
    };
    const std::vector<Case> cases = {
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, QClipboard::Clipboard},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, QClipboard::Clipboard},
    };
    for (auto& box : textBoxes()) {
        SCOPED_TRACE(box->metaObject()->className());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            offering = false;
            asked.clear();
            QTest::keyClick(box.get(), c.key, c.modifiers);
            EXPECT_EQ(textOf(*box), QStringLiteral("kept"));
            EXPECT_EQ(asked, std::vector<QClipboard::Mode>{c.mode});
        }
        // The middle button asks the selection, at its release.
        offering = false;
        asked.clear();
        QTest::mouseClick(viewportOf(*box), Qt::MiddleButton, {}, QPoint(5, 5));
        EXPECT_EQ(textOf(*box), QStringLiteral("kept"));
        EXPECT_EQ(asked, std::vector<QClipboard::Mode>{QClipboard::Selection});
        // With something on offer the paste goes on.
        offering = true;
        QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(textOf(*box), QStringLiteral("kept pasted"));
        // Other keys and buttons, and boxes that take no text, are not asked about.
        asked.clear();
        QTest::keyClick(box.get(), Qt::Key_A);
        QTest::mouseClick(viewportOf(*box), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(asked.empty());
    }
    QPlainTextEdit readOnly(QStringLiteral("shown"));
    readOnly.setReadOnly(true);
    readOnly.show();
    asked.clear();
    QTest::mouseClick(readOnly.viewport(), Qt::MiddleButton, {}, QPoint(5, 5));
    QTest::keyClick(&readOnly, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(asked.empty());
}

TEST(InputGuardWidgetTest, TheApplicationsClipboardOffersWhatIsOnIt)
{
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.clear();
    EXPECT_FALSE(InputGuard::offers(clipboard, QClipboard::Clipboard));
    clipboard.setText(QStringLiteral(" pasted"));
    EXPECT_TRUE(InputGuard::offers(clipboard, QClipboard::Clipboard));
    // Offscreen there is no selection to paste from.
    EXPECT_FALSE(InputGuard::offers(clipboard, QClipboard::Selection));

    Installed installed(std::make_unique<InputGuard>());
    for (auto& box : textBoxes()) {
        SCOPED_TRACE(box->metaObject()->className());
        clipboard.clear();
        QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(textOf(*box), QStringLiteral("kept"));
        clipboard.setText(QStringLiteral(" pasted"));
        QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(textOf(*box), QStringLiteral("kept pasted"));
    }
}

} // namespace
} // namespace pelk::inputGuardWidgetTest
