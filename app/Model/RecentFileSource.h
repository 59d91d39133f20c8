#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <set>

namespace pelk {

// A folder whose recently touched files the panel may list.
enum class RecentFileSource { downloads, desktop, documents };

inline constexpr std::array<RecentFileSource, 3> allRecentFileSources{
    RecentFileSource::downloads, RecentFileSource::desktop, RecentFileSource::documents};

using RecentFileSources = std::set<RecentFileSource>;

// "downloads", "desktop" or "documents".
QString rawValue(RecentFileSource source);
// Exactly one of those texts (letter case counts), or none.
std::optional<RecentFileSource> recentFileSourceFromRaw(QStringView text);

} // namespace pelk
