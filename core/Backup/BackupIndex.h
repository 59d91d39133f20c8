#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// "backup.json" of a writer folder: the key generations its snapshots may
// be sealed with (salt and rounds, never a key), the one new snapshots use,
// and how far a re-sealing has come. Compact JSON with sorted keys.
struct BackupIndex {
    struct Generation {
        std::int64_t generation = 0;
        Bytes salt;
        std::uint32_t rounds = 0;
        friend bool operator==(const Generation&, const Generation&) = default;
    };
    struct Rewrap {
        std::int64_t from = 0;
        std::int64_t to = 0;
        std::vector<Uuid> done; // snapshots already re-sealed with `to`
        friend bool operator==(const Rewrap&, const Rewrap&) = default;
    };

    std::int64_t format = 1;
    Uuid writerID;
    std::vector<Generation> generations;
    std::int64_t currentGeneration = 0;
    std::optional<Rewrap> rewrapping;

    // None when no file is at `url`; any other failure to read or decode is
    // BackupError::damagedIndex naming `url`.
    [[nodiscard]] static Result<std::optional<BackupIndex>> load(const std::filesystem::path& url);
    // Replaces the file crash-safely.
    [[nodiscard]] Status save(const std::filesystem::path& url) const;

    std::string encoded() const;
    [[nodiscard]] static Result<BackupIndex> decode(std::string_view text);

    friend bool operator==(const BackupIndex&, const BackupIndex&) = default;
};

} // namespace pelk
