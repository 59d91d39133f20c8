#pragma once

#ifndef Q_MOC_RUN
#include "app/Model/ThumbnailCache.h"
#include "core/Model/ContentType.h"
#include "core/Model/PendingAttachment.h"
#include "core/Model/StashAttachment.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Uuid.h"
#endif

#include <QImage>
#include <QObject>
#include <QSizeF>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace pelk {

class AttachmentStore;

// Small pictures of attachments for the panel: stored attachments'
// thumbnails kept in a least-recently-used cache of at most 64 MiB
// (4 bytes a pixel), waiting files' drawn afresh each time. One per open
// drawer: the store makes it at every load, purges it at close and tells it
// which attachments went.
//
// Sizes are asked in points and kept by pixels at twice that, whatever the
// screen. Decoding is blocking: callers other than the cache hit of
// `cachedImage` stay off the GUI thread. Any thread; one lock guards the
// table and is never held while decrypting or decoding.
class AttachmentThumbnails final : public QObject, public ThumbnailCache {
    Q_OBJECT

public:
    explicit AttachmentThumbnails(std::shared_ptr<AttachmentStore> store);

    // The store's factory.
    static Factory factory();

    // A stored attachment's thumbnail, kept or rendered; the type's icon
    // (never kept) for a type without thumbnails or a file over 32 MiB;
    // null when it cannot be decrypted or a purge or `forget` overlapped
    // the render.
    QImage image(const StashAttachment& attachment, QSizeF points);
    // A waiting file's thumbnail, read from disk every time and never kept;
    // null when the file cannot be read, is no regular file or grew past
    // 32 MiB.
    QImage image(const PendingAttachment& file, QSizeF points) const;
    // A kept thumbnail only: never decrypts or decodes (the GUI thread's
    // drag image).
    std::optional<QImage> cachedImage(const Uuid& attachmentID, QSizeF points);

    // Drops every thumbnail and every render in flight, then `purged`.
    void purge() override;
    void forget(const std::vector<Uuid>& attachmentIDs) override;

    // Bytes of a file of `type` as a picture fitting `points` at twice the
    // pixels; the type's icon when they are no picture.
    static QImage render(ByteView bytes, const ContentType& type, QSizeF points);
    // Whether a type goes down the rendering path.
    static bool hasThumbnail(const ContentType& type);
    // Bytes a picture counts against the budget.
    static std::int64_t cost(const QImage& image);

    // What the table holds now, for tests.
    std::int64_t totalCost() const;
    std::size_t count() const;

Q_SIGNALS:
    // On the purging thread. Views compare the sender with their own cache.
    void purged();

private:
    struct Key {
        Uuid id;
        int width = 0;
        int height = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Entry {
        QImage image;
        std::int64_t cost = 0;
        std::list<Key>::iterator place; // in m_order
    };

    static Key keyFor(const Uuid& id, QSizeF points);
    void removeLocked(std::unordered_map<Key, Entry, KeyHash>::iterator entry);

    const std::shared_ptr<AttachmentStore> m_store;
    mutable std::mutex m_lock;
    std::uint64_t m_epoch = 0;
    std::unordered_map<Key, Entry, KeyHash> m_cache;
    std::list<Key> m_order; // least recently used first
    std::unordered_map<Uuid, std::uint64_t> m_versions;
    std::int64_t m_cost = 0;
};

} // namespace pelk
