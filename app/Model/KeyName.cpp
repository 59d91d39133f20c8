/*
 * Turns key codes into the text shown for a key or chord, and a key press into the character that
 * identifies it for shortcuts. Layout lookups pass through characterForKeyCode, which reports
 * empty text as none, so its callers need one test before falling back. Nothing is kept between
 * calls; the layouts come from the caller.
 */
#include "app/Model/KeyName.h"

#include "app/Platform/KeyCodes.h"

#include <array>
#include <utility>

namespace pelk::KeyName {

namespace {

using Layout = KeyboardLayouts::Layout;

// Keys whose label is fixed, whatever the layout.
constexpr std::array<std::pair<std::uint32_t, const char16_t*>, 35> keyNames{{
    {49, u"Space"},   {36, u"\u21A9"},  {48, u"Tab"},     {53, u"Esc"},     {51, u"Backspace"}, {123, u"\u2190"},
    {124, u"\u2192"}, {126, u"\u2191"}, {125, u"\u2193"}, {122, u"F1"},     {120, u"F2"},       {99, u"F3"},
    {118, u"F4"},     {96, u"F5"},      {97, u"F6"},      {98, u"F7"},      {100, u"F8"},       {101, u"F9"},
    {109, u"F10"},    {103, u"F11"},    {111, u"F12"},    {105, u"F13"},    {107, u"F14"},      {113, u"F15"},
    {106, u"F16"},    {64, u"F17"},     {79, u"F18"},     {80, u"F19"},     {90, u"F20"},       {117, u"Delete"},
    {115, u"\u2196"}, {119, u"\u2198"}, {116, u"\u21DE"}, {121, u"\u21DF"}, {114, u"Help"},
}};

} // namespace

QString keyLabel(std::uint32_t keyCode, const KeyboardLayouts& layouts)
{
    // The table is searched first, so code 49 reads "Space" whatever the layouts would give for
    // it.
    for (const auto& [code, label] : keyNames) {
        if (code == keyCode)
            return QString::fromUtf16(label);
    }
    std::optional<QString> typed = characterForKeyCode(keyCode, Layout::current, 0, layouts);
    if (!typed)
        typed = characterForKeyCode(keyCode, Layout::asciiCapable, 0, layouts);
    if (typed)
        return typed->toUpper();
    // Reached when neither layout gives text: code 200, absent from the table, then reads "Key
    // 200".
    return QStringLiteral("Key ") + QString::number(keyCode);
}

std::optional<QString> characterForKeyCode(std::uint32_t keyCode, Layout layout, std::uint32_t modifiers,
                                           const KeyboardLayouts& layouts)
{
    if (keyCode > 0xFFFF)
        return std::nullopt;
    // Empty text must become none: keyLabel would otherwise take it as found and return a blank
    // label without trying the ASCII-capable layout.
    std::optional<QString> typed = layouts.character(layout, keyCode, modifiers);
    if (typed && typed->isEmpty())
        return std::nullopt;
    return typed;
}

QString shortcutCharacter(const KeyPress& event, const KeyboardLayouts& layouts)
{
    // Only the first UTF-16 unit is tested below: "c" (99) is kept, while Cyrillic "с" (1089)
    // leads to a lookup by key code.
    const QString plain = event.charactersIgnoringModifiers.toLower();
    if (plain.isEmpty() || plain.at(0).unicode() >= 128) {
        if (std::optional<QString> latin = characterForKeyCode(event.keyCode, Layout::asciiCapable, 0, layouts))
            return latin->toLower();
    }
    // May still be empty or non-ASCII, when the ASCII-capable layout has nothing for the key.
    return plain;
}

QString shortcutDisplay(Shortcut shortcut, const KeyboardLayouts& layouts)
{
    // Bits outside chordModifiers don't count, so a mask holding only those also gives empty text.
    if ((shortcut.modifiers & KeyCodes::chordModifiers) == 0)
        return {};
    return modifierText(shortcut.modifiers) + keyLabel(shortcut.keyCode, layouts);
}

} // namespace pelk::KeyName
