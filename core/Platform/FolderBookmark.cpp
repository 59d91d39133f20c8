/*
 * Turns a folder into a record of its resolved path, device and inode, and later checks that
 * record against the disk. `make` and `resolve` share one lookup, so the stored and the fresh
 * identity are taken the same way. `encoded` and `decode` carry the three fields through JSON
 * without touching the disk.
 */
#include "core/Platform/FolderBookmark.h"

#include "core/Platform/FileTree.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace pelk {

namespace {

constexpr const char* pathKey = "path";
constexpr const char* deviceKey = "device";
constexpr const char* inodeKey = "inode";

// The folder at `path` with every link resolved and its identity; errno
// tells why not.
std::optional<FolderBookmark> lookUp(const fs::path& path)
{
    // Given a null buffer, realpath allocates its result, which must be released with free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    struct stat status { };
    if (::stat(real.get(), &status) != 0)
        return std::nullopt;
    if (!S_ISDIR(status.st_mode)) {
        // The stat succeeded, so nothing has set errno for this case.
        errno = ENOTDIR;
        return std::nullopt;
    }
    return FolderBookmark{fs::path(real.get()), static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace

Result<FolderBookmark> FolderBookmark::make(const fs::path& folder)
{
    auto found = lookUp(folder);
    if (!found)
        return posixError("bookmark", folder.string());
    return *found;
}

std::optional<FolderBookmark> FolderBookmark::decode(std::string_view record)
{
    auto parsed = parseJson(record);
    if (!parsed.ok() || !parsed.value().is_object())
        return std::nullopt;
    const Json& json = parsed.value();
    auto path = json.find(pathKey);
    auto device = json.find(deviceKey);
    auto inode = json.find(inodeKey);
    if (path == json.end() || device == json.end() || inode == json.end())
        return std::nullopt;
    // A negative, fractional or quoted number fails here: -1 and 3.0 yield none, 0 passes.
    if (!path->is_string() || !device->is_number_unsigned() || !inode->is_number_unsigned())
        return std::nullopt;
    fs::path folder(path->get<std::string>());
    if (!folder.is_absolute())
        return std::nullopt;
    return FolderBookmark{std::move(folder), device->get<std::uint64_t>(), inode->get<std::uint64_t>()};
}

std::string FolderBookmark::encoded() const
{
    Json json = Json::object();
    json[pathKey] = path.string();
    json[deviceKey] = device;
    json[inodeKey] = inode;
    return dumpJson(json);
}

std::optional<FolderBookmark::Resolved> FolderBookmark::resolve() const
{
    auto now = lookUp(path);
    if (!now)
        return std::nullopt;
    // An inode number is unique only within its device, so both must match: device 5, inode 40
    // against device 5, inode 41 is stale.
    const bool same = now->device == device && now->inode == inode;
    return Resolved{now->path, same ? Standing::current : Standing::stale};
}

} // namespace pelk
