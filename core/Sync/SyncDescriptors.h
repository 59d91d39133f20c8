#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// "group.json": written once by the group's founder; its values never
// change, and a member only writes the text it read back over a copy that
// arrived damaged.
struct SyncGroupInfo {
    Uuid groupId;
    std::int64_t minReaderFormat = 1;
    std::int64_t createdAt = 0; // milliseconds since 1970
    std::string keyId;

    // Sorted keys, the UUID in upper case.
    std::string json() const;
    // Every key required; others ignored; any case of UUID text.
    static Result<SyncGroupInfo> decode(std::string_view text);

    friend bool operator==(const SyncGroupInfo&, const SyncGroupInfo&) = default;
};

// "device.json" of one member device.
struct SyncDeviceInfo {
    Uuid deviceId;
    std::string name;
    std::int64_t format = 1;
    std::optional<std::int64_t> minReaderFormat;
    std::optional<bool> left;

    // Sorted keys; absent fields left out, never null.
    std::string json() const;
    // deviceId, name and format required; a missing or null optional
    // field reads as absent.
    static Result<SyncDeviceInfo> decode(std::string_view text);

    friend bool operator==(const SyncDeviceInfo&, const SyncDeviceInfo&) = default;
};

} // namespace pelk
