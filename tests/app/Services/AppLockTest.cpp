/*
 * Puts one AppLock through launch, unlocking, locking, idle time, restores and walking away, and
 * checks what it tells its callers, its session and the stored preferences. Each test sets the
 * session's state, builds the lock with make(), then plays the outside world by hand:
 * authenticator.reply answers the password dialog, session.landOpening finishes a held opening,
 * and queue.advance moves the time. Results gather in the fixture's told, refused, shut and
 * lockedChanges, in session.calls and in the stored leftLocked record. These outlive a single
 * lock, so a test that builds several clears what it is about to count.
 */
#include "app/Services/AppLock.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"

#include "core/Vault/VaultError.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/RecordingLockSession.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace appLockTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Code = AuthenticationError::Code;
using Cause = AppLock::ShutCause;

// The preference under which the lock records whether it was locked. Tests write it directly to
// play the previous run, and read it back to see what this run recorded.
const QString leftLocked = QStringLiteral("appLock.leftLocked");

class AppLockTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so shut, told and the counters would go before the
    // lock whose handlers write to them. Resetting the lock first means no signal can reach a
    // destroyed member.
    void TearDown() override { lock.reset(); }

    // Sets the session's state before building, because a lock started with Start::session takes
    // its own state from it. The new lock is complete before the assignment destroys the previous
    // one, and a reference from an earlier call dangles from then on.
    AppLock& make(bool unlocked, AppLock::RecoveryRules recovery = {}, AppLock::Start start = AppLock::Start::session)
    {
        session.unlocked = unlocked;
        lock =
            std::make_unique<AppLock>(session, preferences, strings, authenticator, queue, std::move(recovery), start);
        // Connected after construction, so shut and lockedChanges hold only what the lock signals
        // later, not anything from its start.
        QObject::connect(lock.get(), &AppLock::shutting, [this](Cause cause) { shut.push_back(cause); });
        QObject::connect(lock.get(), &AppLock::isLockedChanged, [this](bool) { ++lockedChanges; });
        return *lock;
    }

    // Unlocks, recording what the caller is told in `told` and `refused`.
    void unlock()
    {
        lock->unlock([this] { ++refused; }, [this](bool open) { told.push_back(open); });
    }

    // A restore through the lock, its answer taken from the queue.
    Result<RestoreReport> restore(AppLock& appLock)
    {
        // Stays empty if the callback does not run, which comes back as a GenericError instead of
        // a read of an empty optional. The callback refers to this local, so the queue is run
        // until idle before the function returns.
        std::optional<Result<RestoreReport>> answer;
        appLock.restore(nullptr, {}, [&answer](Result<RestoreReport> report) { answer.emplace(std::move(report)); });
        queue.runUntilIdle();
        if (!answer)
            return GenericError("no answer");
        return std::move(*answer);
    }

    // An empty optional means that nothing is recorded, which the tests tell apart from a recorded
    // false.
    std::optional<bool> storedLeftLocked() const { return defaults.boolean(leftLocked); }

    // Order matters in this block: preferences is built from defaults, layouts and strings, and
    // the lock refers to the session, preferences, queue and authenticator, so each is declared
    // before what uses it.
    Strings strings{AppLanguage::english};
    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    ManualMainQueue queue;
    RecordingLockSession session;
    ScriptedAuthenticator authenticator;
    std::unique_ptr<AppLock> lock;
    // The cause of each shutting signal, in order. The signal also comes when the drawer is
    // already locked or stays open, so an entry here does not mean that the state changed.
    std::vector<Cause> shut;
    std::vector<bool> told;
    int refused = 0;
    // Counts changes in both directions. A lock asked for while already locked must leave it as it
    // is.
    int lockedChanges = 0;
};

} // namespace

TEST_F(AppLockTest, TheLaunchRule)
{
    using A = AuthenticationAvailability;
    // A missing login password opens the drawer whatever else is set, since nobody could be asked
    // for one. Otherwise an enabled lock keeps it closed, even with a recorded false as in the
    // third row. The record decides only when the lock is off: a run left locked stays locked.
    const struct {
        const char* name;
        A availability;
        bool enabled;
        std::optional<bool> leftLocked;
        bool opens;
    } cases[] = {
        {"no login password opens even with the lock on", A::noPassword, true, true, true},
        {"lock on keeps it closed", A::available, true, std::nullopt, false},
        {"lock on, authentication unavailable", A::unavailable, true, false, false},
        {"lock off opens", A::available, false, std::nullopt, true},
        {"lock off, left open", A::available, false, false, true},
        {"lock off, left locked", A::available, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setAppLockEnabled(c.enabled);
        // The record is set or removed for each row, so an absent value is really absent and not
        // left over from the row before.
        if (c.leftLocked)
            defaults.setBool(leftLocked, *c.leftLocked);
        else
            defaults.remove(leftLocked);
        EXPECT_EQ(AppLock::opensAtLaunch(preferences, c.availability), c.opens);
    }
}

TEST_F(AppLockTest, MirrorsTheSessionFromTheStartAndRecordsIt)
{
    for (bool unlocked : {true, false}) {
        SCOPED_TRACE(unlocked);
        // Seeds the record with the opposite of what the lock should write: an open session starts
        // from a stored true and must end with false. The check would fail if the lock left the
        // record alone.
        defaults.setBool(leftLocked, unlocked);
        AppLock& appLock = make(unlocked);
        EXPECT_EQ(appLock.isLocked(), !unlocked);
        EXPECT_EQ(storedLeftLocked(), !unlocked);
        EXPECT_TRUE(session.onWalkAway);
    }
}

// Made while the launch opens the drawer, the lock shows locked and keeps
// the last run's record until the opening lands; then it takes the
// session's state as a lock made then would, without an unlock's steps.
TEST_F(AppLockTest, MadeDuringTheLaunchsOpeningItTakesTheOutcomeWhenItLands)
{
    const struct {
        const char* name;
        std::optional<bool> lastRun;
        bool opened;
    } cases[] = {
        {"opened, first run", std::nullopt, true},
        {"opened, left open last time", false, true},
        {"failed, left open last time", false, false},
        {"failed, left locked last time", true, false},
    };
    // With the lock on and 300 seconds set, an idle time could be running. That gives meaning to
    // the later check that the queue is empty.
    preferences.setAppLockEnabled(true);
    preferences.setAutoLockSeconds(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lastRun)
            defaults.setBool(leftLocked, *c.lastRun);
        else
            defaults.remove(leftLocked);
        lockedChanges = 0;
        session.calls.clear();
        // For "opened, first run" the record is absent up to the landing and false after it. For
        // "failed, left open last time" it stays false while the opening runs and then turns true.
        AppLock& appLock = make(false, {}, AppLock::Start::opening);
        EXPECT_TRUE(appLock.isLocked());
        EXPECT_EQ(storedLeftLocked(), c.lastRun) << "nothing recorded while it opens";
        EXPECT_TRUE(session.onWalkAway);

        session.unlocked = c.opened;
        appLock.openingLanded();
        EXPECT_EQ(appLock.isLocked(), !c.opened);
        EXPECT_EQ(storedLeftLocked(), !c.opened);
        // The lock has shown locked since it was made, so only a successful opening is a change. A
        // failed one confirms the state and signals nothing.
        EXPECT_EQ(lockedChanges, c.opened ? 1 : 0);
        EXPECT_TRUE(session.calls.empty()) << "the session is only read";
        EXPECT_TRUE(authenticator.requests.empty());
        EXPECT_EQ(queue.waiting(), 0u) << "no idle time begun, as for a lock made over an open drawer";

        // Once landed, the session's later state is not read again.
        session.unlocked = !c.opened;
        // The session's state was just turned round, so a second landing that read it again would
        // flip both the lock and the record.
        appLock.openingLanded();
        EXPECT_EQ(appLock.isLocked(), !c.opened);
        EXPECT_EQ(storedLeftLocked(), !c.opened);
        lock.reset();
    }

    // Made from the session's state, the lock has nothing to wait for.
    AppLock& appLock = make(true);
    session.unlocked = false;
    appLock.openingLanded();
    EXPECT_FALSE(appLock.isLocked());
    EXPECT_EQ(storedLeftLocked(), false);
}

// Before the launch's opening lands nobody is asked for a password (the
// drawer opens without one, and the unlock would wait for the opening on the
// main thread), and a lock waits for no opening: the drawer closes as it
// lands.
TEST_F(AppLockTest, BeforeTheOpeningLandsAnUnlockAsksNobodyAndALockClosesTheDrawerAsItLands)
{
    defaults.remove(leftLocked);
    AppLock& waiting = make(false, {}, AppLock::Start::opening);
    // The caller gets its false at once, and neither the dialog nor the session is touched, so
    // this early request leaves nothing behind that could disturb the landing.
    unlock();
    EXPECT_EQ(told, std::vector<bool>{false});
    EXPECT_TRUE(authenticator.requests.empty());
    EXPECT_TRUE(session.calls.empty());
    EXPECT_TRUE(waiting.isLocked());
    session.unlocked = true;
    waiting.openingLanded();
    EXPECT_FALSE(waiting.isLocked());
    EXPECT_EQ(storedLeftLocked(), false);

    // The second half starts over with a new lock, so the record, causes and calls of the first
    // half are cleared.
    defaults.remove(leftLocked);
    shut.clear();
    session.calls.clear();
    session.unlocked = false;
    AppLock& locked = make(false, {}, AppLock::Start::opening);
    locked.lock(Cause::byHand);
    EXPECT_EQ(shut, std::vector<Cause>{Cause::byHand});
    EXPECT_TRUE(locked.isLocked());
    EXPECT_EQ(session.count("lock:appLock"), 0) << "the opening is not waited for";
    EXPECT_EQ(storedLeftLocked(), std::nullopt) << "locked already: nothing changed to record";
    session.unlocked = true;
    // The lock asked for during the opening is carried out now. The session came up open, so it is
    // locked exactly once, and the record goes from absent to true.
    locked.openingLanded();
    EXPECT_EQ(session.count("lock:appLock"), 1);
    EXPECT_FALSE(session.unlocked);
    EXPECT_TRUE(locked.isLocked());
    EXPECT_EQ(storedLeftLocked(), true);
}

// The answer comes at once and is true: with nothing to open, neither a password nor the session
// is needed.
TEST_F(AppLockTest, UnlockOnAnOpenDrawerAsksNothing)
{
    make(true);
    unlock();
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(authenticator.requests.empty());
    EXPECT_TRUE(session.calls.empty());
}

TEST_F(AppLockTest, UnlockWhileTheDialogShowsAnswersFalseAndAsksNoMore)
{
    AppLock& appLock = make(false);
    unlock();
    EXPECT_TRUE(appLock.isAuthenticating());
    unlock();
    // This false belongs to the second call. The first is still waiting for the dialog, so after
    // the reply told reads false, true: the later caller was answered first.
    EXPECT_EQ(told, std::vector<bool>{false});
    ASSERT_EQ(authenticator.requests.size(), 1u);
    EXPECT_EQ(authenticator.requests[0].reason, strings.say("lockReasonUnlock"));

    authenticator.reply(success());
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_FALSE(appLock.isLocked());
    EXPECT_FALSE(appLock.isAuthenticating());
    EXPECT_EQ(storedLeftLocked(), false);
    EXPECT_EQ(session.calls, std::vector<std::string>{"unlock"});
}

TEST_F(AppLockTest, TheDialogsAnswerDecidesWhatTheLockScreenShows)
{
    // Only a wrong password and Cancel count as refusals by the person at the dialog. The three
    // cancellations leave no failure to show. An error that is not an AuthenticationError is shown
    // like a wrong password but does not call the refusal callback.
    const struct {
        const char* name;
        Status answer;
        std::optional<LockFailure> failure;
        bool refused;
    } cases[] = {
        {"wrong password", AuthenticationError(Code::authenticationFailed), LockFailure::authentication(), true},
        {"Cancel", AuthenticationError(Code::userCancel), std::nullopt, true},
        {"system cancel", AuthenticationError(Code::systemCancel), std::nullopt, false},
        {"withdrawn", AuthenticationError(Code::appCancel), std::nullopt, false},
        {"no login password", AuthenticationError(Code::passcodeNotSet), LockFailure::unavailable(true), false},
        {"check failed", AuthenticationError(Code::serviceFailure), LockFailure::unavailable(false), false},
        {"another kind of error", GenericError("lost"), LockFailure::authentication(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new lock for each row starts without a failure, so a row expecting none cannot be
        // spoiled by the row before.
        AppLock& appLock = make(false);
        told.clear();
        refused = 0;
        unlock();
        authenticator.reply(c.answer);
        EXPECT_EQ(told, std::vector<bool>{false});
        EXPECT_EQ(refused, c.refused ? 1 : 0);
        EXPECT_EQ(appLock.failure(), c.failure);
        EXPECT_TRUE(appLock.isLocked());
        EXPECT_FALSE(appLock.isAuthenticating());
        EXPECT_EQ(session.count("unlock"), 0);
    }
}

TEST_F(AppLockTest, ADrawerThatWillNotOpenStaysLockedWithTheRecoverySentence)
{
    // The password is right in both rows and the session then fails to open. The recovery rules
    // turn that error into a sentence and a flag. Without rules the error's own description is
    // shown and the flag is false.
    session.unlockOutcome = VaultError::notOpen();
    const struct {
        const char* name;
        AppLock::RecoveryRules recovery;
        LockFailure failure;
    } cases[] = {
        {"the recovery rules",
         [](const Error&) {
             return AppLock::Recovery{QStringLiteral("Restore it."), true};
         },
         LockFailure::vault(QStringLiteral("Restore it."), true)},
        {"none given", {}, LockFailure::vault(QString::fromStdString(VaultError::notOpen().description()), false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        AppLock& appLock = make(false, c.recovery);
        unlock();
        authenticator.reply(success());
        EXPECT_EQ(told, std::vector<bool>{false});
        EXPECT_EQ(appLock.failure(), c.failure);
        EXPECT_EQ(appLock.failure()->sentence(strings), c.failure.sentence(strings));
        EXPECT_TRUE(appLock.isLocked());
    }
}

TEST_F(AppLockTest, ALockDuringTheDialogWithdrawsItAndItsLateAnswerChangesNothing)
{
    AppLock& appLock = make(false);
    unlock();
    appLock.lock(Cause::byHand);
    EXPECT_EQ(authenticator.cancels, 1);
    EXPECT_FALSE(appLock.isAuthenticating());

    // The password was right, but it answers a dialog already withdrawn. The caller is still told
    // false, exactly once, and the session is not asked to open, since otherwise a lock could be
    // undone by a reply on its way.
    authenticator.reply(success());
    EXPECT_EQ(told, std::vector<bool>{false});
    EXPECT_TRUE(appLock.isLocked());
    EXPECT_EQ(session.count("unlock"), 0);
    EXPECT_EQ(appLock.failure(), std::nullopt);

    // The same for turning the lock off.
    preferences.setAppLockEnabled(true);
    std::vector<bool> disabled;
    // A withdrawn request to turn the lock off is likewise answered with false, and the late
    // success must not change the preference.
    appLock.setEnabled(false, [&](bool done) { disabled.push_back(done); });
    appLock.lock(Cause::byHand);
    authenticator.reply(success());
    EXPECT_EQ(disabled, std::vector<bool>{false});
    EXPECT_TRUE(preferences.appLockEnabled());
}

// After the password the drawer opens off the main thread (its keyring may
// not answer for minutes): the lock screen shows the unlock under way, the
// lock screen is told it may take the keyboard before the password window
// closes, and the outcome decides when it lands. A lock meanwhile does not
// wait for the opening: the drawer closes again as it lands, and no unlock
// starts while it has yet to.
TEST_F(AppLockTest, AfterThePasswordTheDrawerOpensOffTheMainThread)
{
    // Openings now wait in heldOpenings until landOpening(), which lets the test look at the lock
    // between the right password and the open drawer.
    session.holdOpenings = true;
    AppLock& appLock = make(false);
    int authenticated = 0;
    QObject::connect(&appLock, &AppLock::authenticated, [&authenticated] { ++authenticated; });
    unlock();
    authenticator.reply(success());
    // Signalled with the reply itself, while the opening is still held and the caller has not been
    // told anything.
    EXPECT_EQ(authenticated, 1);
    ASSERT_EQ(session.heldOpenings.size(), 1u);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(appLock.isLocked());
    EXPECT_TRUE(appLock.isAuthenticating());
    EXPECT_TRUE(appLock.isOpeningDrawer());
    session.landOpening();
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_FALSE(appLock.isLocked());
    EXPECT_FALSE(appLock.isAuthenticating());
    EXPECT_FALSE(appLock.isOpeningDrawer());

    // Locked while it opens.
    appLock.lock(Cause::byHand);
    // Only told and the session's calls are cleared. The authenticator's requests carry on, which
    // is why two are expected below: one from each half, and none from the unlock that is turned
    // away.
    told.clear();
    session.calls.clear();
    unlock();
    authenticator.reply(success());
    ASSERT_EQ(session.heldOpenings.size(), 1u);
    appLock.lock(Cause::walkAway);
    EXPECT_EQ(session.count("lock:appLock"), 0) << "the lock waits for no opening";
    unlock();
    EXPECT_EQ(told, std::vector<bool>{false}) << "no unlock while the last one's opening has yet to land";
    EXPECT_EQ(authenticator.requests.size(), 2u);
    session.landOpening();
    // The first false went to the unlock turned away during the opening. The second goes to the
    // caller whose opening did succeed but was overtaken by the lock.
    EXPECT_EQ(told, (std::vector<bool>{false, false}));
    EXPECT_EQ(session.count("unlock"), 1);
    // The session is locked only after the landing. Had it been left out, the session would be
    // open while the lock screen shows it locked.
    EXPECT_EQ(session.count("lock:appLock"), 1);
    EXPECT_FALSE(session.unlocked);
    EXPECT_TRUE(appLock.isLocked());
    EXPECT_FALSE(appLock.isOpeningDrawer());
    EXPECT_FALSE(appLock.isAuthenticating());
    EXPECT_EQ(appLock.failure(), std::nullopt);
}

TEST_F(AppLockTest, ALockWhileLockedAnnouncesAndAsksTheSessionButRecordsNothing)
{
    AppLock& appLock = make(false);
    unlock();
    // The record is removed so that any write would show. A lock that changes no state must not
    // bring it back.
    defaults.remove(leftLocked);
    lockedChanges = 0;

    appLock.lock(Cause::byHand);
    EXPECT_EQ(shut, std::vector<Cause>{Cause::byHand});
    EXPECT_EQ(authenticator.cancels, 1);
    // Preparation is called off before the session is locked, and the session is asked even though
    // it is closed already.
    EXPECT_EQ(session.calls, (std::vector<std::string>{"cancelPreparation", "lock:appLock"}));
    EXPECT_TRUE(appLock.isLocked());
    EXPECT_FALSE(defaults.isStored(leftLocked));
    EXPECT_EQ(lockedChanges, 0);
}

TEST_F(AppLockTest, ALockFromAnOpenDrawerClosesItAndClearsTheFailure)
{
    AppLock& appLock = make(true);
    preferences.setAppLockEnabled(true);
    // An open drawer cannot get a failure from unlocking, so one is made by failing the dialog for
    // turning the lock off. The empty callback shows that setEnabled accepts having nobody to
    // tell.
    appLock.setEnabled(false, {});
    authenticator.fail(Code::authenticationFailed);
    ASSERT_EQ(appLock.failure(), LockFailure::authentication());

    appLock.lock(Cause::byHand);
    EXPECT_EQ(shut, std::vector<Cause>{Cause::byHand});
    EXPECT_TRUE(appLock.isLocked());
    EXPECT_EQ(storedLeftLocked(), true);
    EXPECT_EQ(appLock.failure(), std::nullopt);
    EXPECT_EQ(session.calls, (std::vector<std::string>{"cancelPreparation", "lock:appLock"}));
}

TEST_F(AppLockTest, IdleTimeLocksOnlyWithTheLockOnATimeAndALoginPassword)
{
    using A = AuthenticationAvailability;
    // Each row that must not lock lacks just one of the three conditions: an idle time, the lock
    // turned on, or a login password.
    const struct {
        const char* name;
        bool enabled;
        double seconds;
        A availability;
        bool locks;
    } cases[] = {
        {"on, 300 s", true, 300, A::available, true},
        {"on, no idle time", true, 0, A::available, false},
        {"off", false, 300, A::available, false},
        {"no login password", true, 300, A::noPassword, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shut.clear();
        preferences.setAppLockEnabled(c.enabled);
        preferences.setAutoLockSeconds(c.seconds);
        authenticator.available = c.availability;
        AppLock& appLock = make(true);
        // A lock made over an open drawer starts no idle time by itself, so without this call no
        // row would lock.
        appLock.noteActivity();
        if (c.seconds == 0) {
            EXPECT_EQ(queue.waiting(), 0u);
        }
        // Stops half a second short of 300 and then goes to 300.5, so the lock must come neither
        // early nor late.
        queue.advance(299.5);
        EXPECT_FALSE(appLock.isLocked());
        queue.advance(1.0);
        EXPECT_EQ(appLock.isLocked(), c.locks);
        EXPECT_EQ(shut, c.locks ? std::vector<Cause>{Cause::idle} : std::vector<Cause>{});
        queue.advance(3600);
        lock.reset();
    }
}

TEST_F(AppLockTest, ActivityUnlockingAndChangedSettingsRestartTheIdleTime)
{
    preferences.setAppLockEnabled(true);
    AppLock& appLock = make(true);
    // Nothing runs until something arms it.
    queue.advance(600);
    EXPECT_FALSE(appLock.isLocked());

    // No idle time was set, so the default applies. The second activity comes at 200 seconds. At
    // 400 only 200 have passed since then and the drawer is open; at 500 the full 300 are reached
    // and it locks.
    appLock.noteActivity();
    queue.advance(200);
    appLock.noteActivity();
    queue.advance(200);
    EXPECT_FALSE(appLock.isLocked());
    queue.advance(100);
    EXPECT_TRUE(appLock.isLocked());
    // While locked, activity arms nothing.
    appLock.noteActivity();
    EXPECT_EQ(queue.waiting(), 0u);

    // Unlocking starts the idle time without any noteActivity. The times after it count from the
    // password's reply.
    unlock();
    authenticator.reply(success());
    queue.advance(299);
    // Changed at 299 seconds, and the new 60 count from this moment: 59 more leave the drawer open
    // and one more locks it. Counted from the unlock, the time would have been over at once.
    preferences.setAutoLockSeconds(60);
    queue.advance(59);
    EXPECT_FALSE(appLock.isLocked());
    queue.advance(1);
    EXPECT_TRUE(appLock.isLocked());

    unlock();
    authenticator.reply(success());
    // Turning the setting off ends the running idle time too, so an hour later the drawer is still
    // open.
    preferences.setAppLockEnabled(false);
    queue.advance(3600);
    EXPECT_FALSE(appLock.isLocked());
}

TEST_F(AppLockTest, TurningTheLockOffNeedsAuthenticationAndTurningItOnNone)
{
    // A dialog is shown only for going from on to off. Asking for the state that already holds
    // reports success, and a failed dialog reports false and leaves the preference on.
    const struct {
        const char* name;
        bool from;
        bool to;
        std::optional<Status> answer; // none: no dialog
        bool done;
        bool after;
    } cases[] = {
        {"on", false, true, std::nullopt, true, true},
        {"already on", true, true, std::nullopt, true, true},
        {"already off", false, false, std::nullopt, true, false},
        {"off", true, false, success(), true, false},
        {"off, cancelled", true, false, AuthenticationError(Code::userCancel), false, true},
        {"off, wrong password", true, false, AuthenticationError(Code::authenticationFailed), false, true},
    };
    // One lock serves all rows. The starting state is written straight to the preferences, which
    // needs no password, so a row does not depend on how the last one ended.
    AppLock& appLock = make(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setAppLockEnabled(c.from);
        authenticator.requests.clear();
        std::vector<bool> done;
        appLock.setEnabled(c.to, [&](bool d) { done.push_back(d); });
        // isAuthenticating speaks of unlocking only. In the last three rows a dialog is waiting at
        // this point and it is still false.
        EXPECT_FALSE(appLock.isAuthenticating());
        ASSERT_EQ(authenticator.requests.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_TRUE(done.empty());
            EXPECT_EQ(authenticator.requests[0].reason, strings.say("lockReasonDisable"));
            authenticator.reply(*c.answer);
        }
        EXPECT_EQ(done, std::vector<bool>{c.done});
        EXPECT_EQ(preferences.appLockEnabled(), c.after);
    }
}

TEST_F(AppLockTest, ARestoreShowsLockedAndEndsMatchingTheSession)
{
    // The last row locks during the commit. The session is locked once right then and once more
    // afterwards, because the commit brings the drawer back open and the earlier request has to
    // win. That is why "lock:appLock" stands there twice.
    const struct {
        const char* name;
        bool succeeds;
        bool openAfter;
        bool lockMeanwhile;
        bool locked;
        std::vector<std::string> calls;
    } cases[] = {
        {"committed", true, true, false, false, {"commit"}},
        {"failed, drawer reopened", false, true, false, false, {"commit"}},
        {"failed, drawer closed", false, false, false, true, {"commit"}},
        {"locked meanwhile", true, true, true, true, {"commit", "cancelPreparation", "lock:appLock", "lock:appLock"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setAppLockEnabled(true);
        AppLock& appLock = make(true);
        // Plants a failure on the open drawer, so the check at the end shows that a restore clears
        // it. The calls are cleared afterwards to leave only those of the restore.
        appLock.setEnabled(false, {});
        authenticator.fail(Code::authenticationFailed);
        session.calls.clear();
        session.commitOutcome = c.succeeds ? Result<RestoreReport>(RestoreReport{})
                                           : Result<RestoreReport>(VaultError::restoreAlreadyUsed());
        session.unlockedAfterCommit = c.openAfter;
        std::vector<bool> lockedDuring;
        std::optional<Result<RestoreReport>> second;
        // Runs in the middle of the commit, where the lock must show locked and have recorded it.
        // If the process ended here, the next launch would find the drawer left locked.
        session.duringCommit = [&] {
            lockedDuring.push_back(appLock.isLocked());
            lockedDuring.push_back(storedLeftLocked().value_or(false));
            // A second restore from inside the first must be turned away with restoreInProgress,
            // without a second "commit" reaching the session.
            appLock.restore(nullptr, {},
                            [&second](Result<RestoreReport> report) { second.emplace(std::move(report)); });
            if (c.lockMeanwhile)
                appLock.lock(Cause::byHand);
        };

        const Result<RestoreReport> report = restore(appLock);
        EXPECT_EQ(report.ok(), c.succeeds);
        if (!c.succeeds) {
            EXPECT_TRUE(report.error().is<VaultError>(VaultError::Code::restoreAlreadyUsed));
        }
        EXPECT_EQ(session.drainTimeout, 10.0);
        EXPECT_EQ(lockedDuring, (std::vector<bool>{true, true}));
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->error().is<VaultError>(VaultError::Code::restoreInProgress));
        EXPECT_EQ(session.calls, c.calls);
        EXPECT_EQ(appLock.isLocked(), c.locked);
        // Whatever the commit did, the lock and the session must agree at the end; a lock showing
        // open over a closed drawer would be the dangerous mismatch.
        EXPECT_EQ(appLock.isLocked(), !session.isUnlocked());
        EXPECT_EQ(storedLeftLocked(), c.locked);
        EXPECT_FALSE(appLock.isRestoring());
        EXPECT_EQ(appLock.failure(), std::nullopt);
        // The idle time runs again when the drawer came back open.
        queue.advance(300);
        // In the first two rows the default idle time locks the drawer here, with no activity
        // noted since the restore. In the other two it was locked already.
        EXPECT_TRUE(appLock.isLocked());
        lock.reset();
        // The callback refers to this row's locals, so it is dropped before they go out of scope.
        session.duringCommit = {};
    }
}

TEST_F(AppLockTest, NothingOpensTheDrawerDuringARestore)
{
    AppLock& appLock = make(false);
    // A dialog asked for before the commit began, answered during it.
    unlock();
    // The dialog from before the restore is answered with the right password during the commit.
    // Opening the drawer now would work on a vault that is being replaced, so the answer has to be
    // false. The second unlock gets false as well, and the request count stays at 1.
    session.duringCommit = [&] {
        authenticator.reply(success());
        // And one asked for during the commit: no dialog at all.
        unlock();
        EXPECT_EQ(authenticator.requests.size(), 1u);
    };
    // Leaves the drawer closed after the commit, so an open lock at the end could only have come
    // from one of the two unlocks.
    session.unlockedAfterCommit = false;
    ASSERT_OK(restore(appLock));
    EXPECT_EQ(told, (std::vector<bool>{false, false}));
    EXPECT_EQ(session.count("unlock"), 0);
    EXPECT_FALSE(appLock.isAuthenticating());
    EXPECT_TRUE(appLock.isLocked());

    // Afterwards unlocking works as before.
    unlock();
    authenticator.reply(success());
    EXPECT_EQ(told.back(), true);
    EXPECT_FALSE(appLock.isLocked());
}

TEST_F(AppLockTest, WalkingAwayLocksOnlyWithTheLockOnAndALoginPassword)
{
    using A = AuthenticationAvailability;
    // The cause is announced in every row, but the session is locked only when the lock is on and
    // a login password exists; otherwise it is told to purge. Authentication that is merely
    // unavailable still locks, unlike a missing password.
    const struct {
        const char* name;
        bool enabled;
        A availability;
        bool locks;
        std::vector<std::string> calls;
    } cases[] = {
        {"lock off", false, A::available, false, {"purge"}},
        {"no login password", true, A::noPassword, false, {"purge"}},
        {"lock on", true, A::available, true, {"cancelPreparation", "lock:appLock"}},
        {"lock on, authentication unavailable", true, A::unavailable, true, {"cancelPreparation", "lock:appLock"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shut.clear();
        preferences.setAppLockEnabled(c.enabled);
        authenticator.available = c.availability;
        AppLock& appLock = make(true);
        session.calls.clear();
        session.walkAway();
        EXPECT_EQ(shut, std::vector<Cause>{Cause::walkAway});
        EXPECT_EQ(session.calls, c.calls);
        EXPECT_EQ(appLock.isLocked(), c.locks);
        lock.reset();
    }
    // Once the lock is gone, the session's handler does nothing.
    session.calls.clear();
    // The session outlives the lock and can still call the handler it was given, which must notice
    // that the lock is gone and not touch it.
    session.walkAway();
    EXPECT_TRUE(session.calls.empty());
}

TEST_F(AppLockTest, TheLockScreenSentences)
{
    // For a vault failure the sentence is the text handed in, unchanged. The other kinds take
    // theirs from the catalogue, and the flag of unavailable chooses between two of them.
    const struct {
        LockFailure failure;
        QString sentence;
    } cases[] = {
        {LockFailure::unavailable(true), strings.say("settingsLockUnavailable")},
        {LockFailure::unavailable(false), strings.say("lockAuthenticationUnavailable")},
        {LockFailure::authentication(), strings.say("lockFailed")},
        {LockFailure::vault(QStringLiteral("The drawer is damaged."), true), QStringLiteral("The drawer is damaged.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        EXPECT_EQ(c.failure.sentence(strings), c.sentence);
        // Every one is a text of the catalogue, not its key.
        EXPECT_TRUE(c.sentence.contains(u' '));
    }
    EXPECT_NE(LockFailure::unavailable(true), LockFailure::unavailable(false));
    // The flag does not appear in the sentence but counts in the comparison, so two failures that
    // read the same can still differ.
    EXPECT_NE(LockFailure::vault(QStringLiteral("a"), true), LockFailure::vault(QStringLiteral("a"), false));
    EXPECT_EQ(LockFailure::vault(QStringLiteral("a"), true), LockFailure::vault(QStringLiteral("a"), true));
}

} // namespace appLockTest
