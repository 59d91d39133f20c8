/*
 * Covers callbacks that may run after the panel that asked for them has closed, reopened or been
 * destroyed. The delayed close is tied to the dismiss generation it was scheduled under and does
 * nothing once that has changed. The scratch completion runs its follow-up first and then reports
 * through the actions object, if that still exists. A hand-driven queue supplies the time, so
 * nothing here really waits.
 */
#include "app/HUD/Roles/HUDCallbacks.h"

#include "app/Design/Strings.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelk::hudCallbacksTest {
namespace {

using Calls = std::vector<std::string>;

// What the store's intake hands its completion.
struct IntakeResult {
    std::int64_t kept = 0;
    std::optional<QString> failure;
    // The strings are ignored because the test supplies ready text; with no message the completion
    // falls back to its own general wording.
    std::optional<QString> message(const Strings&) const { return failure; }
};

std::string flashed(const QString& text) { return "flash(" + text.toStdString() + ",1.4)"; }

TEST(HUDCallbacksTest, ADelayedCloseClosesOnlyThePanelItWasMeantFor)
{
    test::ManualMainQueue queue;
    test::RecordingHUDActions actions;
    actions.dismissGenerationValue = 3;
    HUDCallbacks::closeAfter(actions, queue, 0.42);
    queue.advance(MainQueue::Seconds(0.41));
    EXPECT_TRUE(actions.calls.empty());
    // 0.41 + 0.01 reaches the delay of 0.42, which is enough for the close to run.
    queue.advance(MainQueue::Seconds(0.01));
    EXPECT_EQ(actions.calls, Calls{"dismiss(true,false)"});

    // The user closed and opened the panel again meanwhile.
    actions.calls.clear();
    HUDCallbacks::closeAfter(actions, queue, 0.42);
    // Scheduled under 3 and due under 5: the numbers differ, so the close is dropped.
    actions.dismissGenerationValue = 5;
    queue.advance(MainQueue::Seconds(1));
    EXPECT_TRUE(actions.calls.empty());

    // The generation stays the same here, so cancelling is what keeps the close from running.
    // Ignoring the returned handle, as the first call does, leaves the close scheduled.
    MainQueue::Pending cancelled = HUDCallbacks::closeAfter(actions, queue, 0.42);
    cancelled.cancel();
    queue.advance(MainQueue::Seconds(1));
    EXPECT_TRUE(actions.calls.empty());
}

TEST(HUDCallbacksTest, ADelayedCloseOutlivingTheControllerDoesNothing)
{
    test::ManualMainQueue queue;
    {
        // Destroyed at the end of the block, while the close is still queued.
        test::RecordingHUDActions actions;
        HUDCallbacks::closeAfter(actions, queue, 0.42);
    }
    queue.advance(MainQueue::Seconds(1)); // nothing to close, nothing touched
}

TEST(HUDCallbacksTest, PuttingAFileInScratchSaysHowItWent)
{
    const Strings strings{AppLanguage::english};
    struct Case {
        const char* name;
        IntakeResult result;
        Calls calls;
    };
    // A kept file also refreshes the list; a refusal shows its own reason if it has one and the
    // general text otherwise.
    const std::vector<Case> cases{
        {"kept",
         {1, std::nullopt},
         {flashed(strings.say("copiedToScratch", QStringLiteral("passport.pdf"))), "refreshDefaultList"}},
        {"refused with a reason", {0, QStringLiteral("Not enough space")}, {flashed("Not enough space")}},
        {"refused", {0, std::nullopt}, {flashed(strings.say("couldNotPutInScratch"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingHUDActions actions;
        int followUps = 0;
        const auto completion =
            HUDCallbacks::scratchIntakeCompletion<IntakeResult>(strings, actions, QStringLiteral("passport.pdf"), [&] {
                // The follow-up runs before anything is said.
                EXPECT_TRUE(actions.calls.empty());
                ++followUps;
            });
        completion(c.result);
        EXPECT_EQ(followUps, 1);
        EXPECT_EQ(actions.calls, c.calls);
    }
}

TEST(HUDCallbacksTest, TheScratchFollowUpRunsEvenWhenTheControllerIsGone)
{
    const Strings strings{AppLanguage::english};
    int followUps = 0;
    // Declared outside the block so that it outlives the actions object it was made with.
    std::function<void(const IntakeResult&)> completion;
    {
        test::RecordingHUDActions actions;
        completion = HUDCallbacks::scratchIntakeCompletion<IntakeResult>(strings, actions, QStringLiteral("a.pdf"),
                                                                         [&] { ++followUps; });
    }
    completion(IntakeResult{1, std::nullopt});
    EXPECT_EQ(followUps, 1);

    // Without a follow-up nothing runs at all.
    completion = {};
    {
        test::RecordingHUDActions actions;
        completion = HUDCallbacks::scratchIntakeCompletion<IntakeResult>(strings, actions, QStringLiteral("a.pdf"));
    }
    // Neither the actions object nor a follow-up is there, so the call must simply return.
    completion(IntakeResult{0, std::nullopt});
}

} // namespace
} // namespace pelk::hudCallbacksTest
