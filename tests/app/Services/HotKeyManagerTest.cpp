/*
 * Checks how HotKeyManager takes, swaps and gives back chords through a HotKeyRegistry, with a
 * backend and a main queue driven by hand. Applying a chord asks the backend for it exclusively,
 * and once more as shared if it is already held. A press or a late answer enters through the
 * backend's handler, waits on the queue and reaches the manager only when the test drains it,
 * provided the registration still exists by then. Identifiers start at 1, rise with each attempt
 * and are shared by the managers of one registry, which lets the tests tell old registrations from
 * new ones.
 */
#include "app/Services/HotKeyManager.h"

#include "app/Platform/KeyCodes.h"
#include "app/Services/HotKeyRegistry.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ManualHotKeyBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelk::hotKeyManagerTest {
namespace {

using Status = HotKeyBackend::Status;

constexpr Shortcut altSpace{KeyCodes::space, KeyCodes::option};
// Differs from altSpace only in Shift, so matching on the key code alone would confuse the two.
constexpr Shortcut altShiftSpace{KeyCodes::space, KeyCodes::option | KeyCodes::shift};
constexpr Shortcut commandF5{96, KeyCodes::command};

// The registry uses the backend and the queue, so it is declared last and destroyed first. Tests
// declare their managers after this struct, so those go before the registry.
struct HotKeys {
    test::ManualHotKeyBackend backend;
    test::ManualMainQueue queue;
    HotKeyRegistry registry{backend, queue};
};

TEST(HotKeyManagerTest, APressRunsTheActionOnTheMainQueueAfterTheHandlerReturned)
{
    HotKeys keys;
    int fired = 0;
    HotKeyManager manager(keys.registry, [&](const QString&) { ++fired; });
    EXPECT_FALSE(keys.backend.hasHandler()) << "no handler before the first registration";

    EXPECT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    ASSERT_EQ(keys.backend.calls().size(), 1u);
    EXPECT_EQ(keys.backend.calls()[0].identifier, 1u);
    EXPECT_TRUE(keys.backend.calls()[0].exclusive);
    EXPECT_EQ(keys.registry.lastStatus(), Status::ok);
    EXPECT_TRUE(manager.isRegistered());

    ASSERT_TRUE(keys.backend.press(altSpace));
    EXPECT_EQ(fired, 0) << "the action ran inside the backend's handler";
    keys.queue.runUntilIdle();
    EXPECT_EQ(fired, 1);
    // A second press shows that the registration outlives the first one.
    ASSERT_TRUE(keys.backend.press(altSpace));
    keys.queue.runUntilIdle();
    EXPECT_EQ(fired, 2);
}

TEST(HotKeyManagerTest, OutcomesOfApplyingAChordHeldOrRefused)
{
    struct Case {
        const char* name;
        // Sets the backend up for the chord applied (Ctrl+F5).
        std::function<void(test::ManualHotKeyBackend&)> arrange;
        // Empty on plain success. `shared` is reported although the chord works, which is why
        // `works` is a separate field.
        std::optional<HotKeyProblem> problem;
        std::vector<bool> attempts; // exclusive flag of each registration asked for
        bool works;
    };
    // The chord altSpace already has identifier 1, so attempts here start at 2. For "held by
    // another program", 2 is asked for exclusively and 3 as shared, both are turned down, and the
    // result is `taken`. For "refused", the first attempt fails for a reason other than being
    // held, so there is no shared attempt.
    const std::vector<Case> cases{
        {"free", [](auto&) {}, std::nullopt, {true}, true},
        {"shared by another program",
         [](auto& b) { b.holdElsewhere(commandF5, true); },
         HotKeyProblem::shared,
         {true, false},
         true},
        {"held by another program",
         [](auto& b) { b.holdElsewhere(commandF5, false); },
         HotKeyProblem::taken,
         {true, false},
         false},
        {"refused", [](auto& b) { b.answerNext(Status::failed); }, HotKeyProblem::failed, {true}, false},
        {"held, then refused",
         [](auto& b) {
             // The answers are used up in order: the exclusive attempt gets `exists`, which leads
             // to the shared one, and that gets `failed`.
             b.answerNext(Status::exists);
             b.answerNext(Status::failed);
         },
         HotKeyProblem::failed,
         {true, false},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotKeys keys;
        int fired = 0;
        HotKeyManager manager(keys.registry, [&](const QString&) { ++fired; });
        ASSERT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
        // Leaves the call for altSpace out of the attempts counted below.
        const std::size_t before = keys.backend.calls().size();
        // Arranged only after altSpace is held, or that registration would use up the prepared
        // answers.
        c.arrange(keys.backend);

        EXPECT_EQ(manager.apply(commandF5.keyCode, commandF5.modifiers), c.problem);

        std::vector<bool> attempts;
        std::vector<std::uint32_t> identifiers;
        for (std::size_t i = before; i < keys.backend.calls().size(); ++i) {
            attempts.push_back(keys.backend.calls()[i].exclusive);
            identifiers.push_back(keys.backend.calls()[i].identifier);
        }
        EXPECT_EQ(attempts, c.attempts);
        // Each attempt had an identifier of its own, none used before.
        for (std::size_t i = 0; i < identifiers.size(); ++i)
            EXPECT_EQ(identifiers[i], 2u + i);
        // Failed attempts use up identifiers too: after two attempts, 2 and 3 are spent and the
        // next is 4.
        EXPECT_EQ(keys.registry.nextIdentifier(), 2u + c.attempts.size());
        // The previous chord is given back whatever the outcome.
        EXPECT_EQ(keys.backend.unregistered(), std::vector<std::uint32_t>{1u});
        EXPECT_FALSE(keys.backend.press(altSpace));
        EXPECT_EQ(manager.isRegistered(), c.works);
        EXPECT_EQ(keys.backend.registered().size(), c.works ? 1u : 0u);
        // This both asks and acts: it returns whether a registration took the press and, if one
        // did, leaves the action on the queue for the count below.
        EXPECT_EQ(keys.backend.press(commandF5), c.works);
        keys.queue.runUntilIdle();
        EXPECT_EQ(fired, c.works ? 1 : 0);
    }
}

TEST(HotKeyManagerTest, ApplyingTheHeldChordAgainSucceedsExclusively)
{
    HotKeys keys;
    HotKeyManager manager(keys.registry, [](const QString&) {});
    ASSERT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    // The double refuses a chord one of our registrations still holds.
    EXPECT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    // Two calls in all. Had the old registration still been held during the second apply, the
    // exclusive attempt would have been refused and a shared one would have made a third call.
    ASSERT_EQ(keys.backend.calls().size(), 2u);
    EXPECT_EQ(keys.backend.calls()[1].identifier, 2u);
    EXPECT_EQ(keys.backend.unregistered(), std::vector<std::uint32_t>{1u});
}

TEST(HotKeyManagerTest, TwoManagersFireOnlyTheirOwnActionsAndShareTheIdentifiers)
{
    HotKeys keys;
    std::vector<std::string> fired;
    HotKeyManager panel(keys.registry, [&](const QString&) { fired.push_back("panel"); });
    HotKeyManager scratchpad(keys.registry, [&](const QString&) { fired.push_back("scratchpad"); });
    ASSERT_EQ(panel.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    ASSERT_EQ(scratchpad.apply(altShiftSpace.keyCode, altShiftSpace.modifiers), std::nullopt);
    ASSERT_EQ(panel.apply(commandF5.keyCode, commandF5.modifiers), std::nullopt);
    EXPECT_EQ(keys.backend.handlersSet(), 1) << "one handler for every hot key";
    // The panel took 1, the scratchpad 2 and the panel's new chord 3.
    EXPECT_EQ(keys.registry.nextIdentifier(), 4u);

    ASSERT_TRUE(keys.backend.press(altShiftSpace));
    ASSERT_TRUE(keys.backend.press(commandF5));
    // The panel gave this chord back when it moved to commandF5.
    EXPECT_FALSE(keys.backend.press(altSpace));
    keys.queue.runUntilIdle();
    // Actions run in the order of the presses, not in the order the managers were made.
    EXPECT_EQ(fired, (std::vector<std::string>{"scratchpad", "panel"}));

    // The scratchpad asking for the panel's chord is refused: X holds one
    // registration of a chord.
    EXPECT_EQ(scratchpad.apply(commandF5.keyCode, commandF5.modifiers), HotKeyProblem::taken);
    // The failed apply also cost the scratchpad its earlier chord, since a manager gives up the
    // old one whatever the outcome.
    EXPECT_FALSE(scratchpad.isRegistered());
}

TEST(HotKeyManagerTest, APressOnItsWayWhenTheRegistrationGoesRunsNothing)
{
    struct Case {
        const char* name;
        // Takes the owning pointer by reference so that a case can destroy the manager itself.
        std::function<void(std::unique_ptr<HotKeyManager>&)> release;
    };
    const std::vector<Case> cases{
        {"unregistered", [](auto& manager) { manager->unregister(); }},
        {"replaced", [](auto& manager) { (void)manager->apply(commandF5.keyCode, commandF5.modifiers); }},
        {"manager gone", [](auto& manager) { manager.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotKeys keys;
        int fired = 0;
        auto manager = std::make_unique<HotKeyManager>(keys.registry, [&](const QString&) { ++fired; });
        ASSERT_EQ(manager->apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
        // The press is queued but not yet run when `release` takes the registration away; draining
        // the queue first would test nothing.
        ASSERT_TRUE(keys.backend.press(altSpace));
        c.release(manager);
        EXPECT_EQ(keys.backend.unregistered(), std::vector<std::uint32_t>{1u});
        keys.queue.runUntilIdle();
        EXPECT_EQ(fired, 0);
        // A late press of the old identifier finds nothing either.
        keys.backend.deliver(1);
        keys.queue.runUntilIdle();
        EXPECT_EQ(fired, 0);
    }
}

TEST(HotKeyManagerTest, AnActionMayGiveItsOwnChordBack)
{
    HotKeys keys;
    std::unique_ptr<HotKeyManager> manager;
    int fired = 0;
    // The action captures `manager` by reference because the pointer is filled only after the
    // lambda is made. It removes its own registration while it is being run, so the registry must
    // keep the callback alive until it returns.
    manager = std::make_unique<HotKeyManager>(keys.registry, [&](const QString&) {
        ++fired;
        manager->unregister();
    });
    ASSERT_EQ(manager->apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    ASSERT_TRUE(keys.backend.press(altSpace));
    keys.queue.runUntilIdle();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(manager->isRegistered());
    EXPECT_TRUE(keys.backend.registered().empty());
}

TEST(HotKeyManagerTest, PressesQueuedWhenTheRegistryGoesRunNothing)
{
    test::ManualHotKeyBackend backend;
    test::ManualMainQueue queue;
    int fired = 0;
    {
        // The manager is destroyed before the registry, and both go before the queue is drained.
        // The backend and the queue outlive the block, so the press is still waiting when nobody
        // is left to receive it.
        HotKeyRegistry registry(backend, queue);
        HotKeyManager manager(registry, [&](const QString&) { ++fired; });
        ASSERT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
        ASSERT_TRUE(backend.press(altSpace));
    }
    EXPECT_FALSE(backend.hasHandler());
    EXPECT_TRUE(backend.registered().empty());
    queue.runUntilIdle();
    EXPECT_EQ(fired, 0);
}

// A desktop that binds chords itself answers later: the manager hears of
// it on the main queue, never inside the backend's handler, and hears
// nothing once it gave the registration back.
TEST(HotKeyManagerTest, ADesktopsLaterAnswersReachTheManagerOnTheMainQueue)
{
    HotKeys keys;
    int fired = 0;
    // Each entry is the problem and the trigger as the manager reported them, either of which may
    // be empty.
    std::vector<std::pair<std::optional<HotKeyProblem>, std::optional<QString>>> changes;
    HotKeyManager manager(keys.registry, [&](const QString&) { ++fired; },
                          {QStringLiteral("panel"), QStringLiteral("Opens the panel")});
    manager.setChanged([&](std::optional<HotKeyProblem> problem, std::optional<QString> trigger) {
        changes.emplace_back(problem, std::move(trigger));
    });
    keys.backend.answerNext(Status::pending);
    EXPECT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    ASSERT_EQ(keys.backend.calls().size(), 1u) << "a pending answer is not retried as shared";
    EXPECT_EQ(keys.backend.calls()[0].name, QStringLiteral("panel"));
    // A pending registration counts as registered, but it has no trigger until the desktop
    // answers.
    EXPECT_TRUE(manager.isRegistered());
    EXPECT_TRUE(manager.isPending());
    EXPECT_EQ(manager.trigger(), std::nullopt);

    // Later answers and presses are addressed by identifier, not by chord.
    const std::uint32_t id = keys.backend.calls()[0].identifier;
    keys.backend.answerLater(id, {Status::ok, QStringLiteral("Ctrl+Alt+P")});
    EXPECT_TRUE(changes.empty()) << "the manager heard inside the backend's handler";
    keys.queue.runUntilIdle();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, std::nullopt);
    EXPECT_EQ(changes[0].second, QStringLiteral("Ctrl+Alt+P"));
    EXPECT_FALSE(manager.isPending());
    EXPECT_EQ(manager.trigger(), QStringLiteral("Ctrl+Alt+P"));

    // The same answer again changes nothing; a refusal drops the trigger.
    keys.backend.answerLater(id, {Status::ok, QStringLiteral("Ctrl+Alt+P")});
    keys.backend.answerLater(id, {Status::refused, std::nullopt});
    keys.queue.runUntilIdle();
    // One change from before plus one for the refusal; the repeated answer added none.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].first, HotKeyProblem::refused);
    EXPECT_EQ(changes[1].second, std::nullopt);
    EXPECT_EQ(manager.trigger(), std::nullopt);

    // Giving the registration back must silence both paths: the late answer that would call the
    // change callback and the late press that would run the action.
    manager.unregister();
    keys.backend.answerLater(id, {Status::ok, QStringLiteral("Ctrl+K")});
    keys.backend.deliver(id);
    keys.queue.runUntilIdle();
    EXPECT_EQ(changes.size(), 2u) << "an answer for a registration given back";
    EXPECT_EQ(fired, 0);
}

TEST(HotKeyManagerTest, APressCarriesTheDesktopsActivationToken)
{
    HotKeys keys;
    std::vector<QString> tokens;
    HotKeyManager manager(keys.registry, [&](const QString& token) { tokens.push_back(token); });
    ASSERT_EQ(manager.apply(altSpace.keyCode, altSpace.modifiers), std::nullopt);
    // Both presses are queued before either runs, so each must carry its own token. The second has
    // none and yields an empty string rather than "token-1" again.
    keys.backend.deliver(keys.backend.calls()[0].identifier, QStringLiteral("token-1"));
    keys.backend.deliver(keys.backend.calls()[0].identifier);
    keys.queue.runUntilIdle();
    EXPECT_EQ(tokens, (std::vector<QString>{QStringLiteral("token-1"), QString()}));
}

} // namespace
} // namespace pelk::hotKeyManagerTest
