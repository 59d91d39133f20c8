#pragma once

#ifndef Q_MOC_RUN
#include "core/Platform/Time.h"
#endif

#include <filesystem>
#include <string>
#include <unordered_map>

namespace pelk {

// The desktop's list of files recently opened or saved by applications
// (freedesktop's recently-used.xbel): for each local file, the latest of
// its bookmark's "visited" and "modified" times.
class RecentlyUsedList {
public:
    // $XDG_DATA_HOME/recently-used.xbel.
    static std::filesystem::path standardLocation();

    // What the file lists; an empty list when it is missing or unreadable,
    // and the entries before the point where it stops being well-formed.
    static RecentlyUsedList read(const std::filesystem::path& file);

    const std::unordered_map<std::string, Date>& lastUsed() const { return m_lastUsed; }

private:
    std::unordered_map<std::string, Date> m_lastUsed; // keyed by path
};

} // namespace pelk
