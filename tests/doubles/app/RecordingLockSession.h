#pragma once

#include "app/Model/LockSession.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace pelk::test {

// A drawer owner that records what it is asked, in order ("unlock",
// "lock:appLock", "purge", "commit", "cancelPreparation"), and answers as the
// test set it up.
class RecordingLockSession final : public LockSession {
public:
    std::vector<std::string> calls;
    bool unlocked = false;
    // What the next unlocks give; success opens the drawer.
    Status unlockOutcome;
    // What a commit gives, whether the drawer is open after it (either
    // way), and what runs in its middle: the events a commit lets run while
    // it waits.
    Result<RestoreReport> commitOutcome = RestoreReport{};
    bool unlockedAfterCommit = true;
    std::function<void()> duringCommit;
    double drainTimeout = 0;
    std::function<void()> onWalkAway;

    bool isUnlocked() const override { return unlocked; }

    Status unlock(bool reportRollback) override
    {
        calls.push_back(reportRollback ? "unlock" : "unlock:quiet");
        if (unlockOutcome)
            unlocked = true;
        return unlockOutcome;
    }

    // Answers at once, as `unlock` does, unless `holdOpenings`: the opening
    // then waits in `heldOpenings` until the test lands it.
    void unlockInBackground(MainQueue&, bool reportRollback, std::function<void(Status)> then) override
    {
        if (!holdOpenings)
            return then(unlock(reportRollback));
        heldOpenings.push_back([this, reportRollback, then = std::move(then)] { then(unlock(reportRollback)); });
    }
    bool holdOpenings = false;
    std::vector<std::function<void()>> heldOpenings;
    // Lands the oldest held opening.
    void landOpening()
    {
        auto landing = std::move(heldOpenings.front());
        heldOpenings.erase(heldOpenings.begin());
        landing();
    }

    void lock(LockReason reason) override
    {
        calls.push_back(reason == LockReason::appLock       ? "lock:appLock"
                        : reason == LockReason::termination ? "lock:termination"
                                                            : "lock:replacement");
        unlocked = false;
    }

    void purgePlaintext() override { calls.push_back("purge"); }

    // Commits at once; the outcome comes through `main`, as the session's.
    void commitRestore(MainQueue& main, const std::shared_ptr<StagedRestore>&, double timeout,
                       const VaultRestore::PrepareStaged&, Committed then) override
    {
        calls.push_back("commit");
        drainTimeout = timeout;
        unlocked = false;
        if (duringCommit)
            duringCommit();
        unlocked = unlockedAfterCommit;
        main.post([then = std::move(then), outcome = commitOutcome] { then(outcome); });
    }

    void cancelRestorePreparation() override { calls.push_back("cancelPreparation"); }

    void setOnWalkAway(std::function<void()> handler) override { onWalkAway = std::move(handler); }

    // The user walks away, as the session reports it.
    void walkAway()
    {
        if (onWalkAway)
            onWalkAway();
    }

    int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

} // namespace pelk::test
