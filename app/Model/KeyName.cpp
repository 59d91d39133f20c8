#include "app/Model/KeyName.h"

#include "app/Platform/KeyCodes.h"

#include <array>
#include <utility>

namespace pelk::KeyName {

namespace {

using Layout = KeyboardLayouts::Layout;

// Keys whose label is fixed, whatever the layout.
constexpr std::array<std::pair<std::uint32_t, const char16_t*>, 35> named{{
    {49, u"Space"},   {36, u"\u21A9"},  {48, u"\u21E5"},  {53, u"\u238B"},  {51, u"\u232B"}, {123, u"\u2190"},
    {124, u"\u2192"}, {126, u"\u2191"}, {125, u"\u2193"}, {122, u"F1"},     {120, u"F2"},    {99, u"F3"},
    {118, u"F4"},     {96, u"F5"},      {97, u"F6"},      {98, u"F7"},      {100, u"F8"},    {101, u"F9"},
    {109, u"F10"},    {103, u"F11"},    {111, u"F12"},    {105, u"F13"},    {107, u"F14"},   {113, u"F15"},
    {106, u"F16"},    {64, u"F17"},     {79, u"F18"},     {80, u"F19"},     {90, u"F20"},    {117, u"\u2326"},
    {115, u"\u2196"}, {119, u"\u2198"}, {116, u"\u21DE"}, {121, u"\u21DF"}, {114, u"Help"},
}};

// In the order the glyphs are written, which is neither the order of the
// bits nor the desktop's.
constexpr std::array<std::uint32_t, 4> glyphOrder{KeyCodes::control, KeyCodes::option, KeyCodes::shift,
                                                  KeyCodes::command};

constexpr char16_t spaceGlyph = u'\u2423';

// The chord's text: empty without one of the four modifiers, else the
// glyphs followed by the key's text.
template <class KeyText> QString chordText(Shortcut shortcut, KeyText keyText)
{
    if ((shortcut.modifiers & KeyCodes::chordModifiers) == 0)
        return {};
    return modifierGlyphs(shortcut.modifiers) + keyText(shortcut.keyCode);
}

} // namespace

QString keyLabel(std::uint32_t keyCode, const KeyboardLayouts& layouts)
{
    for (const auto& [code, label] : named) {
        if (code == keyCode)
            return QString::fromUtf16(label);
    }
    std::optional<QString> typed = characterForKeyCode(keyCode, Layout::current, 0, layouts);
    if (!typed)
        typed = characterForKeyCode(keyCode, Layout::asciiCapable, 0, layouts);
    if (typed)
        return typed->toUpper();
    return QStringLiteral("Key ") + QString::number(keyCode);
}

QString modifierGlyphs(std::uint32_t modifiers)
{
    QString text;
    for (std::uint32_t bit : glyphOrder) {
        if ((modifiers & bit) == 0)
            continue;
        for (const KeyCodes::Modifier& modifier : KeyCodes::modifiers) {
            if (modifier.stored == bit)
                text += QChar(modifier.glyph);
        }
    }
    return text;
}

std::optional<QString> characterForKeyCode(std::uint32_t keyCode, Layout layout, std::uint32_t modifiers,
                                           const KeyboardLayouts& layouts)
{
    if (keyCode > 0xFFFF)
        return std::nullopt;
    std::optional<QString> typed = layouts.character(layout, keyCode, modifiers);
    if (typed && typed->isEmpty())
        return std::nullopt;
    return typed;
}

QString shortcutCharacter(const KeyPress& event, const KeyboardLayouts& layouts)
{
    const QString plain = event.charactersIgnoringModifiers.toLower();
    if (plain.isEmpty() || plain.at(0).unicode() >= 128) {
        if (std::optional<QString> latin = characterForKeyCode(event.keyCode, Layout::asciiCapable, 0, layouts))
            return latin->toLower();
    }
    return plain;
}

QString shortcutDisplay(Shortcut shortcut, const KeyboardLayouts& layouts)
{
    return chordText(shortcut, [&](std::uint32_t code) { return keyLabel(code, layouts); });
}

QString shortcutGlyphs(Shortcut shortcut, const KeyboardLayouts& layouts)
{
    return chordText(shortcut, [&](std::uint32_t code) {
        return code == KeyCodes::space ? QString(QChar(spaceGlyph)) : keyLabel(code, layouts);
    });
}

} // namespace pelk::KeyName
