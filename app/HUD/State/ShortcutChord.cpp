/*
 * Turns the written form of a shortcut into modifiers, a character and a key code, and turns that
 * into a key press. parse() refuses whatever it does not recognise by returning none, so a chord
 * it returns always has a character.
 */
#include "app/HUD/State/ShortcutChord.h"

#include "app/Platform/KeyCodes.h"
#include "app/Platform/Shortcut.h"

#include <array>

namespace pelk {

namespace {

struct NamedKey {
    const char16_t* text;
    char16_t character;
    std::uint16_t keyCode;
};

constexpr std::array<NamedKey, 4> namedKeys{{
    {u"\u21A9", u'\r', KeyCodes::returnKey},
    {u"Backspace", u'\x7f', KeyCodes::deleteKey},
    {u"space", u' ', KeyCodes::space},
    {u"esc", u'\x1b', KeyCodes::escape},
}};

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

} // namespace

std::optional<ShortcutChord> ShortcutChord::parse(QStringView text)
{
    const ChordParts parts = splitChord(text);
    const std::uint32_t modifiers = parts.modifiers;
    const QStringView key = parts.key;
    if (key.isEmpty())
        return std::nullopt;
    const bool command = (modifiers & KeyCodes::command) != 0;
    const bool option = (modifiers & KeyCodes::option) != 0;
    if (option) {
        if (!command)
            return std::nullopt;
        // isLetter() accepts letters of all scripts, so "é" passes here but is refused by the
        // ASCII test further down.
        const bool letter = key.size() == 1 && key.at(0).isLetter();
        if (!letter && key != QStringView(u"Backspace"))
            return std::nullopt;
    }
    // Named keys need no modifier, so a bare "esc" parses; the spelling must match exactly,
    // including case.
    for (const NamedKey& named : namedKeys) {
        if (key == QStringView(named.text))
            return ShortcutChord{modifiers, QString(QChar(named.character)), named.keyCode};
    }
    // Letters and the comma need `command`. They are stored in lower case, so "K" and "k" give the
    // same chord, and with key code 0, so the character alone identifies them.
    if (command && key.size() == 1 && (isAsciiLetter(key.at(0)) || key.at(0) == u','))
        return ShortcutChord{modifiers, QString(key.at(0).toLower()), 0};
    return std::nullopt;
}

KeyPress ShortcutChord::keyPress() const
{
    KeyPress press;
    press.keyCode = keyCode;
    press.characters = characters;
    press.charactersIgnoringModifiers = characters;
    press.modifiers = modifiers;
    return press;
}

} // namespace pelk
