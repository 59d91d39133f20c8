#pragma once

#include "core/Platform/Bytes.h"
#include "core/Sync/SyncWriterRecord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The numbered logs and snapshots found in a device's own folder, each with
// its digest, or none when the file is there but could not be read.
struct SyncOwnListing {
    std::map<std::int64_t, std::optional<Bytes>> logs;
    std::map<std::int64_t, std::optional<Bytes>> snapshots;

    struct Verdict {
        enum class Kind {
            consistent, // the folder holds what the record says; the stale files may go
            foreign,    // a file this device did not write: another writer uses its identity
            missing,    // a file this device wrote is gone or not downloaded
        };
        Kind kind = Kind::consistent;
        std::vector<std::int64_t> staleLogs;      // consistent, ascending
        std::vector<std::int64_t> staleSnapshots; // consistent, ascending
        std::string reason;                       // foreign, missing

        static Verdict consistent(std::vector<std::int64_t> logs, std::vector<std::int64_t> snapshots);
        static Verdict foreign(std::string reason) { return {Kind::foreign, {}, {}, std::move(reason)}; }
        static Verdict missing(std::string reason) { return {Kind::missing, {}, {}, std::move(reason)}; }
        friend bool operator==(const Verdict&, const Verdict&) = default;
    };

    // Foreign findings come before missing ones; the smallest offending
    // number is named. Never fails.
    Verdict classify(const SyncWriterRecord& record) const;

    friend bool operator==(const SyncOwnListing&, const SyncOwnListing&) = default;
};

} // namespace pelk
