/*
 * Times a thumbnail request for one large JPEG, first with the cache emptied before each round and
 * then with the thumbnail already made. Each benchmark builds its own photo, encoded and kept in a
 * store, before its loop starts, so that work is not timed.
 */
#include "app/Services/AttachmentThumbnails.h"

#include "tests/core/Attachments/AttachmentStoreFixture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace pelk;

namespace {

// A 24-megapixel photo-like JPEG (6000 × 4000) kept in a real attachment
// store.
struct Photo {
    // Has to stay above `cache`, which is constructed from its store.
    test::AttachmentStoreFixture files;
    AttachmentThumbnails cache{files.store};
    StashAttachment attachment;

    Photo()
    {
        QImage image(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(image.rect(), gradient);
        // Ends the painting before the image is read for encoding.
        painter.end();
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(image);
        auto kept = files.store->keep(
            ByteView(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())),
            "photo.jpg", ContentType::jpeg(), "Photo");
        if (!kept)
            std::abort();
        files.keyring->record(*kept);
        attachment = kept->attachment;
    }
};

// Decrypting, decoding at a reduced scale and keeping the 52 × 64 pixel
// thumbnail of a row (a purge before each round makes every one a miss).
void BM_ThumbnailOf24MegapixelJpeg(benchmark::State& state)
{
    Photo photo;
    for (auto _ : state) {
        // The purge is inside the timed loop, so its own cost counts towards the result.
        photo.cache.purge();
        benchmark::DoNotOptimize(photo.cache.image(photo.attachment, QSizeF(26, 32)));
    }
}
BENCHMARK(BM_ThumbnailOf24MegapixelJpeg)->Unit(benchmark::kMillisecond);

void BM_ThumbnailCacheHit(benchmark::State& state)
{
    Photo photo;
    // This untimed request makes the thumbnail; the timed ones repeat the same attachment and
    // size.
    photo.cache.image(photo.attachment, QSizeF(26, 32));
    for (auto _ : state)
        benchmark::DoNotOptimize(photo.cache.image(photo.attachment, QSizeF(26, 32)));
}
BENCHMARK(BM_ThumbnailCacheHit)->Unit(benchmark::kMicrosecond);

} // namespace
