#include "app/HUD/Roles/FooterReset.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelk::footerResetTest {
namespace {

using Calls = std::vector<std::string>;

TEST(FooterResetTest, TheResetBelongsToTheNewestMessage)
{
    test::ManualMainQueue queue;
    test::RecordingHUDActions actions;
    FooterReset reset(queue);

    reset.start(actions, 1.4);
    queue.advance(MainQueue::Seconds(1.0));
    // A second flash: the first message's timer never clears it.
    reset.start(actions, 1.4);
    queue.advance(MainQueue::Seconds(1.0));
    EXPECT_TRUE(actions.calls.empty());
    queue.advance(MainQueue::Seconds(0.4));
    EXPECT_EQ(actions.calls, Calls{"clearFooterMessage"});

    // A sticky message cancels the running reset and starts none.
    actions.calls.clear();
    reset.start(actions, 1.4);
    reset.cancel();
    queue.advance(MainQueue::Seconds(5));
    EXPECT_TRUE(actions.calls.empty());
}

TEST(FooterResetTest, NoResetRunsWithoutItsOwnerOrItsController)
{
    test::ManualMainQueue queue;
    test::RecordingHUDActions actions;
    {
        FooterReset reset(queue);
        reset.start(actions, 1.4);
    }
    queue.advance(MainQueue::Seconds(2));
    EXPECT_TRUE(actions.calls.empty());

    FooterReset reset(queue);
    {
        test::RecordingHUDActions gone;
        reset.start(gone, 1.4);
    }
    queue.advance(MainQueue::Seconds(2)); // the controller is gone: nothing to clear
}

} // namespace
} // namespace pelk::footerResetTest
