#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace pelk {

// The failures of backup folders. `cancelled` is also the one cancellation
// error of every long operation in the core: callers recognise a
// cancellation by this case alone.
struct BackupError final : ErrorInfo {
    enum class Code {
        blobUnavailable,
        olderGeneration,
        damagedIndex,
        inconsistentSnapshot,
        notABackupFolder,
        cancelled,
        attachmentsKeptChanging,
    };
    Code code;
    Uuid attachmentId;           // blobUnavailable
    std::int64_t generation = 0; // olderGeneration
    std::int64_t current = 0;    // olderGeneration
    std::filesystem::path url;   // damagedIndex, notABackupFolder
    std::string detail;          // inconsistentSnapshot

    explicit BackupError(Code c) : code(c) { }

    static BackupError cancelled() { return BackupError(Code::cancelled); }
    static BackupError blobUnavailable(Uuid id);
    static BackupError olderGeneration(std::int64_t generation, std::int64_t current);
    static BackupError damagedIndex(std::filesystem::path url);
    static BackupError inconsistentSnapshot(std::string detail);
    static BackupError notABackupFolder(std::filesystem::path url);
    static BackupError attachmentsKeptChanging() { return BackupError(Code::attachmentsKeptChanging); }

    std::string description() const override;
};

inline bool isCancellation(const Error& e) { return e.is<BackupError>(BackupError::Code::cancelled); }

// An attachment that a staged restore lists but could not bring back.
struct UnavailableAttachment {
    enum class Reason { missing, damaged, missingWhenBackedUp, damagedWhenBackedUp };
    Uuid id;
    std::string fileName;
    Reason reason = Reason::missing;
    friend bool operator==(const UnavailableAttachment&, const UnavailableAttachment&) = default;
};

} // namespace pelk
