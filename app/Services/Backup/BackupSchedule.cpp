#include "app/Services/Backup/BackupSchedule.h"

#include "core/Backup/VerificationLedger.h"

#include <algorithm>
#include <cmath>

namespace pelk::BackupSchedule {

namespace {
constexpr double secondsPerDay = 86400;
}

BackupDecision decide(const BackupState& state, Date now, const BackupPolicy& policy)
{
    if (state.busy)
        return BackupDecision::wait();
    const auto elapsed = [&](Date since) { return now.secondsSince(since); };

    const bool dirty = !state.recordedRevision || state.revision != *state.recordedRevision;
    if (dirty) {
        const bool quietOver = !state.lastWriteAt || elapsed(*state.lastWriteAt) >= policy.quiet;
        // A last success dated beyond one spacing ahead was made while the
        // clock ran fast; kept, it would hold every backup off until the
        // clock caught up.
        const bool successAhead = state.lastSuccessAt && elapsed(*state.lastSuccessAt) < -policy.spacing;
        const bool due = state.owed || !state.recordedRevision || !state.lastSuccessAt || successAhead
                         || elapsed(*state.lastSuccessAt) >= policy.spacing;
        if (quietOver && due)
            return BackupDecision::backUp();
    }
    if (!state.lastSuccessAt)
        return BackupDecision::wait();
    if (state.lastVerificationRunAt && elapsed(*state.lastVerificationRunAt) < policy.verificationSpacing)
        return BackupDecision::wait();

    Date roundStart = now;
    if (state.roundStartedAt)
        roundStart = *state.roundStartedAt;
    else if (state.lastRoundStartedAt) {
        const double since = elapsed(*state.lastRoundStartedAt);
        // Likewise, a finished cycle dated beyond a cycle ahead would rest
        // for ever.
        if (since < VerificationPace::cycle && since >= -VerificationPace::cycle)
            return BackupDecision::wait();
    }
    const double remaining =
        std::max(roundStart.secondsSince1970 + VerificationPace::cycle - now.secondsSince1970, 0.0);
    const double runs = std::trunc(remaining / secondsPerDay * policy.verificationRunsPerDay);
    return BackupDecision::verify(std::max(static_cast<int>(runs), 1));
}

} // namespace pelk::BackupSchedule
