/*
 * Maps each recent-files folder to its fixed text and back; reading tries every folder against the
 * text `rawValue` gives it, so the texts are spelled in one place.
 */
#include "app/Model/RecentFileSource.h"

namespace pelk {

QString rawValue(RecentFileSource source)
{
    switch (source) {
    case RecentFileSource::downloads:
        return QStringLiteral("downloads");
    case RecentFileSource::desktop:
        return QStringLiteral("desktop");
    case RecentFileSource::documents:
        return QStringLiteral("documents");
    }
    return {};
}

std::optional<RecentFileSource> recentFileSourceFromRaw(QStringView text)
{
    for (RecentFileSource source : allRecentFileSources) {
        if (text == rawValue(source))
            return source;
    }
    return std::nullopt;
}

} // namespace pelk
