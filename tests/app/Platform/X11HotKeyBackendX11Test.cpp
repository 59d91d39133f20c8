/*
 * Checks the global hot keys against a real X server in two parts. The first walks the table from
 * stored key codes to X keycodes and compares each with the key name and symbols the server
 * reports. The others register chords through the backend and let separate X clients try the same
 * grabs, since the server refuses a grab another client holds. Those attempts show which lock
 * states are taken, and that unregistering or a failed registration leaves none behind.
 */
#include "app/Platform/Linux/X11HotKeyBackend.h"

#include "app/Platform/KeyCodes.h"
#include "tests/doubles/app/XClient.h"

#include <QGuiApplication>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::x11HotKeyBackendX11Test {
namespace {

using Status = HotKeyBackend::Status;

// The X keycode and modifier bit as the server numbers them. The test clients grab with these
// directly, so the checks do not rest on the mapping the backend uses.
constexpr std::uint8_t xSpace = 65;
constexpr std::uint16_t xAlt = 0x8; // Mod1

bool onX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

TEST(X11HotKeyBackendTest, EachKeyCodeLandsOnItsKeyOfTheUSLayout)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    struct Key {
        // The code passed to KeyCodes::xKeycode, which is a different numbering from X's keycodes.
        std::uint32_t stored;
        const char* name;     // the key's position in XKB's naming
        std::uint32_t keysym; // its symbol on the first level, none where "us" gives it none of its own
    };
    // One row for each code that has an X keycode. The codes do not follow the order of the keys:
    // 4 is AC06 (h) while 5 is AC05 (g), so a row cannot be worked out from its neighbours. Codes
    // without a key, such as 52, have no row.
    const std::vector<Key> keys{
        {0, "AC01", XKB_KEY_a},
        {1, "AC02", XKB_KEY_s},
        {2, "AC03", XKB_KEY_d},
        {3, "AC04", XKB_KEY_f},
        {4, "AC06", XKB_KEY_h},
        {5, "AC05", XKB_KEY_g},
        {6, "AB01", XKB_KEY_z},
        {7, "AB02", XKB_KEY_x},
        {8, "AB03", XKB_KEY_c},
        {9, "AB04", XKB_KEY_v},
        {10, "LSGT", XKB_KEY_less},
        {11, "AB05", XKB_KEY_b},
        {12, "AD01", XKB_KEY_q},
        {13, "AD02", XKB_KEY_w},
        {14, "AD03", XKB_KEY_e},
        {15, "AD04", XKB_KEY_r},
        {16, "AD06", XKB_KEY_y},
        {17, "AD05", XKB_KEY_t},
        {18, "AE01", XKB_KEY_1},
        {19, "AE02", XKB_KEY_2},
        {20, "AE03", XKB_KEY_3},
        {21, "AE04", XKB_KEY_4},
        {22, "AE06", XKB_KEY_6},
        {23, "AE05", XKB_KEY_5},
        {24, "AE12", XKB_KEY_equal},
        {25, "AE09", XKB_KEY_9},
        {26, "AE07", XKB_KEY_7},
        {27, "AE11", XKB_KEY_minus},
        {28, "AE08", XKB_KEY_8},
        {29, "AE10", XKB_KEY_0},
        {30, "AD12", XKB_KEY_bracketright},
        {31, "AD09", XKB_KEY_o},
        {32, "AD07", XKB_KEY_u},
        {33, "AD11", XKB_KEY_bracketleft},
        {34, "AD08", XKB_KEY_i},
        {35, "AD10", XKB_KEY_p},
        {36, "RTRN", XKB_KEY_Return},
        {37, "AC09", XKB_KEY_l},
        {38, "AC07", XKB_KEY_j},
        {39, "AC11", XKB_KEY_apostrophe},
        {40, "AC08", XKB_KEY_k},
        {41, "AC10", XKB_KEY_semicolon},
        {42, "BKSL", XKB_KEY_backslash},
        {43, "AB08", XKB_KEY_comma},
        {44, "AB10", XKB_KEY_slash},
        {45, "AB06", XKB_KEY_n},
        {46, "AB07", XKB_KEY_m},
        {47, "AB09", XKB_KEY_period},
        {48, "TAB", XKB_KEY_Tab},
        {49, "SPCE", XKB_KEY_space},
        {50, "TLDE", XKB_KEY_grave},
        {51, "BKSP", XKB_KEY_BackSpace},
        {53, "ESC", XKB_KEY_Escape},
        {65, "KPDL", XKB_KEY_KP_Decimal},
        {67, "KPMU", XKB_KEY_KP_Multiply},
        {69, "KPAD", XKB_KEY_KP_Add},
        {71, "NMLK", XKB_KEY_Num_Lock},
        {72, "VOL+", XKB_KEY_XF86AudioRaiseVolume},
        {73, "VOL-", XKB_KEY_XF86AudioLowerVolume},
        {74, "MUTE", XKB_KEY_XF86AudioMute},
        {75, "KPDV", XKB_KEY_KP_Divide},
        {76, "KPEN", XKB_KEY_KP_Enter},
        {78, "KPSU", XKB_KEY_KP_Subtract},
        {81, "KPEQ", XKB_KEY_KP_Equal},
        {82, "KP0", XKB_KEY_KP_0},
        {83, "KP1", XKB_KEY_KP_1},
        {84, "KP2", XKB_KEY_KP_2},
        {85, "KP3", XKB_KEY_KP_3},
        {86, "KP4", XKB_KEY_KP_4},
        {87, "KP5", XKB_KEY_KP_5},
        {88, "KP6", XKB_KEY_KP_6},
        {89, "KP7", XKB_KEY_KP_7},
        {91, "KP8", XKB_KEY_KP_8},
        {92, "KP9", XKB_KEY_KP_9},
        {93, "AE13", 0},
        {94, "AB11", 0},
        {95, "JPCM", 0},
        {96, "FK05", XKB_KEY_F5},
        {97, "FK06", XKB_KEY_F6},
        {98, "FK07", XKB_KEY_F7},
        {99, "FK03", XKB_KEY_F3},
        {100, "FK08", XKB_KEY_F8},
        {101, "FK09", XKB_KEY_F9},
        {103, "FK11", XKB_KEY_F11},
        {109, "FK10", XKB_KEY_F10},
        {111, "FK12", XKB_KEY_F12},
        {118, "FK04", XKB_KEY_F4},
        {120, "FK02", XKB_KEY_F2},
        {122, "FK01", XKB_KEY_F1},
        // F13 to F20: xkeyboard-config gives these vendor symbols on "us".
        {105, "FK13", 0},
        {107, "FK14", 0},
        {113, "FK15", 0},
        {106, "FK16", 0},
        {64, "FK17", 0},
        {79, "FK18", 0},
        {80, "FK19", 0},
        {90, "FK20", 0},
        {110, "COMP", XKB_KEY_Menu},
        {114, "INS", XKB_KEY_Insert},
        {115, "HOME", XKB_KEY_Home},
        {116, "PGUP", XKB_KEY_Prior},
        {117, "DELE", XKB_KEY_Delete},
        {119, "END", XKB_KEY_End},
        {121, "PGDN", XKB_KEY_Next},
        {123, "LEFT", XKB_KEY_Left},
        {124, "RGHT", XKB_KEY_Right},
        {125, "DOWN", XKB_KEY_Down},
        {126, "UP", XKB_KEY_Up},
    };
    test::XClient client;
    ASSERT_TRUE(client.connected());
    // A probe with X keycode 38, not stored code 38. An empty name stops the test here with one
    // clear message, where otherwise the rows would fail one after another.
    ASSERT_FALSE(client.keyName(38).isEmpty()) << "the server's keymap could not be read";
    std::size_t mapped = 0;
    // Counts the codes from 0 to 255 that map to a key. A mapping added to KeyCodes without a row
    // above makes the two numbers differ, so both have to change together.
    for (std::uint32_t stored = 0; stored < 256; ++stored)
        mapped += KeyCodes::xKeycode(stored) ? 1 : 0;
    EXPECT_EQ(keys.size(), mapped) << "every code of the table is checked";
    for (const Key& key : keys) {
        SCOPED_TRACE("stored " + std::to_string(key.stored) + " " + key.name);
        const std::optional<std::uint32_t> x = KeyCodes::xKeycode(key.stored);
        ASSERT_TRUE(x);
        EXPECT_EQ(client.keyName(std::uint8_t(*x)), QLatin1String(key.name));
        // Rows with keysym 0 are checked by key name alone.
        if (key.keysym != 0) {
            const std::vector<std::uint32_t> syms = client.keysyms(std::uint8_t(*x));
            // The symbol may stand anywhere in the key's list. A keypad digit is thus found even
            // where the key's first symbol is a navigation one.
            EXPECT_NE(std::find(syms.begin(), syms.end(), key.keysym), syms.end());
        }
    }
}

TEST(X11HotKeyBackendTest, AGrabHoldsTheChordInEveryLockStateUntilGivenBack)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    const auto backend = std::unique_ptr<HotKeyBackend>(HotKeyBackend::system());
    test::XClient other;
    ASSERT_TRUE(other.connected());

    ASSERT_EQ(backend->registerHotKey({1, {}, {}, {KeyCodes::space, KeyCodes::option}, true}).status, Status::ok);
    // X matches a grab's modifiers exactly, and lock keys count as modifiers: 0x2 is Caps Lock,
    // 0x10 Num Lock and 0x12 both. With Caps Lock on, the chord arrives as 0x8 | 0x2 = 0xA, so a
    // grab on 0x8 alone would miss it. Each of the four has to be held, which shows in the other
    // client being refused.
    for (std::uint16_t lock : {0, 0x2, 0x10, 0x12}) {
        SCOPED_TRACE(lock);
        EXPECT_FALSE(other.grab(xSpace, xAlt | lock));
    }
    // Ours already: a second registration may not take it over.
    EXPECT_EQ(backend->registerHotKey({2, {}, {}, {KeyCodes::space, KeyCodes::option}, false}).status, Status::exists);
    // The refused second registration must not have released the grabs of the first.
    EXPECT_FALSE(other.grab(xSpace, xAlt));

    // Unregistering goes by the id given at registration. Afterwards another client has to get the
    // chord in all the lock states, not just the plain one.
    backend->unregisterHotKey(1);
    EXPECT_TRUE(other.canGrabInEveryLockState(xSpace, xAlt));
}

TEST(X11HotKeyBackendTest, AChordHeldElsewhereInOneLockStateIsRefusedWhole)
{
    if (!onX())
        GTEST_SKIP() << "no X server";
    const auto backend = std::unique_ptr<HotKeyBackend>(HotKeyBackend::system());
    test::XClient other;
    test::XClient third;
    // Held with Num Lock on only: the grabs that succeeded are undone.
    ASSERT_TRUE(other.grab(xSpace, xAlt | 0x10));
    // One state out of four is taken, 0x8 | 0x10 = 0x18, and that is enough to refuse the chord,
    // whichever value the last field has.
    EXPECT_EQ(backend->registerHotKey({1, {}, {}, {KeyCodes::space, KeyCodes::option}, true}).status, Status::exists);
    EXPECT_EQ(backend->registerHotKey({2, {}, {}, {KeyCodes::space, KeyCodes::option}, false}).status, Status::exists);
    other.ungrab(xSpace, xAlt | 0x10);
    // Once other has let go, a grab left over from the two failed registrations would be the only
    // thing in the way.
    EXPECT_TRUE(third.canGrabInEveryLockState(xSpace, xAlt));
}

TEST(X11HotKeyBackendTest, KeysWithoutACodeAndNoDisplayFail)
{
    // A backend without a connection has to report failed and not crash. This needs no X server,
    // so it stands before the skip.
    const std::unique_ptr<X11HotKeyBackend> none = X11HotKeyBackend::onQtConnection(nullptr);
    EXPECT_EQ(none->registerHotKey({1, {}, {}, {KeyCodes::space, KeyCodes::option}, true}).status, Status::failed);
    if (!onX())
        GTEST_SKIP() << "no X server";
    const auto backend = std::unique_ptr<HotKeyBackend>(HotKeyBackend::system());
    EXPECT_EQ(backend->registerHotKey({1, {}, {}, {52, KeyCodes::option}, true}).status,
              Status::failed); // no key has code 52
    // 400 lies beyond the 0 to 255 that the table test walks, so the lookup has to cope with codes
    // of any size.
    EXPECT_EQ(backend->registerHotKey({2, {}, {}, {400, KeyCodes::option}, true}).status, Status::failed);
}

} // namespace
} // namespace pelk::x11HotKeyBackendX11Test
