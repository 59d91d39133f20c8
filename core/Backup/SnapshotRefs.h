#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// "refs.json" of a snapshot: for every attachment of its database, either
// the blob in the writer folder's "blobs" (size and digest when copied) or
// why there is none. Every attachment is named in exactly one list.
struct SnapshotRefs {
    static constexpr std::string_view fileName = "refs.json";
    // The largest such file a reader takes in.
    static constexpr std::size_t largestFileBytes = 64 * 1024 * 1024;

    struct Blob {
        Uuid id;
        std::int64_t size = 0; // 0 when unreadable
        std::string digest;    // SHA-256 of the blob file, lower-case hex
        friend bool operator==(const Blob&, const Blob&) = default;
    };

    std::vector<Blob> blobs;
    std::vector<Uuid> missing; // no blob file in the drawer
    std::vector<Uuid> damaged; // the drawer's blob failed its integrity check

    // Every id the record names.
    std::set<Uuid> ids() const;

    // Compact, sorted keys, each list in ascending order of its ids' text.
    std::string encoded() const;
    // Every key required; unknown keys ignored. JsonError or DecodingError.
    [[nodiscard]] static Result<SnapshotRefs> decode(std::string_view text);

    friend bool operator==(const SnapshotRefs&, const SnapshotRefs&) = default;
};

} // namespace pelk
