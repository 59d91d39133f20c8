/*
 * Turns attachment bytes into small pictures and caches those of stored attachments within a byte
 * budget. A lookup notes the purge epoch and the attachment's version under the lock, decrypts and
 * renders without it, then stores the result only if both numbers still hold. Rendering tries the
 * picture decoder or the first PDF page and falls back to the type's icon. Table, recency list and
 * cost total must change together under the lock, since each entry holds its own place in the
 * list.
 */
#include "app/Services/AttachmentThumbnails.h"

#include "app/Platform/PdfPages.h"
#include "app/Services/TypeIcon.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Attachments/AttachmentStore.h"
#include "core/Platform/FileIO.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pelk {

namespace {

// Past this a picture is refused before decoding (a decompression bomb);
// the reader's own limit covers what a scaled read still allocates.
constexpr std::int64_t largestSourcePixels = 256LL * 1024 * 1024;
constexpr int readerAllocationMiB = 256;

// Rounds up and never goes below one pixel: 10.3 by 0 points gives 21 by 1.
QSize pixelBox(QSizeF points)
{
    return {std::max(1, static_cast<int>(std::ceil(2 * points.width()))),
            std::max(1, static_cast<int>(std::ceil(2 * points.height())))};
}

QImage renderPicture(const QByteArray& data, QSizeF points)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(readerAllocationMiB);
    const QSize source = reader.size();
    if (source.isValid()) {
        // Widened before multiplying, as the product can exceed an int. A source of 16384 by 16384
        // is exactly at the limit and passes. When the reader cannot tell the size, this check and
        // the scaling are skipped and the allocation limit alone applies.
        if (static_cast<std::int64_t>(source.width()) * source.height() > largestSourcePixels)
            return {};
        // Longest side at most twice the larger side asked, never enlarged.
        const int longest = std::max(1, static_cast<int>(std::ceil(2 * std::max(points.width(), points.height()))));
        // For 48 by 32 points `longest` is 96, so a 4000 by 1000 source is read at 96 by 24. A
        // 4000 by 10 source would come out with height 0 and is raised to 1. The box is square, so
        // a quarter turn by the auto transform keeps within it.
        if (std::max(source.width(), source.height()) > longest)
            reader.setScaledSize(source.scaled(longest, longest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Uploaded as is by the painters; premultiplied draws fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QImage renderFirstPage(const QByteArray& data, QSizeF points)
{
    const PdfPages document = PdfPages::fromBytes(data);
    if (document.pageCount() < 1)
        return {};
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return {};
    const QSize box(std::max(1, static_cast<int>(std::lround(2 * points.width()))),
                    std::max(1, static_cast<int>(std::lround(2 * points.height()))));
    // A 612 by 792 page asked at 64 by 64 points fits the 128 pixel box as 99 by 128. Small pages
    // are enlarged to the box, unlike pictures.
    const QSize fitted = page.scaled(box, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QImage drawn = document.render(0, fitted);
    if (drawn.isNull() || !drawn.hasAlphaChannel())
        return drawn;
    // A page comes without its paper: what it leaves unpainted is clear,
    // and its black text would vanish on the dark panel. Laid on white, as
    // printed.
    QImage paper(drawn.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, drawn);
    // Ended before the return, so no painter is still active on the image handed out.
    painter.end();
    return paper;
}

} // namespace

AttachmentThumbnails::AttachmentThumbnails(std::shared_ptr<AttachmentStore> store) : m_store(std::move(store)) { }

ThumbnailCache::Factory AttachmentThumbnails::factory()
{
    return [](const std::shared_ptr<AttachmentStore>& store) { return std::make_shared<AttachmentThumbnails>(store); };
}

std::size_t AttachmentThumbnails::KeyHash::operator()(const Key& key) const noexcept
{
    // The sizes are mixed in one after the other, so several sizes of one attachment spread out
    // and swapping width and height matters.
    std::size_t seed = std::hash<Uuid>()(key.id);
    for (int part : {key.width, key.height})
        seed ^= std::hash<int>()(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

AttachmentThumbnails::Key AttachmentThumbnails::keyFor(const Uuid& id, QSizeF points)
{
    // Sizes that round up to the same pixels share an entry: 31.6 and 32 points both give 64.
    return {id, static_cast<int>(std::ceil(2 * points.width())), static_cast<int>(std::ceil(2 * points.height()))};
}

bool AttachmentThumbnails::hasThumbnail(const ContentType& type)
{
    return type.isImage() || type.conforms(ContentType::pdf());
}

std::int64_t AttachmentThumbnails::cost(const QImage& image) { return 4LL * image.width() * image.height(); }

QImage AttachmentThumbnails::render(ByteView bytes, const ContentType& type, QSizeF points)
{
    // The array borrows the bytes without copying, so `bytes` must stay alive until rendering is
    // done.
    const QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    if (type.isImage()) {
        if (QImage picture = renderPicture(data, points); !picture.isNull())
            return picture;
    }
    if (type.conforms(ContentType::pdf())) {
        if (QImage page = renderFirstPage(data, points); !page.isNull())
            return page;
    }
    return TypeIcon::image(type, pixelBox(points));
}

QImage AttachmentThumbnails::image(const StashAttachment& attachment, QSizeF points)
{
    const Key key = keyFor(attachment.id, points);
    std::uint64_t epoch = 0;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(m_lock);
        // Read in the same locked section as the lookup, so a purge() or forget() after this point
        // shows up as a changed number below.
        epoch = m_epoch;
        if (auto found = m_versions.find(attachment.id); found != m_versions.end())
            version = found->second;
        if (auto hit = m_cache.find(key); hit != m_cache.end()) {
            // Splicing moves the list node without invalidating iterators, so the entry's `place`
            // stays good.
            m_order.splice(m_order.end(), m_order, hit->second.place);
            return hit->second.image;
        }
    }

    if (!hasThumbnail(attachment.contentType) || attachment.byteSize > AttachmentLimits::thumbnailBytes)
        return TypeIcon::image(attachment.contentType, pixelBox(points));
    auto plaintext = m_store->decryptedData(attachment);
    if (!plaintext)
        return {};
    QImage picture = render(*plaintext, attachment.contentType, points);
    const std::int64_t pictureCost = cost(picture);

    std::lock_guard lock(m_lock);
    // A forget() during the render has raised the version, say from 0 to 1, and the picture is
    // dropped instead of bringing a removed attachment back. purge() clears the versions, so a
    // render begun at 0 would match again; the epoch catches that case.
    const auto found = m_versions.find(attachment.id);
    const std::uint64_t versionNow = found == m_versions.end() ? 0 : found->second;
    if (m_epoch != epoch || versionNow != version)
        return {};
    // Another thread may have stored the same key meanwhile. Without this removal emplace() would
    // keep the old entry, while the list and the cost would count the new one.
    if (auto earlier = m_cache.find(key); earlier != m_cache.end())
        removeLocked(earlier);
    // A picture dearer than the whole budget goes to the caller alone: it
    // must not empty the cache on its way past.
    if (pictureCost > AttachmentLimits::cacheBytes)
        return picture;
    // Evicts from the least recently used end until the new picture fits: with 60 MiB held of 64,
    // a 10 MiB picture needs the rest brought down to 54.
    while (m_cost + pictureCost > AttachmentLimits::cacheBytes && !m_order.empty())
        removeLocked(m_cache.find(m_order.front()));
    // Pushed first, because the entry stores an iterator to this list node.
    m_order.push_back(key);
    m_cache.emplace(key, Entry{picture, pictureCost, std::prev(m_order.end())});
    m_cost += pictureCost;
    return picture;
}

QImage AttachmentThumbnails::image(const PendingAttachment& file, QSizeF points) const
{
    if (!hasThumbnail(file.contentType) || file.byteSize > AttachmentLimits::thumbnailBytes)
        return TypeIcon::image(file.contentType, pixelBox(points));
    // Non-blocking and regular files only: a FIFO named like a picture must
    // not hold a worker for good. A file grown past the limit gives none.
    auto bytes = FileIO::readRegularFile(file.sourceURL, static_cast<std::size_t>(AttachmentLimits::thumbnailBytes),
                                         FileIO::Links::follow);
    if (!bytes || bytes->empty())
        return {};
    return render(*bytes, file.contentType, points);
}

std::optional<QImage> AttachmentThumbnails::cachedImage(const Uuid& attachmentID, QSizeF points)
{
    std::lock_guard lock(m_lock);
    auto hit = m_cache.find(keyFor(attachmentID, points));
    if (hit == m_cache.end())
        return std::nullopt;
    // A hit here counts as a use too, so a picture shown during a drag moves away from eviction.
    m_order.splice(m_order.end(), m_order, hit->second.place);
    return hit->second.image;
}

void AttachmentThumbnails::purge()
{
    {
        std::lock_guard lock(m_lock);
        ++m_epoch;
        m_cache.clear();
        m_order.clear();
        m_versions.clear();
        m_cost = 0;
    }
    // Emitted after the lock is released: the mutex is not recursive, and a directly connected
    // listener that asks the cache again would deadlock.
    Q_EMIT purged();
}

void AttachmentThumbnails::forget(const std::vector<Uuid>& attachmentIDs)
{
    std::lock_guard lock(m_lock);
    for (const Uuid& id : attachmentIDs) {
        // Raised even when nothing is cached, since a render of this attachment may be under way.
        // The scan then covers the whole table because one id can have entries at several sizes.
        ++m_versions[id];
        for (auto entry = m_cache.begin(); entry != m_cache.end();) {
            // Taken before the removal, which invalidates the erased iterator but not the others.
            auto next = std::next(entry);
            if (entry->first.id == id)
                removeLocked(entry);
            entry = next;
        }
    }
}

// The caller holds `m_lock`. The cost and the list place are read from the entry, so the entry
// itself is erased last.
void AttachmentThumbnails::removeLocked(std::unordered_map<Key, Entry, KeyHash>::iterator entry)
{
    m_cost -= entry->second.cost;
    m_order.erase(entry->second.place);
    m_cache.erase(entry);
}

std::int64_t AttachmentThumbnails::totalCost() const
{
    std::lock_guard lock(m_lock);
    return m_cost;
}

std::size_t AttachmentThumbnails::count() const
{
    std::lock_guard lock(m_lock);
    return m_cache.size();
}

} // namespace pelk
