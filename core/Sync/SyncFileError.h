/*
 * Describes why a sync file was refused, as a code with a format number or a reason text where the
 * code needs one. The static makers pair each code with its detail, so code that refuses a file
 * returns their result directly as its error.
 */
#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <string>

namespace pelk {

// Why a sync file was refused. No description carries key material.
struct SyncFileError final : ErrorInfo {
    enum class Code { newerFormat, undecodable, misplaced, notSyncFile, malformedHeader, unreadable };
    Code code;
    std::int64_t format = 0; // newerFormat, undecodable: the file's format
    std::string reason;      // misplaced

    // Codes without a detail keep format 0 and an empty reason, so read those fields only for the
    // codes named beside them.
    explicit SyncFileError(Code c, std::int64_t f = 0, std::string r = {})
        : code(c), format(f), reason(std::move(r)) { }
    static SyncFileError newerFormat(std::int64_t format) { return SyncFileError(Code::newerFormat, format); }
    static SyncFileError undecodable(std::int64_t format) { return SyncFileError(Code::undecodable, format); }
    static SyncFileError misplaced(std::string reason) { return SyncFileError(Code::misplaced, 0, std::move(reason)); }
    static SyncFileError notSyncFile() { return SyncFileError(Code::notSyncFile); }
    static SyncFileError malformedHeader() { return SyncFileError(Code::malformedHeader); }
    static SyncFileError unreadable() { return SyncFileError(Code::unreadable); }

    std::string description() const override;
};

} // namespace pelk
