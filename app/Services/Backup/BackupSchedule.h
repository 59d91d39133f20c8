#pragma once

#include "app/Services/Backup/BackupPolicy.h"
#include "core/Platform/Time.h"

#include <cstdint>
#include <optional>

namespace pelk {

// One destination's situation at the moment of a decision.
struct BackupState {
    std::int64_t revision = 0;
    std::optional<std::int64_t> recordedRevision;
    std::optional<Date> lastWriteAt;
    std::optional<Date> lastSuccessAt;
    bool owed = false;
    bool busy = false;
    std::optional<Date> roundStartedAt;
    std::optional<Date> lastRoundStartedAt;
    std::optional<Date> lastVerificationRunAt;
};

// What to start for a destination now.
struct BackupDecision {
    enum class Kind { wait, backUp, verify };
    Kind kind = Kind::wait;
    // For `verify`: the runs left in the current cycle, at least 1.
    int runsLeft = 0;

    static BackupDecision wait() { return {}; }
    static BackupDecision backUp() { return {Kind::backUp, 0}; }
    static BackupDecision verify(int runsLeft) { return {Kind::verify, runsLeft}; }
    friend bool operator==(const BackupDecision&, const BackupDecision&) = default;
};

namespace BackupSchedule {

// Whether to back up, verify or wait: pure, reads no clock.
BackupDecision decide(const BackupState& state, Date now, const BackupPolicy& policy);

} // namespace BackupSchedule

} // namespace pelk
