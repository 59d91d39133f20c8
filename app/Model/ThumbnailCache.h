#pragma once

#include "core/Platform/Uuid.h"

#include <functional>
#include <memory>
#include <vector>

namespace pelk {

class AttachmentStore;

// The thumbnails of the open drawer's attachments. The store makes one at
// every load over that drawer's attachment store, empties it at close and
// tells it which attachments are gone. Any thread may call it.
class ThumbnailCache {
public:
    // Makes the cache of one opened drawer.
    using Factory = std::function<std::shared_ptr<ThumbnailCache>(const std::shared_ptr<AttachmentStore>&)>;

    virtual ~ThumbnailCache() = default;

    // Drops every thumbnail, and every render still running when it ends.
    virtual void purge() = 0;
    // Drops the thumbnails of these attachments at every size, and any of
    // their renders still running.
    virtual void forget(const std::vector<Uuid>& attachmentIDs) = 0;

    // Makes caches that keep nothing, for a build without thumbnails.
    static Factory none();
};

} // namespace pelk
