#pragma once

#include "core/Platform/Time.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pelk {

// A file recently touched on this computer, offered in the panel's default
// list. The recent-files service finds them; the store passes them through.
struct RecentFile {
    std::filesystem::path url; // the file's path
    QString name{};
    Date touchedAt{};
    std::string contentType{}; // a uniform type identifier, e.g. "public.png"
    std::optional<std::int64_t> byteSize{};
    friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

} // namespace pelk
