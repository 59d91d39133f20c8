#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// What was last seen of each blob and snapshot of one backup folder and when
// it was last proved intact, how far the verification cycle has got, and what
// the last backup recorded. Kept outside the folder; times are milliseconds
// since 1970. Compact JSON with sorted keys; absent optional fields are left
// out, never null.
struct VerificationLedger {
    enum class State { ok, unrepairable, unreferenced };

    struct BlobRecord {
        std::optional<std::string> digest; // lower-case hex
        std::int64_t size = 0;
        std::int64_t modified = 0; // 0 when unknown
        std::optional<std::int64_t> verifiedAt;
        State state = State::ok;
        friend bool operator==(const BlobRecord&, const BlobRecord&) = default;
    };

    struct SnapshotRecord {
        std::int64_t size = 0;
        std::int64_t modified = 0;
        std::optional<std::int64_t> verifiedAt;
        bool readable = false;
        std::optional<std::string> failure;
        friend bool operator==(const SnapshotRecord&, const SnapshotRecord&) = default;
    };

    // The last backup.
    struct Status {
        std::int64_t revision = 0;
        std::int64_t at = 0;
        std::int64_t totalSize = 0;
        std::vector<Uuid> missing;
        std::vector<Uuid> damaged;
        std::optional<std::string> snapshot; // its file name
        friend bool operator==(const Status&, const Status&) = default;
    };

    // A backup that failed, as earlier versions kept it here: when it ended
    // and the words it was told in. Still read and shown (until a backup
    // succeeds, which clears it); failures are now kept on pelk's own side
    // (`FailedBackups`), since this ledger lies on the backup disk.
    struct Failure {
        std::int64_t at = 0;
        std::string text;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    std::map<std::string, BlobRecord> blobs;         // by the blob id's upper-case text
    std::map<std::string, SnapshotRecord> snapshots; // by file name
    std::optional<std::int64_t> cycleStartedAt;
    std::optional<std::int64_t> lastCycleStartedAt;
    std::optional<std::int64_t> lastFullCycleAt;
    std::optional<Status> lastBackup;
    // Newer than `lastBackup` whenever set: a successful backup clears it.
    std::optional<Failure> lastFailure;

    // Never fails: a file that cannot be read or decoded, even for one bad
    // record, reads as an empty ledger.
    static VerificationLedger load(const std::filesystem::path& url);
    // Makes the parent folders, then replaces the file crash-safely.
    [[nodiscard]] pelk::Status save(const std::filesystem::path& url) const;

    // Ids of the blobs recorded unrepairable, ascending; keys that are not a
    // UUID text are skipped.
    std::vector<Uuid> unrepairable() const;

    std::string encoded() const;
    [[nodiscard]] static Result<VerificationLedger> decode(std::string_view text);

    friend bool operator==(const VerificationLedger&, const VerificationLedger&) = default;
};

std::string_view rawValue(VerificationLedger::State state);

// How a verification cycle is spread over runs.
namespace VerificationPace {

// One cycle proves every blob and snapshot once, in this many seconds.
constexpr double cycle = 604800;
constexpr std::int64_t defaultMinimum = 1048576;

// The bytes one run may read: the remaining bytes shared over the runs
// left (at least one), rounded up, and never less than `minimum`.
std::int64_t budget(std::int64_t remaining, std::int64_t runsLeft, std::int64_t minimum = defaultMinimum);

} // namespace VerificationPace

} // namespace pelk
