/*
 * Checks the mapping between stored key codes and X keycodes, and the character a key types under
 * a keymap. The layout tests get a KeyboardLayouts from compiled names, from the built-in "us"
 * fallback or from a running X server, then ask character() for the current layout and for an
 * ASCII-capable one. A keymap read from the server stays in use until refresh(), which the server
 * test shows by changing the layout behind the object's back.
 */
#include "app/Platform/KeyCodes.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/Linux/XkbKeyboardLayouts.h"

#include "tests/doubles/app/PrivateXServer.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk::keyboardLayoutsTest {
namespace {

using Layout = KeyboardLayouts::Layout;

// The layout may be a comma-separated list, and activeGroup is an index into it from 0: "us,ru"
// with 1 makes Russian current. The result is null when the names do not compile, so a caller
// checks it before use.
std::unique_ptr<KeyboardLayouts> compiled(const char* layout, std::uint32_t activeGroup = 0)
{
    KeymapNames names;
    names.layout = QString::fromLatin1(layout);
    return KeyboardLayouts::compiled(names, activeGroup);
}

// Stored codes, not X keycodes: code 0 is X keycode 38.
constexpr std::uint32_t keyA = 0;
constexpr std::uint32_t keyC = 8;

TEST(KeyCodesTest, EveryStoredCodeMapsToOneXKeycodeAndBack)
{
    int mapped = 0;
    for (std::uint32_t stored = 0; stored < 256; ++stored) {
        SCOPED_TRACE(stored);
        const std::optional<std::uint32_t> x = KeyCodes::xKeycode(stored);
        if (!x)
            continue;
        ++mapped;
        // An X keycode is the evdev code plus 8, and evdev keys start at 1, which makes 9 the
        // lowest.
        EXPECT_GE(*x, 9u);
        // The way back also shows that no two stored codes share an X keycode, since one of them
        // would come back as the other.
        EXPECT_EQ(KeyCodes::storedKeyCode(*x), stored);
    }
    // Unmapped codes are skipped above, so only this count notices a mapping that got lost. It has
    // to change whenever a key is added or removed.
    EXPECT_EQ(mapped, 108);
    // Spot checks against the evdev numbering: A, space, Help at Insert, F20.
    EXPECT_EQ(KeyCodes::xKeycode(0), 38u);
    EXPECT_EQ(KeyCodes::xKeycode(49), 65u);
    EXPECT_EQ(KeyCodes::xKeycode(114), 118u);
    EXPECT_EQ(KeyCodes::xKeycode(90), 198u);
    EXPECT_EQ(KeyCodes::xKeycode(255), std::nullopt);
    EXPECT_EQ(KeyCodes::storedKeyCode(0), std::nullopt);
}

TEST(KeyboardLayoutsTest, CompiledKeymapsTypeTheirLetters)
{
    struct Case {
        const char* layout;
        std::uint32_t activeGroup;
        std::uint32_t key;
        std::uint32_t modifiers;
        QString current;
        QString asciiCapable;
    };
    // The Russian rows expect the Cyrillic с as current and the Latin c as ASCII-capable. The two
    // look alike but are different characters.
    const std::vector<Case> cases{
        {"us", 0, keyA, 0, "a", "a"},
        {"us", 0, keyA, KeyCodes::shift, "A", "A"},
        {"us", 0, keyA, KeyCodes::alphaLock, "A", "A"},
        // Ctrl must not make a control character.
        {"us", 0, keyC, KeyCodes::command, "c", "c"},
        {"fr", 0, keyA, 0, "q", "q"},    // AZERTY is ASCII-capable itself
        {"fr", 0, 33, 0, "^", "^"},      // a dead key shows its accent
        {"ru", 0, keyC, 0, "с", "c"},    // no Latin group: the "us" fallback
        {"ru,us", 0, keyC, 0, "с", "c"}, // the Latin group of the keymap
        {"us,ru", 1, keyC, 0, "с", "c"}, // the active group is current
        {"us,fr", 1, keyA, 0, "q", "a"}, // the first Latin group, not the active one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " key " + std::to_string(c.key) + " mask " + std::to_string(c.modifiers));
        const std::unique_ptr<KeyboardLayouts> layouts = compiled(c.layout, c.activeGroup);
        ASSERT_TRUE(layouts);
        EXPECT_EQ(layouts->character(Layout::current, c.key, c.modifiers), c.current);
        EXPECT_EQ(layouts->character(Layout::asciiCapable, c.key, c.modifiers), c.asciiCapable);
    }
}

TEST(KeyboardLayoutsTest, KeysWithoutACharacterGiveNone)
{
    const std::unique_ptr<KeyboardLayouts> layouts = compiled("us");
    ASSERT_TRUE(layouts);
    // Code 255 has no X keycode at all, whereas 122 is an existing key that types no text; both
    // give an empty optional.
    EXPECT_EQ(layouts->character(Layout::current, 255, 0), std::nullopt); // no such key
    EXPECT_EQ(layouts->character(Layout::current, 122, 0), std::nullopt); // F1
}

TEST(KeyboardLayoutsTest, WithoutADisplayOnlyTheUsFallbackExists)
{
    const std::unique_ptr<XkbKeyboardLayouts> layouts = XkbKeyboardLayouts::fallback();
    // Without a display nothing tells which layout is in use, so the fallback answers for the
    // ASCII-capable layout only.
    EXPECT_EQ(layouts->character(Layout::current, keyA, 0), std::nullopt);
    EXPECT_EQ(layouts->character(Layout::asciiCapable, keyA, 0), QStringLiteral("a"));
    // The tests run on no display: the system's layouts are that fallback.
    EXPECT_EQ(KeyboardLayouts::system()->character(Layout::asciiCapable, keyC, 0), QStringLiteral("c"));
}

TEST(KeyboardLayoutsTest, NamesThatCompileToNothingGiveNoLayouts) { EXPECT_EQ(compiled("no-such-layout"), nullptr); }

using test::PrivateXServer;

TEST(KeyboardLayoutsTest, TheServersKeymapIsReadAndReadAgainAfterAChange)
{
    PrivateXServer server;
    if (server.display().isEmpty())
        GTEST_SKIP() << "Xvfb did not start";
    ASSERT_TRUE(server.setLayout("us"));
    const std::unique_ptr<XkbKeyboardLayouts> layouts = XkbKeyboardLayouts::connect(server.display());
    ASSERT_TRUE(layouts);
    EXPECT_EQ(layouts->character(Layout::current, keyA, 0), QStringLiteral("a"));

    ASSERT_TRUE(server.setLayout("ru,us"));
    // The server has switched already, but the object still answers from the keymap it read on
    // connecting.
    EXPECT_EQ(layouts->character(Layout::current, keyC, 0), QStringLiteral("c")) << "read before it was told";
    layouts->refresh();
    EXPECT_EQ(layouts->character(Layout::current, keyC, 0), QStringLiteral("с"));
    EXPECT_EQ(layouts->character(Layout::asciiCapable, keyC, 0), QStringLiteral("c"));

    // A second change over the same connection shows that refresh() works more than once.
    ASSERT_TRUE(server.setLayout("fr"));
    layouts->refresh();
    EXPECT_EQ(layouts->character(Layout::current, keyA, 0), QStringLiteral("q"));
}

TEST(KeyboardLayoutsTest, NoServerNoLayouts) { EXPECT_EQ(XkbKeyboardLayouts::connect(":4242"), nullptr); }

} // namespace
} // namespace pelk::keyboardLayoutsTest
