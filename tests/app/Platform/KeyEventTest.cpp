/*
 * Feeds a table of Qt key events to KeyEvent::keyPress and compares the resulting KeyPress field
 * by field. A row holds the arguments of one QKeyEvent, then the key code, the two texts and the
 * modifier mask expected from it. Rows with an X keycode expect the key code to follow from that
 * keycode, while the synthesised rows leave keycode and keysym at 0, so only Qt's key, modifiers
 * and text can decide the result.
 */
#include "app/Platform/KeyEvent.h"

#include "app/Platform/KeyCodes.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace pelk::keyEventTest {
namespace {

// The rows expect Qt's Control as command and Qt's Meta as control: "ctrl a" ends with command
// alone, "alt super a" with option | control.
constexpr std::uint32_t command = KeyCodes::command;
constexpr std::uint32_t shift = KeyCodes::shift;
constexpr std::uint32_t option = KeyCodes::option;
constexpr std::uint32_t control = KeyCodes::control;

TEST(KeyEventTest, KeyEventsInTheTablesNumbering)
{
    struct Case {
        const char* name;
        // The event: Qt's key and modifiers, X keycode, keysym, text, repeat.
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 xKeycode;
        quint32 keysym;
        QString text;
        bool repeat;
        // The key press.
        std::uint32_t code;
        QString characters;
        // The text without the effect of Ctrl but with that of Shift: "ctrl shift a" types \x01
        // and expects "A" here, not "a".
        QString plain;
        // Not always a plain translation of the event's modifiers: a backtab expects shift even
        // when Qt reports none, and the keypad modifier adds nothing.
        std::uint32_t stored;
    };
    // Code 0 is a real key, A, so an event without a known key expects KeyCodes::noKey instead.
    // The same é gives 19 with X keycode 11 but noKey when synthesised, as the character alone
    // does not tell the key.
    const std::vector<Case> cases{
        {"a", Qt::Key_A, Qt::NoModifier, 38, 0x61, "a", false, 0, "a", "a", 0},
        // Ctrl makes the text a control character; the keysym keeps the letter.
        {"ctrl a", Qt::Key_A, Qt::ControlModifier, 38, 0x61, "\x01", false, 0, "\x01", "a", command},
        {"ctrl shift a", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, 38, 0x41, "\x01", false, 0, "\x01", "A",
         command | shift},
        {"alt super a", Qt::Key_A, Qt::AltModifier | Qt::MetaModifier, 38, 0x61, "a", false, 0, "a", "a",
         option | control},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, 104, 0xff8d, "\r", false, KeyCodes::returnKey, "\r", "\r",
         0},
        {"shift tab", Qt::Key_Backtab, Qt::ShiftModifier, 23, 0xfe20, "", false, KeyCodes::tab, "", "\t", shift},
        {"backtab without shift", Qt::Key_Backtab, Qt::NoModifier, 23, 0xfe20, "", false, KeyCodes::tab, "", "\t",
         shift},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, 22, 0xff08, "\b", false, KeyCodes::deleteKey, "\b", "\b", 0},
        {"escape", Qt::Key_Escape, Qt::NoModifier, 9, 0xff1b, "\x1b", false, KeyCodes::escape, "\x1b", "\x1b", 0},
        {"f1", Qt::Key_F1, Qt::NoModifier, 67, 0xffbe, "", false, 122, "", "", 0},
        {"home", Qt::Key_Home, Qt::NoModifier, 110, 0xff50, "", false, 115, "", "", 0},
        {"left", Qt::Key_Left, Qt::ControlModifier, 113, 0xff51, "", false, KeyCodes::leftArrow, "", "", command},
        {"comma", Qt::Key_Comma, Qt::ControlModifier, 59, 0x2c, "", false, 43, "", ",", command},
        // é on the French 2 key.
        {"e acute", Qt::Key_Eacute, Qt::NoModifier, 11, 0xe9, "é", false, 19, "é", "é", 0},
        // A character an input method committed, with no key behind it.
        {"cjk", 0, Qt::NoModifier, 0, 0x1004e2d, "中", false, KeyCodes::noKey, "中", "中", 0},
        {"repeat", Qt::Key_A, Qt::NoModifier, 38, 0x61, "a", true, 0, "a", "a", 0},
        // Synthesised events carry no native codes: Qt's key stands in.
        {"synthesised ctrl a", Qt::Key_A, Qt::ControlModifier, 0, 0, "", false, 0, "", "a", command},
        {"synthesised shift a", Qt::Key_A, Qt::ShiftModifier, 0, 0, "A", false, 0, "A", "A", shift},
        {"synthesised return", Qt::Key_Return, Qt::NoModifier, 0, 0, "\r", false, KeyCodes::returnKey, "\r", "\r", 0},
        {"synthesised enter", Qt::Key_Enter, Qt::KeypadModifier, 0, 0, "\r", false, KeyCodes::returnKey, "\r", "\r", 0},
        {"synthesised backspace", Qt::Key_Backspace, Qt::ControlModifier, 0, 0, "", false, KeyCodes::deleteKey, "",
         "\b", command},
        {"synthesised f1", Qt::Key_F1, Qt::NoModifier, 0, 0, "", false, 122, "", "", 0},
        {"synthesised e acute", Qt::Key_Eacute, Qt::NoModifier, 0, 0, "é", false, KeyCodes::noKey, "é", "é", 0},
        {"synthesised control character", Qt::Key_unknown, Qt::NoModifier, 0, 0, "\x01", false, KeyCodes::noKey, "\x01",
         "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The X keycode goes in as the native scan code and the keysym as the native virtual key.
        // The native modifiers are 0 in all rows, so the expected mask cannot come from them.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.xKeycode, c.keysym, 0, c.text, c.repeat);
        const KeyPress press = KeyEvent::keyPress(event);
        EXPECT_EQ(press.keyCode, c.code);
        EXPECT_EQ(press.characters, c.characters);
        EXPECT_EQ(press.charactersIgnoringModifiers, c.plain);
        EXPECT_EQ(press.modifiers, c.stored);
        EXPECT_EQ(press.isRepeat, c.repeat);
    }
}

} // namespace
} // namespace pelk::keyEventTest
