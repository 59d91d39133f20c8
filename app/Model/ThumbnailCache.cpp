/*
 * Supplies a cache that keeps nothing: the factory ignores its store and returns a new object
 * whose operations are no-ops.
 */
#include "app/Model/ThumbnailCache.h"

namespace pelk {

namespace {

class NoThumbnails final : public ThumbnailCache {
public:
    void purge() override { }
    void forget(const std::vector<Uuid>&) override { }
};

} // namespace

ThumbnailCache::Factory ThumbnailCache::none()
{
    return [](const std::shared_ptr<AttachmentStore>&) { return std::make_shared<NoThumbnails>(); };
}

} // namespace pelk
