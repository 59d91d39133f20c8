/*
 * Drives the global-shortcuts backend against a portal double on the session bus. The fixture
 * starts the double, points the backend at its bus name and lets the binding and press handlers
 * fill `answers` and `presses`. A registration is first only pending, so a test has to run the Qt
 * event loop before it can look for the outcome. The double's own lines show which calls reached
 * it, and commands sent to it play the desktop's part. The last two tests need neither bus nor
 * double: they check how chords are written as triggers and how the session picks a backend.
 */
#include "app/Platform/Linux/PortalHotKeyBackend.h"

#include "app/Platform/HotKeyBackendChoice.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/SessionPlatform.h"

#include "tests/doubles/app/FakePortalProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace portalHotKeyBackendTest {

using namespace pelk;

namespace {

using Status = HotKeyBackend::Status;
using Binding = HotKeyBackend::Binding;

constexpr Shortcut altSpace{KeyCodes::space, KeyCodes::option};
constexpr Shortcut altShiftSpace{KeyCodes::space, KeyCodes::option | KeyCodes::shift};

// Runs the event loop until `done`, or gives up after ten seconds (a hung
// portal fails the test rather than holding it).
bool spinUntil(const std::function<bool()>& done)
{
    // Each pass returns once no events are pending, so this polls `done` rather than sleeping, and
    // the deadline is looked at only between passes.
    const QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The loop ends for either reason; asking once more tells a condition met in the last pass
    // from a real timeout.
    return done();
}

class PortalHotKeyBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test reaches the still null
        // `portal` and `backend`.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
    }

    // A failed ASSERT in here only leaves this function, with `backend` not replaced. Callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on to use a null
    // pointer.
    void start(const QStringList& flags = {})
    {
        // The value after --global-shortcuts is the interface version the double reports, 1 here;
        // the test's own flags follow it.
        portal = std::make_unique<test::FakePortalProcess>(
            QStringList{QStringLiteral("--global-shortcuts"), QStringLiteral("1")} + flags);
        ASSERT_TRUE(portal->ready()) << "the portal double did not start";
        backend = std::make_unique<PortalHotKeyBackend>(QDBusConnection::sessionBus(), portal->name());
        // A later answer for the same identifier overwrites the earlier one, so `answers` holds
        // the latest state: a new trigger or a failure replaces the first ok.
        backend->setBindingHandler([this](std::uint32_t id, const Binding& binding) { answers[id] = binding; });
        backend->setPressHandler([this](const HotKeyBackend::Press& press) { presses.push_back(press); });
    }

    // Returns only the immediate answer; the desktop's decision arrives later through the binding
    // handler.
    Binding bind(std::uint32_t identifier, const QString& name, Shortcut chord)
    {
        return backend->registerHotKey({identifier, name, QStringLiteral("what it does"), chord, true});
    }

    // The double's lines that start with `word`.
    QStringList said(const QString& word)
    {
        // The space after the word matters: without it, asking for `session` would also count the
        // `session-bind` lines.
        QStringList found;
        for (const QString& line : portal->lines()) {
            if (line.startsWith(word + QLatin1Char(' ')))
                found.append(line);
        }
        return found;
    }

    // Waits for this very status, so an earlier, different answer does not end the wait. The
    // lookup comes first because operator[] would insert an empty binding for an unknown
    // identifier.
    bool answered(std::uint32_t identifier, Status status)
    {
        return spinUntil([&] { return answers.contains(identifier) && answers[identifier].status == status; });
    }

    // Declared before `backend` and so destroyed after it: the double is still there while the
    // backend shuts down.
    std::unique_ptr<test::FakePortalProcess> portal;
    std::unique_ptr<PortalHotKeyBackend> backend;
    std::map<std::uint32_t, Binding> answers;
    std::vector<HotKeyBackend::Press> presses;
};

TEST_F(PortalHotKeyBackendTest, ReadsTheInterfaceVersionOrItsAbsence)
{
    // Both doubles run at once, told apart by their bus names. A portal without the interface and
    // a name nobody owns give the same nullopt, so a caller cannot tell the two apart.
    const test::FakePortalProcess without({});
    const test::FakePortalProcess version2({QStringLiteral("--global-shortcuts"), QStringLiteral("2")});
    ASSERT_TRUE(without.ready() && version2.ready());
    EXPECT_EQ(PortalHotKeyBackend::portalVersion(QDBusConnection::sessionBus(), without.name()), std::nullopt);
    EXPECT_EQ(PortalHotKeyBackend::portalVersion(QDBusConnection::sessionBus(), version2.name()), 2u);
    EXPECT_EQ(PortalHotKeyBackend::portalVersion(QDBusConnection::sessionBus(), QStringLiteral("org.pelk.test.Nobody")),
              std::nullopt);
}

TEST_F(PortalHotKeyBackendTest, ChordsAskedInOneTurnAreBoundInOneSessionWithTheirTriggers)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // No event is processed between the two registrations, which is what lets both chords travel
    // in a single bind call.
    EXPECT_EQ(bind(1, QStringLiteral("panel"), altSpace), (Binding{Status::pending, std::nullopt}));
    EXPECT_EQ(bind(2, QStringLiteral("scratchpad"), altShiftSpace), (Binding{Status::pending, std::nullopt}));
    ASSERT_TRUE(answered(1, Status::ok) && answered(2, Status::ok));
    EXPECT_EQ(answers[1].trigger, QStringLiteral("ALT+space"));
    EXPECT_EQ(answers[2].trigger, QStringLiteral("ALT+SHIFT+space"));
    EXPECT_EQ(said(QStringLiteral("session")).size(), 1);
    // Has to be fatal, since the next check indexes the first line. That check compares only the
    // end of the line, where the shortcuts stand in the order they were registered.
    ASSERT_EQ(said(QStringLiteral("bind")).size(), 1);
    EXPECT_TRUE(
        said(QStringLiteral("bind"))[0].endsWith(QStringLiteral(" panel=ALT+space,scratchpad=ALT+SHIFT+space")));
}

TEST_F(PortalHotKeyBackendTest, WhatTheDesktopLeavesOutOrTheUserCancelsIsRefused)
{
    struct Case {
        const char* name;
        QStringList flags;
        Status panel;
        Status scratchpad;
    };
    const Case cases[] = {
        {"one left out", {QStringLiteral("--refuse"), QStringLiteral("scratchpad")}, Status::ok, Status::refused},
        {"the dialog cancelled", {QStringLiteral("--cancel")}, Status::refused, Status::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The identifiers are used again in each round. Without this, the refusal of 2 left from
        // the first case would at once satisfy the wait of the second.
        answers.clear();
        ASSERT_NO_FATAL_FAILURE(start(c.flags));
        bind(1, QStringLiteral("panel"), altSpace);
        bind(2, QStringLiteral("scratchpad"), altShiftSpace);
        EXPECT_TRUE(answered(1, c.panel));
        EXPECT_TRUE(answered(2, c.scratchpad));
        EXPECT_FALSE(answers[2].trigger);
        // The backend goes first: `start` replaces `portal` before `backend`, so the old backend
        // would otherwise outlive the double it talks to.
        backend.reset();
        portal.reset();
    }
}

TEST_F(PortalHotKeyBackendTest, ADesktopThatBindsAsTheSessionIsMadeIsAskedAgainOnlyForWhatItLeftOut)
{
    // `bindCalls` counts separate bind calls after the session was made: 0 when the session
    // already bound both, 1 when `scratchpad` was left out and had to be asked for.
    struct Case {
        const char* name;
        QStringList flags;
        Status scratchpad;
        qsizetype bindCalls;
    };
    const Case cases[] = {
        {"both bound", {}, Status::ok, 0},
        {"one left out", {QStringLiteral("--refuse"), QStringLiteral("scratchpad")}, Status::refused, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        ASSERT_NO_FATAL_FAILURE(start(QStringList{QStringLiteral("--bind-at-session")} + c.flags));
        bind(1, QStringLiteral("panel"), altSpace);
        bind(2, QStringLiteral("scratchpad"), altShiftSpace);
        ASSERT_TRUE(answered(1, Status::ok));
        EXPECT_EQ(answers[1].trigger, QStringLiteral("ALT+space"));
        EXPECT_TRUE(answered(2, c.scratchpad));
        ASSERT_EQ(said(QStringLiteral("session-bind")).size(), 1);
        EXPECT_EQ(said(QStringLiteral("bind")).size(), c.bindCalls);
        // A press of the session's shortcut reaches the handler with no
        // binding call in between.
        presses.clear();
        portal->command(QStringLiteral("activate panel"));
        EXPECT_TRUE(spinUntil([&] { return !presses.empty(); }));
        backend.reset();
        portal.reset();
    }
}

TEST_F(PortalHotKeyBackendTest, TheDesktopsNewTriggerAndPressesWithTheirTokensReachTheHandlers)
{
    ASSERT_NO_FATAL_FAILURE(start());
    bind(1, QStringLiteral("panel"), altSpace);
    bind(2, QStringLiteral("scratchpad"), altShiftSpace);
    ASSERT_TRUE(answered(1, Status::ok) && answered(2, Status::ok));

    portal->command(QStringLiteral("retrigger panel Ctrl+Alt+P"));
    // Waits on the trigger because the status is already ok. The desktop's text is kept as it
    // came, `Ctrl+Alt+P`, and not rewritten into the `CTRL+ALT+P` style of the requests.
    ASSERT_TRUE(spinUntil([&] { return answers[1].trigger == QStringLiteral("Ctrl+Alt+P"); }));
    EXPECT_EQ(answers[2].trigger, QStringLiteral("ALT+SHIFT+space")) << "the other shortcut is unchanged";

    // Sent in the opposite order to the registrations, so identifiers 2 and then 1 show that
    // presses keep the order of arrival. Only the first carries a token; the other must yield an
    // empty one, not the token before it.
    portal->command(QStringLiteral("activate scratchpad token-7"));
    portal->command(QStringLiteral("activate panel"));
    ASSERT_TRUE(spinUntil([&] { return presses.size() == 2; }));
    EXPECT_EQ(presses[0].identifier, 2u);
    EXPECT_EQ(presses[0].activationToken, QStringLiteral("token-7"));
    EXPECT_EQ(presses[1].identifier, 1u);
    EXPECT_TRUE(presses[1].activationToken.isEmpty());
    // Each press came with its release (Deactivated): one press each.
    QCoreApplication::processEvents();
    EXPECT_EQ(presses.size(), 2u);
}

TEST_F(PortalHotKeyBackendTest, AChordGivenBackRebindsTheRestInANewSessionAndItsPressesStop)
{
    ASSERT_NO_FATAL_FAILURE(start());
    bind(1, QStringLiteral("panel"), altSpace);
    bind(2, QStringLiteral("scratchpad"), altShiftSpace);
    ASSERT_TRUE(answered(1, Status::ok) && answered(2, Status::ok));

    backend->unregisterHotKey(2);
    // The double's lines cover its whole run, so the rebind is the second `bind` line, at index 1.
    ASSERT_TRUE(spinUntil([&] { return said(QStringLiteral("bind")).size() == 2; }));
    EXPECT_EQ(said(QStringLiteral("closed")).size(), 1) << "the first session is closed";
    EXPECT_TRUE(said(QStringLiteral("bind"))[1].endsWith(QStringLiteral(" panel=ALT+space")));

    // The press that must not arrive is sent first. Once the panel's press is here, an earlier one
    // for the scratchpad would have had its turn too.
    portal->command(QStringLiteral("activate scratchpad"));
    portal->command(QStringLiteral("activate panel"));
    ASSERT_TRUE(spinUntil([&] { return !presses.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].identifier, 1u);
}

TEST_F(PortalHotKeyBackendTest, ASessionTheDesktopClosesFailsItsShortcuts)
{
    ASSERT_NO_FATAL_FAILURE(start());
    bind(1, QStringLiteral("panel"), altSpace);
    ASSERT_TRUE(answered(1, Status::ok));
    portal->command(QStringLiteral("close"));
    // The loss is reported through the same binding handler, which turns an ok answer into a
    // failed one.
    EXPECT_TRUE(answered(1, Status::failed));
    portal->command(QStringLiteral("activate panel"));
    // Nothing is expected, so there is no condition to wait for; this gives a stray press up to
    // 200 ms to show itself.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(presses.empty());
}

TEST(PortalHotKeyTriggerTest, ChordsAreWrittenAsTheXdgShortcutsFormatWritesTriggers)
{
    struct Case {
        Shortcut chord;
        std::optional<QString> trigger;
    };
    // The modifiers change names on the way: command becomes CTRL, control becomes LOGO and option
    // becomes ALT. They are written in a fixed order, CTRL before ALT and SHIFT, with the key
    // last. A key code without a name gives no trigger at all rather than a partial one.
    const Case cases[] = {
        {altSpace, QStringLiteral("ALT+space")},
        {{0, KeyCodes::command | KeyCodes::shift}, QStringLiteral("CTRL+SHIFT+a")}, // the A key
        {{96, KeyCodes::control}, QStringLiteral("LOGO+F5")},
        {{KeyCodes::returnKey, KeyCodes::command | KeyCodes::option}, QStringLiteral("CTRL+ALT+Return")},
        {{52, KeyCodes::option}, std::nullopt}, // no key has code 52
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord.keyCode);
        EXPECT_EQ(PortalHotKeyBackend::preferredTrigger(c.chord), c.trigger);
    }
}

TEST(HotKeyBackendChoiceTest, TheSessionAndThePortalDecideOnce)
{
    using Backend = HotKeyBackendChoice::Backend;
    struct Case {
        SessionEnvironment session;
        std::optional<std::uint32_t> portal;
        bool x11;
        Backend backend;
    };
    // Rows with a Wayland display never grab, even when X11 is reachable: a portal version of 1 or
    // more selects the portal, while 0 or no version leaves none. Without a Wayland display, X11
    // means grabbing, even in the second row, where a portal of version 1 exists.
    const Case cases[] = {
        {{"x11", "", ":0", {}}, std::nullopt, true, Backend::grab},
        {{"x11", "", ":0", {}}, 1, true, Backend::grab},
        {{"", "", ":0", {}}, std::nullopt, true, Backend::grab},
        {{"tty", "", ":0", {}}, std::nullopt, true, Backend::grab},     // startx from a console
        {{"wayland", "wayland-0", ":0", {}}, 1, true, Backend::portal}, // on XWayland
        {{"wayland", "wayland-0", "", {}}, 2, false, Backend::portal},
        {{"wayland", "wayland-0", ":0", {}}, std::nullopt, true, Backend::none}, // grabs would see only X clients
        {{"wayland", "wayland-0", ":0", {}}, 0, true, Backend::none},
        {{"tty", "wayland-1", ":0", {}}, std::nullopt, true, Backend::none}, // Sway from a console
        {{"", "wayland-1", ":0", {}}, std::nullopt, true, Backend::none},    // a compositor that sets no type
        {{"", "", "", {}}, std::nullopt, false, Backend::none},
        {{"tty", "wayland-1", "", {}}, 1, false, Backend::portal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session.sessionType + " " + c.session.waylandDisplay + " "
                     + (c.portal ? std::to_string(*c.portal) : "-"));
        const HotKeyBackendChoice choice = HotKeyBackendChoice::decide(c.session, c.portal, c.x11);
        EXPECT_EQ(choice.backend, c.backend);
        // A reason is given for every outcome, the plain grab included.
        EXPECT_FALSE(choice.reason.empty());
        // The portal is asked only where its answer can change the choice.
        EXPECT_EQ(HotKeyBackendChoice::asksPortal(c.session, c.x11), c.backend != Backend::grab);
        EXPECT_EQ(choice.worthLogging(), c.backend != Backend::grab);
    }
}

} // namespace

} // namespace portalHotKeyBackendTest
