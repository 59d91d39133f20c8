#include "app/Services/AttachmentThumbnails.h"
#include "app/Services/TypeIcon.h"

#include "core/Attachments/AttachmentLimits.h"

#include "tests/app/support/WidgetTesting.h"
#include "tests/core/Attachments/AttachmentStoreFixture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <chrono>

namespace pelk::test::attachmentThumbnailsWidgetTest {
namespace {

Bytes encoded(const QImage& image, const char* format, QImageIOHandler::Transformations transform = {})
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transform);
    writer.write(image);
    return Bytes(data.begin(), data.end());
}

// A picture whose halves differ, so a turn shows.
QImage twoTone(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

class AttachmentThumbnailsTest : public ::testing::Test {
protected:
    StashAttachment keep(const Bytes& bytes, const ContentType& type, const std::string& name = "picture")
    {
        auto kept = files.store->keep(bytes, name, type, name);
        EXPECT_TRUE(kept.ok()) << kept.error().description();
        files.keyring->record(*kept);
        return kept->attachment;
    }
    // An image type whose bytes decode to nothing: its icon is rendered at
    // exactly the asked pixels and kept, so its cost is known in advance.
    StashAttachment undecodable(const std::string& name)
    {
        return keep(toBytes("not a picture"), ContentType::png(), name);
    }

    AttachmentStoreFixture files;
    AttachmentThumbnails cache{files.store};
};

TEST_F(AttachmentThumbnailsTest, KeepsOneEntryPerAttachmentAndPixelSize)
{
    const auto photo = keep(encoded(twoTone(400, 300), "png"), ContentType::png());
    const QImage first = cache.image(photo, QSizeF(60, 40));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(120, 90)); // longest side twice the larger side asked
    // 60.2 points are 121 pixels: a key of its own.
    EXPECT_FALSE(cache.image(photo, QSizeF(60.2, 40)).isNull());
    EXPECT_EQ(cache.count(), 2u);

    // A hit hands out the very image kept, and so does the drag's lookup.
    const int lookups = files.keyring->lookups();
    EXPECT_EQ(cache.image(photo, QSizeF(60, 40)).cacheKey(), first.cacheKey());
    ASSERT_TRUE(cache.cachedImage(photo.id, QSizeF(60, 40)));
    EXPECT_EQ(cache.cachedImage(photo.id, QSizeF(60, 40))->cacheKey(), first.cacheKey());
    EXPECT_FALSE(cache.cachedImage(photo.id, QSizeF(30, 30)));
    EXPECT_EQ(files.keyring->lookups(), lookups);

    // A small picture is never enlarged.
    const auto icon = keep(encoded(twoTone(20, 10), "png"), ContentType::png(), "small");
    EXPECT_EQ(cache.image(icon, QSizeF(60, 40)).size(), QSize(20, 10));
}

TEST_F(AttachmentThumbnailsTest, EvictsTheLeastRecentlyUsedWithinTheBudget)
{
    // 2,290 pixels square at 4 bytes: three fit in 64 MiB, four do not.
    const QSizeF side(1145, 1145);
    const std::int64_t each = 4LL * 2290 * 2290;
    const auto a = undecodable("a");
    const auto b = undecodable("b");
    const auto c = undecodable("c");
    const auto d = undecodable("d");
    for (const auto& attachment : {a, b, c})
        ASSERT_FALSE(cache.image(attachment, side).isNull());
    EXPECT_EQ(cache.totalCost(), 3 * each);
    ASSERT_FALSE(cache.image(a, side).isNull()); // a is used again: b is now the oldest

    ASSERT_FALSE(cache.image(d, side).isNull());
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.totalCost(), 3 * each);
    EXPECT_TRUE(cache.cachedImage(a.id, side));
    EXPECT_FALSE(cache.cachedImage(b.id, side));
    EXPECT_TRUE(cache.cachedImage(c.id, side));
    EXPECT_TRUE(cache.cachedImage(d.id, side));

    // One picture dearer than the whole budget reaches its caller and
    // leaves the cache as it was.
    const auto huge = undecodable("huge");
    const QImage big = cache.image(huge, QSizeF(2100, 2100));
    EXPECT_EQ(big.size(), QSize(4200, 4200));
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.totalCost(), 3 * each);
}

TEST_F(AttachmentThumbnailsTest, RendersUpToThirtyTwoMebibytesAndOnlyIconsPast)
{
    // A picture padded to exactly the limit: decoders stop at its end.
    Bytes padded = encoded(twoTone(64, 32), "png");
    padded.resize(static_cast<std::size_t>(AttachmentLimits::thumbnailBytes), 0);
    const auto atLimit = keep(padded, ContentType::png(), "limit");
    ASSERT_EQ(atLimit.byteSize, AttachmentLimits::thumbnailBytes);
    EXPECT_EQ(cache.image(atLimit, QSizeF(20, 20)).size(), QSize(40, 20));
    EXPECT_EQ(cache.count(), 1u);

    // One byte more: the type's icon, without decrypting, never kept.
    StashAttachment over = atLimit;
    over.id = Uuid::random();
    over.byteSize = AttachmentLimits::thumbnailBytes + 1;
    const int lookups = files.keyring->lookups();
    const QImage icon = cache.image(over, QSizeF(20, 20));
    EXPECT_EQ(icon, TypeIcon::image(ContentType::png(), QSize(40, 40)));
    EXPECT_EQ(files.keyring->lookups(), lookups);

    // Text has no thumbnail: its icon every time, never kept.
    const auto note = keep(toBytes("hello"), ContentType::plainText(), "note");
    EXPECT_EQ(cache.image(note, QSizeF(20, 20)), TypeIcon::image(ContentType::plainText(), QSize(40, 40)));
    EXPECT_EQ(cache.count(), 1u);
    saveScreenshot(icon, "thumbnail-type-icon");
}

TEST_F(AttachmentThumbnailsTest, APurgeOrForgetDuringARenderDropsItsResult)
{
    const auto photo = keep(encoded(twoTone(100, 100), "png"), ContentType::png(), "photo");
    const auto other = keep(encoded(twoTone(100, 100), "png"), ContentType::png(), "other");
    ASSERT_FALSE(cache.image(other, QSizeF(30, 30)).isNull());

    AttachmentThumbnails elsewhere(files.store);
    QSignalSpy ours(&cache, &AttachmentThumbnails::purged);
    QSignalSpy theirs(&elsewhere, &AttachmentThumbnails::purged);
    // The keyring's lookup runs inside the render, after its snapshot.
    files.keyring->setOnLookup([&] { cache.purge(); });
    EXPECT_TRUE(cache.image(photo, QSizeF(40, 40)).isNull());
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(ours.count(), 1);
    EXPECT_EQ(theirs.count(), 0);

    files.keyring->setOnLookup({});
    ASSERT_FALSE(cache.image(other, QSizeF(30, 30)).isNull());
    files.keyring->setOnLookup([&] { cache.forget({photo.id}); });
    EXPECT_TRUE(cache.image(photo, QSizeF(40, 40)).isNull());
    files.keyring->setOnLookup({});
    EXPECT_TRUE(cache.cachedImage(other.id, QSizeF(30, 30))) << "another attachment's entry stays";
    EXPECT_FALSE(cache.image(photo, QSizeF(40, 40)).isNull()) << "a later render is kept again";
    EXPECT_EQ(cache.count(), 2u);

    // Forgetting drops every size of that attachment only.
    ASSERT_FALSE(cache.image(photo, QSizeF(10, 10)).isNull());
    cache.forget({photo.id});
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_TRUE(cache.cachedImage(other.id, QSizeF(30, 30)));
}

TEST_F(AttachmentThumbnailsTest, TurnsPhotosUprightAndDrawsAPdfsFirstPage)
{
    // Stored 80 wide and 40 high, tagged as a quarter turn: shown 40 by 80
    // with the red half on top.
    const auto turned =
        keep(encoded(twoTone(80, 40), "jpeg", QImageIOHandler::TransformationRotate90), ContentType::jpeg(), "turned");
    const QImage upright = cache.image(turned, QSizeF(40, 40));
    ASSERT_EQ(upright.size(), QSize(40, 80));
    EXPECT_GT(qRed(upright.pixel(20, 10)), 200);
    EXPECT_LT(qGreen(upright.pixel(20, 10)), 80);
    EXPECT_GT(qGreen(upright.pixel(20, 70)), 200);
    saveScreenshot(upright, "thumbnail-turned-jpeg");

    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), Qt::blue);
    }
    const auto document = keep(Bytes(pdf.begin(), pdf.end()), ContentType::pdf(), "document");
    const QImage page = cache.image(document, QSizeF(26, 32));
    ASSERT_FALSE(page.isNull());
    EXPECT_LE(page.width(), 52);
    EXPECT_EQ(page.height(), 64);
    EXPECT_GT(qBlue(page.pixel(page.width() / 2, 5)), 200);
    // The unpainted half is the page's white paper, not see-through: on the
    // dark panel a clear page would show its text on dark grey.
    const QColor paper = page.pixelColor(page.width() / 2, page.height() - 5);
    EXPECT_EQ(paper.alpha(), 255);
    EXPECT_GT(std::min({paper.red(), paper.green(), paper.blue()}), 240) << paper.name().toStdString();
    saveScreenshot(page, "thumbnail-pdf-page");
}

TEST_F(AttachmentThumbnailsTest, WaitingFilesAreReadEachTimeAndRefusedWhenStrange)
{
    const Bytes png = encoded(twoTone(100, 50), "png");
    auto waiting =
        files.pendingFile("photo.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    EXPECT_EQ(cache.image(waiting, QSizeF(25, 25)).size(), QSize(50, 25));
    EXPECT_EQ(cache.count(), 0u);

    // Grown past the limit since it was picked.
    auto grown = waiting;
    std::filesystem::resize_file(grown.sourceURL, static_cast<std::uintmax_t>(AttachmentLimits::thumbnailBytes) + 1);
    EXPECT_TRUE(cache.image(grown, QSizeF(25, 25)).isNull());

    // A FIFO named like a picture answers at once instead of blocking.
    const auto fifo = files.temp / "sources" / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto pipe = waiting;
    pipe.sourceURL = fifo;
    pipe.byteSize = 10;
    EXPECT_TRUE(cache.image(pipe, QSizeF(25, 25)).isNull());
}

} // namespace
} // namespace pelk::test::attachmentThumbnailsWidgetTest
