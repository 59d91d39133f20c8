/*
 * Gives a thumbnail one string to be identified by, whichever kind of attachment the variant
 * holds.
 */
#include "app/HUD/State/ThumbnailSource.h"

namespace pelk {

QString ThumbnailSource::identity() const
{
    if (const auto* kept = std::get_if<StashAttachment>(&value))
        return QString::fromStdString(kept->id.toString());
    return QString::fromStdString(std::get<PendingAttachment>(value).sourceURL.string());
}

} // namespace pelk
