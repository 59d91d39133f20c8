#pragma once

#include "app/Platform/Linux/RecentlyUsedList.h"
#include "app/Platform/RecentFileIndex.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace pelk {

// A bounded walk of the folders recent files are looked for in: it stays
// within `depth` levels below each scope and stops after `entriesPerScope`
// entries there, skips hidden folders and never follows a link to a folder,
// so a huge or looping tree costs no more than a small one.
struct RecentFileScan {
    int depth = 4;
    std::size_t entriesPerScope = 5000;

    // The items under `scopes` of which a date is at or after `since`,
    // newest content change first. Files the recently-used list names
    // inside a scope count even where the walk did not reach them.
    std::vector<RecentFileItem> run(const std::vector<std::filesystem::path>& scopes, Date since,
                                    const RecentlyUsedList& used) const;

    // The folders directly inside the scopes (not hidden, not links): with
    // the scopes themselves, what a watcher looks at.
    static std::vector<std::filesystem::path> firstLevelFolders(const std::vector<std::filesystem::path>& scopes);

    // The uniform type of the file at `path`: by its extension, else by the
    // MIME type its name or content suggests; none when neither is known.
    static std::optional<std::string> contentType(const std::filesystem::path& path);
};

} // namespace pelk
