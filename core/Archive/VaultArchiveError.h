/*
 * Declares one error type for archive failures, in which a code says what went wrong and at most
 * one accompanying field says with which value. Callers obtain it from the static factories, and
 * description() reads it back as text.
 */
#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace pelk {

// The failures of archive files: reading, writing, keys and snapshots.
struct VaultArchiveError final : ErrorInfo {
    // Scoped, because the factories below reuse the enumerators' names. A new code needs a factory
    // and a case in description().
    enum class Code {
        unsupportedFormat,
        unsupportedKDF,
        damaged,
        unexpectedContent,
        cannotRead,
        cannotWrite,
        otherGeneration,
        notAnArchive,
        wrongPassword,
        emptyPassword,
        isSnapshot,
        notASnapshot,
    };
    // Decides which field below is meaningful; the others keep their defaults.
    Code code;
    std::int64_t format = 0;     // unsupportedFormat
    std::uint32_t rounds = 0;    // unsupportedKDF
    std::string reason;          // damaged
    std::string name;            // unexpectedContent
    std::filesystem::path url;   // cannotRead, cannotWrite
    std::int64_t generation = 0; // otherGeneration

    // Leaves the payload at its defaults: built directly with Code::unsupportedFormat, the message
    // would speak of format 0. Codes with a payload go through their factory.
    explicit VaultArchiveError(Code c) : code(c) { }

    static VaultArchiveError unsupportedFormat(std::int64_t format);
    static VaultArchiveError unsupportedKDF(std::uint32_t rounds);
    static VaultArchiveError damaged(std::string reason);
    static VaultArchiveError unexpectedContent(std::string name);
    static VaultArchiveError cannotRead(std::filesystem::path url);
    static VaultArchiveError cannotWrite(std::filesystem::path url);
    static VaultArchiveError otherGeneration(std::int64_t generation);
    static VaultArchiveError notAnArchive() { return VaultArchiveError(Code::notAnArchive); }
    static VaultArchiveError wrongPassword() { return VaultArchiveError(Code::wrongPassword); }
    static VaultArchiveError emptyPassword() { return VaultArchiveError(Code::emptyPassword); }
    static VaultArchiveError isSnapshot() { return VaultArchiveError(Code::isSnapshot); }
    static VaultArchiveError notASnapshot() { return VaultArchiveError(Code::notASnapshot); }

    std::string description() const override;
};

} // namespace pelk
