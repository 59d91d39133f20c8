/*
 * Runs the managers, the registry and the system's own backend against a real X server, with
 * xdotool pressing the keys. The fixture's marker manager shares one registry with the managers
 * under test, and each press turns the event loop until the marker has fired, so a count can be
 * checked right afterwards. XClient plays another program: its grabs take a chord first, or show
 * whether the server still holds one for us.
 */
#include "app/Services/HotKeyManager.h"

#include "app/Platform/HotKeyBackend.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/QtMainQueue.h"
#include "app/Services/HotKeyRegistry.h"
#include "tests/doubles/app/XClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelk::hotKeyManagerX11Test {
namespace {

constexpr Shortcut altSpace{KeyCodes::space, KeyCodes::option};
// With xAlt below, the same chord as altSpace in the server's own terms, a keycode and a modifier
// mask, for XClient to grab.
constexpr std::uint8_t xSpace = 65;
constexpr std::uint16_t xAlt = 0x8;

// The real backend on the test's X server, with xdotool pressing keys as a
// user would. Every press is followed by a marker chord of its own, which
// the server delivers after everything pressed before it: once the marker
// has fired, whatever else was going to fire has.
class HotKeysOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no X server";
        // Without the marker every press would wait out its full deadline, so a failure here ends
        // the test before its body.
        ASSERT_EQ(m_marker.apply(111, KeyCodes::command | KeyCodes::shift), std::nullopt); // Ctrl+Shift+F12
    }

    // Runs xdotool with `arguments`, then presses the marker and waits for it.
    void press(const QStringList& arguments)
    {
        const int before = m_markers;
        // This blocks until xdotool exits; queued actions run only once the loop below turns.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+F12")}), 0);
        const QDeadlineTimer deadline(20000);
        while (m_markers == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Exactly one more: this also fails if the marker fired twice for a single press.
        ASSERT_EQ(m_markers, before + 1) << "the marker never fired";
    }
    void key(const char* keys) { press({QStringLiteral("key"), QLatin1String(keys)}); }

    // The order matters: the queue needs the context, the registry needs the backend and the
    // queue, and the marker needs the registry and its counter. Destruction runs the other way, so
    // the marker gives its chord back while the registry still exists.
    QObject m_context;
    QtMainQueue m_queue{&m_context};
    std::unique_ptr<HotKeyBackend> m_backend = HotKeyBackend::system();
    HotKeyRegistry m_registry{*m_backend, m_queue};
    int m_markers = 0;
    HotKeyManager m_marker{m_registry, [this](const QString&) { ++m_markers; }};
};

TEST_F(HotKeysOnX, AltSpaceFiresOncePerPressWhateverTheLocks)
{
    int fired = 0;
    HotKeyManager manager(m_registry, [&](const QString&) { ++fired; });
    ASSERT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    struct Case {
        const char* name;
        // Keys pressed once to switch a lock on and once more to switch it off. X counts an active
        // lock as part of the modifier state, so a grab for plain Alt+Space does not match while
        // Caps Lock is on.
        std::vector<const char*> locks;
    };
    const std::vector<Case> cases{
        {"no lock", {}},
        {"Caps Lock", {"Caps_Lock"}},
        {"Num Lock", {"Num_Lock"}},
        {"both", {"Caps_Lock", "Num_Lock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* lock : c.locks)
            key(lock);
        // Reset after the lock keys, so that only the chord itself is counted.
        fired = 0;
        key("alt+space");
        EXPECT_EQ(fired, 1);
        for (const char* lock : c.locks)
            key(lock); // off again
    }
}

TEST_F(HotKeysOnX, AHeldChordFiresOnce)
{
    int fired = 0;
    HotKeyManager manager(m_registry, [&](const QString&) { ++fired; });
    ASSERT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    // Long enough for the server's auto-repeat to start (660 ms by default).
    press({QStringLiteral("keydown"), QStringLiteral("alt+space"), QStringLiteral("sleep"), QStringLiteral("1.5"),
           QStringLiteral("keyup"), QStringLiteral("alt+space")});
    // The hold of 1.5 seconds runs 840 ms past that delay, so repeats had time to arrive and must
    // not have counted as presses.
    EXPECT_EQ(fired, 1);
    key("alt+space");
    EXPECT_EQ(fired, 2) << "the release after the hold was missed";
}

TEST_F(HotKeysOnX, AChordAnotherClientHoldsIsTakenAndNothingStays)
{
    test::XClient other;
    ASSERT_TRUE(other.grab(xSpace, xAlt));
    int fired = 0;
    HotKeyManager manager(m_registry, [&](const QString&) { ++fired; });
    ASSERT_EQ(manager.apply(KeyCodes::space, KeyCodes::command), std::nullopt); // held before the failed apply
    EXPECT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), HotKeyProblem::taken);
    EXPECT_FALSE(manager.isRegistered());

    // Once the other client lets go, only grabs of ours could still stand in the way of the third.
    other.ungrab(xSpace, xAlt);
    test::XClient third;
    // Tried in every lock state because a failed apply could leave some of its grabs behind, which
    // a single state might not show.
    EXPECT_TRUE(third.canGrabInEveryLockState(xSpace, xAlt));
    EXPECT_TRUE(third.canGrabInEveryLockState(xSpace, 0x4)) << "the previous chord stayed grabbed";
    key("alt+space");
    key("ctrl+space");
    EXPECT_EQ(fired, 0);
}

TEST_F(HotKeysOnX, TwoManagersFireOnlyTheirOwnActions)
{
    std::vector<std::string> fired;
    HotKeyManager panel(m_registry, [&](const QString&) { fired.push_back("panel"); });
    HotKeyManager scratchpad(m_registry, [&](const QString&) { fired.push_back("scratchpad"); });
    ASSERT_EQ(panel.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    ASSERT_EQ(scratchpad.apply(40, KeyCodes::command | KeyCodes::option), std::nullopt); // Ctrl+Alt+K
    key("ctrl+alt+k");
    key("alt+space");
    key("super+space"); // Super+Space: neither
    // The exact list also proves that Super+Space fired nothing, although it uses the panel's key.
    EXPECT_EQ(fired, (std::vector<std::string>{"scratchpad", "panel"}));
}

TEST_F(HotKeysOnX, AReleasedChordIsFreeForOthers)
{
    int fired = 0;
    HotKeyManager manager(m_registry, [&](const QString&) { ++fired; });
    ASSERT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    test::XClient other;
    // The refusal proves that the server holds the chord for us, which gives the check after
    // unregister its meaning.
    EXPECT_FALSE(other.grab(xSpace, xAlt));
    manager.unregister();
    EXPECT_TRUE(other.canGrabInEveryLockState(xSpace, xAlt));
    key("alt+space");
    EXPECT_EQ(fired, 0);
}

} // namespace
} // namespace pelk::hotKeyManagerX11Test
