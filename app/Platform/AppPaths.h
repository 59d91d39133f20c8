#pragma once

#include "core/Platform/Error.h"

#include <filesystem>

namespace pelk {

// Where pelk keeps its files. The drawer and everything that lies beside it
// (backups, ledgers, crash reports, the scratchpad, journals) live in
// `data`; settings in `config`; decrypted copies and work files in
// `temporaryRoot`, which is on disk (leases can be 4 GiB), not /tmp.
struct AppPaths {
    std::filesystem::path data;          // $XDG_DATA_HOME/pelk, mode 0700
    std::filesystem::path drawer;        // <data>/pelk
    std::filesystem::path config;        // $XDG_CONFIG_HOME/pelk
    std::filesystem::path temporaryRoot; // $XDG_CACHE_HOME/pelk/tmp, mode 0700

    // The places under the given base folders, nothing created.
    static AppPaths under(const std::filesystem::path& dataHome, const std::filesystem::path& configHome,
                          const std::filesystem::path& cacheHome);
    // The places under the user's XDG folders (their defaults when unset).
    static AppPaths standard();

    // Creates the data, config and temporary folders as needed. The data and
    // temporary folders must end up private: a real folder (not a link) of
    // this user, closed to everyone else, that this user can write in; one
    // of this user's that is only open to others too is closed (and logged),
    // anything else is refused, since the drawer and decrypted copies are
    // written there. A failure names the folder it is about.
    [[nodiscard]] Status prepare() const;
};

} // namespace pelk
