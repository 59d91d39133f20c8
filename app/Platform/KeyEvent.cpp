/*
 * Turns a Qt key event into a `KeyPress` in the stored numbering. The key code is looked up by the
 * native scan code first, then by the Qt key in a constant table, and ends as `noKey`. The
 * characters without modifiers come from the native keysym, or for an event without one from the
 * same table, then from the event's own text. Nothing is kept between events.
 */
#include "app/Platform/KeyEvent.h"

#include "app/Platform/KeyCodes.h"

#include <QKeyEvent>

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace pelk::KeyEvent {

namespace {

// A key that Qt names, for events that carry no X keycode: its stored code
// and what it types without modifiers (0 for nothing).
struct NamedKey {
    int key;
    std::uint32_t code;
    char16_t character;
};

// Keypad Enter shares Return's code and Backtab shares Tab's, so callers compare against one code
// for each pair.
constexpr auto namedKeys = std::to_array<NamedKey>({
    {Qt::Key_A, 0, u'a'},
    {Qt::Key_S, 1, u's'},
    {Qt::Key_D, 2, u'd'},
    {Qt::Key_F, 3, u'f'},
    {Qt::Key_H, 4, u'h'},
    {Qt::Key_G, 5, u'g'},
    {Qt::Key_Z, 6, u'z'},
    {Qt::Key_X, 7, u'x'},
    {Qt::Key_C, 8, u'c'},
    {Qt::Key_V, 9, u'v'},
    {Qt::Key_B, 11, u'b'},
    {Qt::Key_Q, 12, u'q'},
    {Qt::Key_W, 13, u'w'},
    {Qt::Key_E, 14, u'e'},
    {Qt::Key_R, 15, u'r'},
    {Qt::Key_Y, 16, u'y'},
    {Qt::Key_T, 17, u't'},
    {Qt::Key_1, 18, u'1'},
    {Qt::Key_2, 19, u'2'},
    {Qt::Key_3, 20, u'3'},
    {Qt::Key_4, 21, u'4'},
    {Qt::Key_6, 22, u'6'},
    {Qt::Key_5, 23, u'5'},
    {Qt::Key_Equal, 24, u'='},
    {Qt::Key_9, 25, u'9'},
    {Qt::Key_7, 26, u'7'},
    {Qt::Key_Minus, 27, u'-'},
    {Qt::Key_8, 28, u'8'},
    {Qt::Key_0, 29, u'0'},
    {Qt::Key_BracketRight, 30, u']'},
    {Qt::Key_O, 31, u'o'},
    {Qt::Key_U, 32, u'u'},
    {Qt::Key_BracketLeft, 33, u'['},
    {Qt::Key_I, 34, u'i'},
    {Qt::Key_P, 35, u'p'},
    {Qt::Key_Return, KeyCodes::returnKey, u'\r'},
    {Qt::Key_Enter, KeyCodes::returnKey, u'\r'},
    {Qt::Key_L, 37, u'l'},
    {Qt::Key_J, 38, u'j'},
    {Qt::Key_Apostrophe, 39, u'\''},
    {Qt::Key_K, 40, u'k'},
    {Qt::Key_Semicolon, 41, u';'},
    {Qt::Key_Backslash, 42, u'\\'},
    {Qt::Key_Comma, 43, u','},
    {Qt::Key_Slash, 44, u'/'},
    {Qt::Key_N, 45, u'n'},
    {Qt::Key_M, 46, u'm'},
    {Qt::Key_Period, 47, u'.'},
    {Qt::Key_Tab, KeyCodes::tab, u'\t'},
    {Qt::Key_Backtab, KeyCodes::tab, u'\t'},
    {Qt::Key_Space, KeyCodes::space, u' '},
    {Qt::Key_QuoteLeft, 50, u'`'},
    {Qt::Key_Backspace, KeyCodes::deleteKey, u'\b'},
    {Qt::Key_Escape, KeyCodes::escape, u'\x1b'},
    {Qt::Key_Delete, 117, u'\x7f'},
    {Qt::Key_Home, 115, 0},
    {Qt::Key_End, 119, 0},
    {Qt::Key_PageUp, 116, 0},
    {Qt::Key_PageDown, 121, 0},
    {Qt::Key_Left, KeyCodes::leftArrow, 0},
    {Qt::Key_Right, KeyCodes::rightArrow, 0},
    {Qt::Key_Down, KeyCodes::downArrow, 0},
    {Qt::Key_Up, KeyCodes::upArrow, 0},
    {Qt::Key_F1, 122, 0},
    {Qt::Key_F2, 120, 0},
    {Qt::Key_F3, 99, 0},
    {Qt::Key_F4, 118, 0},
    {Qt::Key_F5, 96, 0},
    {Qt::Key_F6, 97, 0},
    {Qt::Key_F7, 98, 0},
    {Qt::Key_F8, 100, 0},
    {Qt::Key_F9, 101, 0},
    {Qt::Key_F10, 109, 0},
    {Qt::Key_F11, 103, 0},
    {Qt::Key_F12, 111, 0},
});

// The result points into the constant table, so it stays valid; null for a key not listed.
const NamedKey* namedKey(int key)
{
    for (const NamedKey& named : namedKeys) {
        if (named.key == key)
            return &named;
    }
    return nullptr;
}

std::uint32_t keyCode(const QKeyEvent& event)
{
    // Scan code 38 less 8 is evdev 30, stored code 0 (A): a real key, hence the test on the
    // optional and not on the value. A scan code of 0 finds nothing and falls through to the
    // table.
    if (std::optional<std::uint32_t> code = KeyCodes::storedKeyCode(event.nativeScanCode()))
        return *code == KeyCodes::keypadEnter ? KeyCodes::returnKey : *code;
    if (const NamedKey* named = namedKey(event.key()))
        return named->code;
    return KeyCodes::noKey;
}

// The keysym's character: what the key types at its shift level, which
// Ctrl, Alt and Super leave alone.
QString keysymText(std::uint32_t keysym)
{
    std::array<char, 8> buffer{};
    const int written = xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size());
    // The count includes the closing NUL: `a` gives 2, of which one byte is text. No character (0)
    // and a failure (-1) both end here as empty.
    if (written <= 1)
        return {};
    return QString::fromUtf8(buffer.data(), written - 1);
}

bool printable(const QString& text)
{
    // Only the first UTF-16 unit is judged; control characters and DEL fail, such as the U+0001 of
    // Ctrl+A.
    return !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7f;
}

QString charactersIgnoringModifiers(const QKeyEvent& event, bool shifted)
{
    // Shift+Tab reports a keysym of its own that types nothing.
    if (event.key() == Qt::Key_Backtab)
        return QStringLiteral("\t");
    // A keysym that is present decides alone: an arrow key's gives empty text, without a look at
    // the table.
    if (event.nativeVirtualKey() != 0)
        return keysymText(event.nativeVirtualKey());
    if (const NamedKey* named = namedKey(event.key())) {
        // Returns before the conversion below, which would make a one-character string holding
        // NUL.
        if (named->character == 0)
            return {};
        const QString character(QChar(named->character));
        // Upper-casing changes letters only: `a` becomes `A`, while `1` stays `1`.
        return shifted ? character.toUpper() : character;
    }
    // A synthesised key beyond the table types what its text says.
    return printable(event.text()) ? event.text() : QString();
}

} // namespace

KeyPress keyPress(const QKeyEvent& event)
{
    KeyPress press;
    press.keyCode = keyCode(event);
    press.modifiers = KeyCodes::storedModifiers(event.modifiers());
    // Backtab implies Shift even if the event's flags lack it; set before the mask is read for the
    // characters below.
    if (event.key() == Qt::Key_Backtab)
        press.modifiers |= KeyCodes::shift;
    press.characters = event.text();
    press.charactersIgnoringModifiers = charactersIgnoringModifiers(event, (press.modifiers & KeyCodes::shift) != 0);
    press.isRepeat = event.isAutoRepeat();
    return press;
}

} // namespace pelk::KeyEvent
