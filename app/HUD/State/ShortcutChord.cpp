#include "app/HUD/State/ShortcutChord.h"

#include "app/Platform/KeyCodes.h"

#include <array>

namespace pelk {

namespace {

struct Glyph {
    char16_t glyph;
    std::uint32_t modifier;
};

constexpr std::array<Glyph, 4> modifierGlyphs{{
    {u'\u2318', KeyCodes::command},
    {u'\u21E7', KeyCodes::shift},
    {u'\u2325', KeyCodes::option},
    {u'\u2303', KeyCodes::control},
}};

struct NamedKey {
    const char16_t* text;
    char16_t character;
    std::uint16_t keyCode;
};

constexpr std::array<NamedKey, 4> namedKeys{{
    {u"\u21A9", u'\r', KeyCodes::returnKey},
    {u"\u232B", u'\x7f', KeyCodes::deleteKey},
    {u"space", u' ', KeyCodes::space},
    {u"esc", u'\x1b', KeyCodes::escape},
}};

std::optional<std::uint32_t> modifierOf(QChar c)
{
    for (const Glyph& glyph : modifierGlyphs) {
        if (c == QChar(glyph.glyph))
            return glyph.modifier;
    }
    return std::nullopt;
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

} // namespace

std::optional<ShortcutChord> ShortcutChord::parse(QStringView glyphs)
{
    if (glyphs.isEmpty())
        return std::nullopt;
    std::uint32_t modifiers = 0;
    qsizetype at = 0;
    for (; at < glyphs.size(); ++at) {
        const std::optional<std::uint32_t> modifier = modifierOf(glyphs.at(at));
        if (!modifier)
            break;
        modifiers |= *modifier;
    }
    const QStringView key = glyphs.mid(at);
    const bool command = (modifiers & KeyCodes::command) != 0;
    const bool option = (modifiers & KeyCodes::option) != 0;
    if (option) {
        if (!command)
            return std::nullopt;
        const bool letter = key.size() == 1 && key.at(0).isLetter();
        if (!letter && key != QStringView(u"\u232B"))
            return std::nullopt;
    }
    for (const NamedKey& named : namedKeys) {
        if (key == QStringView(named.text))
            return ShortcutChord{modifiers, QString(QChar(named.character)), named.keyCode};
    }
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
