/*
 * Plays whole password requests through a PasswordAuthenticator built on doubles for the check,
 * the dialog, the main queue and the session events. A test asks through the fixture, then acts as
 * the user on the prompt or as the session on the events, and compares the codes gathered in a
 * shared vector. Completions arrive through the manual queue, so nothing is recorded until a test
 * runs it. Where a password is checked the test has to keep running the queue until the answer
 * comes from the checking thread; where none is typed, running it until idle is enough.
 */
#include "app/Platform/PasswordAuthenticator.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/ManualSessionEvents.h"
#include "tests/doubles/app/RecordingPasswordPrompt.h"
#include "tests/doubles/app/ScriptedPasswordCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace passwordAuthenticatorTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Code = AuthenticationError::Code;

// 0 for success, else the error's code (1 for an error of another kind).
int codeOf(const Status& outcome)
{
    if (outcome)
        return 0;
    // The codes expected below are 0 or negative, so 1 cannot be mistaken for one of them: an
    // error of another type shows up as a mismatch.
    const auto* error = outcome.error().as<AuthenticationError>();
    return error ? int(error->code) : 1;
}

class PasswordAuthenticatorTest : public ::testing::Test {
protected:
    // Asks, recording each completion's code in `results`, and whether the
    // dialog was still up when it came in `showingWhenAnswered`.
    void ask(const QString& reason = QStringLiteral("unlock"))
    {
        authenticator.authenticate(reason, [this](Status outcome) {
            results.push_back(codeOf(outcome));
            showingWhenAnswered.push_back(prompt.isShowing());
        });
    }

    // Runs the main queue until `done`, giving the checking thread the time
    // to hand its answer over.
    bool runUntil(const std::function<bool()>& done)
    {
        // The rounds are bounded, so an answer that never comes fails the test after 20000 sleeps
        // of at least 1 ms, some 20 seconds, and does not hang it. The condition is read after the
        // queue has run, so it sees what the tasks of this round did.
        for (int i = 0; i < 20000; ++i) {
            queue.runUntilIdle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    ManualMainQueue queue;
    ManualSessionEvents events;
    RecordingPasswordPrompt prompt;
    ScriptedPasswordCheck check{"right horse"};
    // The four doubles it is given have to stay declared above it: members are constructed in this
    // order and destroyed in reverse, so the doubles exist before the authenticator and outlast
    // it.
    PasswordAuthenticator authenticator{check, prompt, queue, events, QStringLiteral("alice")};
    std::vector<int> results;
    std::vector<bool> showingWhenAnswered;
};

} // namespace

TEST_F(PasswordAuthenticatorTest, AWrongPasswordIsToldInTheDialogWhichAsksAgainUntilTheRightOne)
{
    ask(QStringLiteral("Enter your password to unlock pelk."));
    ASSERT_TRUE(prompt.isShowing());
    EXPECT_EQ(prompt.asked.back().reason, QStringLiteral("Enter your password to unlock pelk."));
    EXPECT_EQ(prompt.asked.back().user, QStringLiteral("alice"));
    // The second try differs from the right password only in its capital R.
    for (const char* wrong : {"wrong horse", "Right horse"}) {
        SCOPED_TRACE(wrong);
        // The retries add up over the loop, so each round waits for more than it started with:
        // above 0 for the first password, above 1 for the second.
        const int retries = prompt.retries;
        prompt.type(wrong);
        ASSERT_TRUE(runUntil([&] { return prompt.retries > retries; }));
        // Still the same request, in the same dialog: nothing closed it.
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(authenticator.isPending());
        EXPECT_TRUE(prompt.isShowing());
        EXPECT_FALSE(prompt.isChecking());
        EXPECT_EQ(prompt.dismissals, 0);
    }
    // Two wrong passwords made two retries but no second request to the prompt.
    EXPECT_EQ(prompt.asked.size(), 1u);

    // The caller hears the answer while the dialog still holds the
    // keyboard; it closes right after.
    prompt.type("right horse");
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_EQ(showingWhenAnswered, std::vector<bool>{true});
    EXPECT_FALSE(prompt.isShowing());
    EXPECT_FALSE(authenticator.isPending());
    EXPECT_EQ(check.checked(), (std::vector<std::pair<std::string, std::string>>{
                                   {"alice", "wrong horse"}, {"alice", "Right horse"}, {"alice", "right horse"}}));
}

TEST_F(PasswordAuthenticatorTest, ACheckThatCouldNotBeMadeEndsTheRequestAfterItsAnswer)
{
    // A failure of the check says nothing about the password. Even the right one ends the request
    // with -1000, and the dialog is not told to try again, so retries stays at 0.
    check.failEveryCheck(AuthenticationError(Code::serviceFailure, "pam_authenticate: System error"));
    ask();
    prompt.type("right horse");
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<int>{-1000});
    EXPECT_EQ(showingWhenAnswered, std::vector<bool>{true});
    EXPECT_FALSE(prompt.isShowing());
    EXPECT_EQ(prompt.retries, 0);
}

TEST_F(PasswordAuthenticatorTest, AnAnswerThatAsksAgainKeepsTheDialog)
{
    // The second request is made inside the completion of the first, while the dialog is still up.
    // The closing that normally follows a completion must then be left out, or it would take away
    // the dialog the new request has just begun to use.
    bool askedAgain = false;
    authenticator.authenticate(QStringLiteral("unlock"), [&](Status outcome) {
        results.push_back(codeOf(outcome));
        if (!askedAgain) {
            askedAgain = true;
            ask(QStringLiteral("turn off the lock"));
        }
    });
    prompt.type("right horse");
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_TRUE(prompt.isShowing());
    EXPECT_EQ(prompt.dismissals, 0);
    EXPECT_TRUE(authenticator.isPending());
}

TEST_F(PasswordAuthenticatorTest, EveryOtherEndingClosesTheDialogWithItsCode)
{
    // Only Cancel expects no dismissal: the prompt has already closed by itself. In the other
    // cases the request ends from outside the dialog, and the authenticator has to close it,
    // exactly once.
    const struct {
        const char* name;
        std::function<void()> end;
        int result;
        bool dismissed;
    } cases[] = {
        {"Cancel", [&] { prompt.cancel(); }, -2, false},
        {"withdrawn", [&] { authenticator.cancel(); }, -9, true},
        {"sleep", [&] { events.sleep(); }, -4, true},
        {"screen locked", [&] { events.lockScreen(); }, -4, true},
        {"session switched out", [&] { events.switchOut(); }, -4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        prompt.dismissals = 0;
        ask();
        c.end();
        // Never inside the call that ended it.
        EXPECT_TRUE(results.empty());
        // No password was typed, so no checking thread is involved and one run of the queue brings
        // the completion.
        queue.runUntilIdle();
        EXPECT_EQ(results, std::vector<int>{c.result});
        EXPECT_FALSE(prompt.isShowing());
        EXPECT_EQ(prompt.dismissals, c.dismissed ? 1 : 0);
        EXPECT_TRUE(check.checked().empty());
    }
}

TEST_F(PasswordAuthenticatorTest, OneDialogAtATime)
{
    // The second request is refused with -4 while the first is pending. It never reaches the
    // prompt, and the first goes on in its dialog as if nothing had happened.
    ask();
    ask();
    queue.runUntilIdle();
    EXPECT_EQ(results, std::vector<int>{-4});
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_TRUE(prompt.isShowing());

    prompt.type("right horse");
    ASSERT_TRUE(runUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<int>{-4, 0}));
    // Once it has ended, the next one may ask.
    ask();
    EXPECT_EQ(prompt.asked.size(), 2u);
}

TEST_F(PasswordAuthenticatorTest, AnAnswerCheckedAfterTheRequestEndedIsDropped)
{
    check.hold();
    ask();
    prompt.type("right horse");
    // The password has to be with the check before the request is cancelled; otherwise the cancel
    // would come too early and no late answer would exist to be dropped.
    ASSERT_TRUE(runUntil([&] { return check.checked().size() == 1; }));
    authenticator.cancel();
    queue.runUntilIdle();
    EXPECT_EQ(results, std::vector<int>{-9});
    check.release();

    // Checks run one after the other: when the next one has answered, the
    // first one's answer (a success) has come and gone, and ended nothing.
    ask();
    // A wrong password is used on purpose: it leaves this request pending, so a 0 in the results
    // could only come from the first check's late success.
    prompt.type("wrong horse");
    ASSERT_TRUE(runUntil([&] { return prompt.retries == 1; }));
    queue.runUntilIdle();
    EXPECT_EQ(results, (std::vector<int>{-9}));
    EXPECT_TRUE(authenticator.isPending());
}

TEST_F(PasswordAuthenticatorTest, WithoutAWayToCheckNoDialogShows)
{
    const struct {
        const char* name;
        Status readiness;
        AuthenticationAvailability availability;
        int result;
    } cases[] = {
        {"no service", AuthenticationError(Code::passcodeNotSet), AuthenticationAvailability::noPassword, -5},
        {"broken", AuthenticationError(Code::serviceFailure), AuthenticationAvailability::unavailable, -1000},
        {"ready", success(), AuthenticationAvailability::available, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        check.setReadiness(c.readiness);
        EXPECT_EQ(authenticator.availability(), c.availability);
        ask();
        // Only the ready case gets a dialog to type into. The other two end with their code
        // unasked, which is why the prompt has been asked once after all three.
        if (prompt.isShowing())
            prompt.type("right horse");
        ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
        EXPECT_EQ(results, std::vector<int>{c.result});
    }
    EXPECT_EQ(prompt.asked.size(), 1u);
}

} // namespace passwordAuthenticatorTest
