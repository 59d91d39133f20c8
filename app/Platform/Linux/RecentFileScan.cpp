/*
 * Finds recently used, added or changed files by walking folders and then adding what the
 * recently-used list names. run() walks each scope with walk(), which turns directory entries into
 * items through itemFor(); it then puts the list's remaining paths through the same itemFor(), so
 * both sources obey the same date and type rules. The set of seen paths joins the two passes, and
 * one TypeCache serves the whole run. Entries that cannot be opened or queried are skipped, so a
 * scan returns what it could read and reports no error.
 */
#include "app/Platform/Linux/RecentFileScan.h"

#include "core/Model/ContentType.h"
#include "core/Platform/FileIO.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace pelk {

namespace {

// Links are described themselves rather than their targets, automount points are not triggered,
// and cached attributes are accepted, so that a network file system need not be asked for each
// entry.
constexpr unsigned statxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
constexpr unsigned statxMask = STATX_TYPE | STATX_MTIME | STATX_BTIME | STATX_SIZE;

Date dateOf(const struct statx_timestamp& stamp)
{
    return {static_cast<double>(stamp.tv_sec) + static_cast<double>(stamp.tv_nsec) / 1e9};
}

bool isHidden(const char* name) { return name[0] == '.'; }

bool recentEnough(const RecentFileItem& item, Date since)
{
    // One recent date is enough: an old photo copied today passes by its birth time although its
    // content date is years back. Dates that are not known are passed over.
    for (const auto& date : {item.lastUsed, item.dateAdded, item.contentChanged})
        if (date && *date >= since)
            return true;
    return false;
}

// Types by extension, looked up once per scan: a folder of thousands of
// photos has one extension.
class TypeCache {
public:
    std::optional<std::string> typeOf(const fs::path& path)
    {
        const std::string extension = path.extension().string();
        if (extension.empty())
            return RecentFileScan::contentType(path);
        // A failed lookup is cached too, as an empty value, so an unknown extension is not
        // searched for here again; only the per-file lookup below is repeated.
        auto found = m_byExtension.find(extension);
        if (found == m_byExtension.end()) {
            std::optional<std::string> known;
            if (auto type = ContentType::forExtension(std::string_view(extension).substr(1), ContentType::item()))
                known = std::string(type->identifier());
            found = m_byExtension.emplace(extension, std::move(known)).first;
        }
        // Extensions of no type of ours are looked up by MIME type, per file.
        return found->second ? found->second : RecentFileScan::contentType(path);
    }

private:
    std::unordered_map<std::string, std::optional<std::string>> m_byExtension;
};

// The item for an entry the walk or the list found, or none for things that
// are not files, folders or links. The display name is left to the reader:
// it is the file's name.
std::optional<RecentFileItem> itemFor(const fs::path& path, const struct statx& status, const RecentlyUsedList& used,
                                      Date since, TypeCache& types)
{
    const mode_t mode = status.stx_mode;
    if (!S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode))
        return std::nullopt;
    RecentFileItem item;
    // The mask tells which fields the file system really filled in. Birth time in particular is
    // missing on some, and then dateAdded stays unset instead of becoming a date in 1970.
    if (status.stx_mask & STATX_MTIME)
        item.contentChanged = dateOf(status.stx_mtime);
    if (status.stx_mask & STATX_BTIME)
        item.dateAdded = dateOf(status.stx_btime);
    // The lookup compares path text exactly, so a file reached under another spelling or through a
    // link gets no last-used date.
    auto found = used.lastUsed().find(path.native());
    if (found != used.lastUsed().end())
        item.lastUsed = found->second;
    // Tested before the type is looked up, because that may read the file's content and most of
    // the cost would go to old files.
    if (!recentEnough(item, since))
        return std::nullopt;
    item.path = path;
    if (S_ISREG(mode) && (status.stx_mask & STATX_SIZE))
        item.byteSize = static_cast<std::int64_t>(status.stx_size);
    if (S_ISDIR(mode))
        item.contentType = std::string(ContentType::folder().identifier());
    else if (S_ISLNK(mode))
        item.contentType = "public.symlink";
    else
        item.contentType = types.typeOf(path);
    return item;
}

// Walks one scope breadth first, so the entry limit keeps the shallow part.
void walk(const fs::path& scope, int depth, std::size_t limit, const RecentlyUsedList& used, Date since,
          TypeCache& types, std::vector<RecentFileItem>& out, std::unordered_set<std::string>& seen)
{
    struct Pending {
        fs::path folder;
        int level; // of the folder's entries
    };
    // Level 1 is the scope's own entries. With depth 4, folders found at levels 1 to 3 are queued,
    // while one found at level 4 is reported but not opened.
    std::deque<Pending> pending{{scope, 1}};
    std::size_t entries = 0;
    while (!pending.empty() && entries < limit) {
        const Pending next = std::move(pending.front());
        pending.pop_front();
        // O_NOFOLLOW also covers a folder that was replaced by a link after it was queued.
        FileIO::Descriptor folder(::open(next.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.valid())
            continue;
        DIR* listing = ::fdopendir(folder.get());
        if (!listing)
            continue;
        // Ownership passes to the listing only once fdopendir() has succeeded; before that the
        // descriptor closes itself on the early continue.
        static_cast<void>(folder.release()); // closedir closes it
        while (entries < limit) {
            errno = 0;
            const dirent* entry = ::readdir(listing);
            if (!entry)
                break;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            // Counted before statx() and the date test, so the limit bounds the work done and not
            // the number of results. The count runs on across all folders of the scope.
            ++entries;
            struct statx status { };
            if (::statx(::dirfd(listing), name, static_cast<int>(statxFlags), statxMask, &status) != 0)
                continue;
            fs::path path = next.folder / name;
            if (S_ISDIR(status.stx_mode) && !isHidden(name) && next.level < depth)
                pending.push_back({path, next.level + 1});
            if (auto item = itemFor(path, status, used, since, types)) {
                // With an empty list there is nothing to compare against later, so the copies of
                // the paths are saved.
                if (!used.lastUsed().empty())
                    seen.insert(path.native());
                out.push_back(std::move(*item));
            }
        }
        ::closedir(listing);
    }
}

bool isInside(const std::string& path, const fs::path& scope)
{
    const std::string& folder = scope.native();
    // The separator must follow the scope's name: for the scope "/a/b", "/a/bc" has the same first
    // four characters but "c" at index 4, so it is outside. The scope itself is not inside either.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

std::vector<RecentFileItem> RecentFileScan::run(const std::vector<fs::path>& scopes, Date since,
                                                const RecentlyUsedList& used) const
{
    std::vector<RecentFileItem> out;
    std::unordered_set<std::string> seen; // only needed against the list's entries
    TypeCache types;
    for (const fs::path& scope : scopes)
        walk(scope, depth, entriesPerScope, used, since, types, out, seen);
    for (const auto& [path, date] : used.lastUsed()) {
        // Only the list's own date counts at this point. A file the walk missed is not looked up
        // when its last use is older than `since`, even if its content is newer.
        if (date < since || seen.count(path))
            continue;
        const bool inScope = std::any_of(scopes.begin(), scopes.end(),
                                         [&path = path](const fs::path& scope) { return isInside(path, scope); });
        if (!inScope)
            continue;
        struct statx status { };
        // The list may name files deleted since; these fail here and are dropped.
        if (::statx(AT_FDCWD, path.c_str(), static_cast<int>(statxFlags), statxMask, &status) != 0)
            continue;
        if (auto item = itemFor(fs::path(path), status, used, since, types)) {
            seen.insert(path);
            out.push_back(std::move(*item));
        }
    }
    // Equal dates keep the order in which the items were found. An item without a content date
    // compares as a default Date.
    std::stable_sort(out.begin(), out.end(), [](const RecentFileItem& a, const RecentFileItem& b) {
        return a.contentChanged.value_or(Date{}) > b.contentChanged.value_or(Date{});
    });
    return out;
}

std::vector<fs::path> RecentFileScan::firstLevelFolders(const std::vector<fs::path>& scopes)
{
    std::vector<fs::path> folders;
    for (const fs::path& scope : scopes) {
        std::error_code error;
        for (fs::directory_iterator it(scope, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            // is_directory() follows links, so a link to a folder has to be ruled out separately.
            if (!name.empty() && name[0] != '.' && it->is_directory(error) && !it->is_symlink(error))
                folders.push_back(it->path());
        }
    }
    return folders;
}

std::optional<std::string> RecentFileScan::contentType(const fs::path& path)
{
    std::string extension = path.extension().string();
    if (!extension.empty()) {
        if (auto type = ContentType::forExtension(std::string_view(extension).substr(1), ContentType::item()))
            return std::string(type->identifier());
    }
    // QMimeDatabase is safe to use from any thread.
    const QMimeDatabase mimes;
    // May open the file and read its beginning when the name does not settle the type, which is
    // why the extension is tried first.
    const QMimeType mime = mimes.mimeTypeForFile(QString::fromStdString(path.string()));
    QStringList names{mime.name()};
    names += mime.allAncestors();
    for (const QString& name : names) {
        // The names run from the specific type to its ancestors, so the closest one that
        // ContentType knows wins. A match that is merely ContentType::data() is passed over, and
        // the result may then be none.
        if (auto type = ContentType::forMimeType(name.toStdString()); type && *type != ContentType::data())
            return std::string(type->identifier());
    }
    return std::nullopt;
}

} // namespace pelk
