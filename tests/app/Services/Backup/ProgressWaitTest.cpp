/*
 * Takes one background job through cancellation by hand, with a main queue the test advances,
 * scripted dialogs and a job blocked on a promise the test releases. The first wait stays open
 * while a second is turned away, then the sheet's cancel flag is set, and only after the cancelled
 * answer may the job finish. That order shows the answer does not depend on the job ending, and
 * that its value 1 still reaches the abandon step.
 */
#include "app/Services/Backup/ProgressWait.h"

#include "core/Model/BackupError.h"
#include "core/Model/SecurityScopedAccess.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/ScriptedBackupDialogs.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace pelk::test::progressWaitTest {
namespace {

using namespace std::chrono_literals;

// The continuing wait: the caller goes on under the sheet, a second wait
// meanwhile is refused without a sheet of its own, and Cancel answers at
// the next look while the late value goes to the abandon step.
TEST(ProgressWaitTest, TheContinuingWaitHoldsOneSheetAndAnswersCancelAtOnce)
{
    ManualMainQueue main;
    ScriptedBackupDialogs dialogs;
    const std::shared_ptr<SecurityScopeRegistry> scopes = SecurityScopeRegistry::make(systemSecurityScope());
    ProgressWait wait(*scopes);
    std::promise<void> release;
    // A shared future can be copied along with the job's closure; a plain future would make that
    // closure move-only.
    auto released = release.get_future().share();
    std::promise<int> abandoned;
    auto late = abandoned.get_future();
    std::optional<Result<int>> first;
    wait.begin<int>(
        main, dialogs, "First", "", std::nullopt, {}, [&abandoned](int value) { abandoned.set_value(value); },
        [released]() -> Result<int> {
            released.wait();
            return 1;
        },
        [&first](Result<int> value) { first.emplace(std::move(value)); });
    EXPECT_TRUE(wait.isWaiting());
    ASSERT_EQ(dialogs.sheets.size(), 1u);
    EXPECT_EQ(dialogs.sheets[0]->shownAfter, ProgressWait::showDelay);

    std::optional<Result<int>> second;
    wait.begin<int>(
        main, dialogs, "Second", "", std::nullopt, {}, {}, []() -> Result<int> { return 2; },
        [&second](Result<int> value) { second.emplace(std::move(value)); });
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(!second->ok() && second->error().is<BackupError>(BackupError::Code::cancelled));
    EXPECT_EQ(dialogs.sheets.size(), 1u);

    main.advance(0.1);
    EXPECT_FALSE(first.has_value());
    dialogs.sheets[0]->cancelled->store(true);
    main.advance(0.02);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(!first->ok() && first->error().is<BackupError>(BackupError::Code::cancelled));
    EXPECT_TRUE(dialogs.sheets[0]->dismissed);
    EXPECT_FALSE(wait.isWaiting());

    release.set_value();
    // The job ends on another thread, so the value is awaited with a limit instead of being read
    // at once.
    ASSERT_EQ(late.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(late.get(), 1);
    // The abandon step holds a reference to a local promise, so the pool has to be idle before the
    // locals go.
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
} // namespace pelk::test::progressWaitTest
