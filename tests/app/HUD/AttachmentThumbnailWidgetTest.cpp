#include "app/HUD/AttachmentThumbnail.h"

#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/StripedPlaceholder.h"
#include "app/Services/AttachmentThumbnails.h"

#include "tests/app/HUD/PngPicture.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/core/Attachments/AttachmentStoreFixture.h"
#include "tests/doubles/ManualMainQueue.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace pelk::test::attachmentThumbnailWidgetTest {
namespace {

class AttachmentThumbnailTest : public ::testing::Test {
protected:
    AttachmentThumbnailTest()
    {
        DesignContext::attach(&root);
        pool.setMaxThreadCount(2);
        auto kept = files.store->keep(pngPicture(300, 200, QColor(40, 90, 200), Qt::white), "photo.png",
                                      ContentType::png(), "photo.png");
        EXPECT_TRUE(kept.ok());
        files.keyring->record(*kept);
        attachment = kept->attachment;
        view->setSource(ThumbnailSource{attachment});
    }
    ~AttachmentThumbnailTest() override { pool.waitForDone(); }

    // Lets the pool finish and the results come home.
    void settle()
    {
        pool.waitForDone();
        QCoreApplication::processEvents();
        queue.runUntilIdle();
    }

    AttachmentStoreFixture files;
    std::shared_ptr<AttachmentThumbnails> cache = std::make_shared<AttachmentThumbnails>(files.store);
    ManualMainQueue queue;
    QThreadPool pool;
    QWidget root;
    AttachmentThumbnail* view = new AttachmentThumbnail(queue, pool, &root);
    StashAttachment attachment;
};

TEST_F(AttachmentThumbnailTest, LoadsOffTheMainThreadAndKeepsTheOldPictureUntilTheNew)
{
    view->setThumbnails(cache);
    EXPECT_TRUE(view->image().isNull());
    saveScreenshot(grab(*view), QStringLiteral("thumbnail-placeholder-26x32"));
    settle();
    ASSERT_FALSE(view->image().isNull());
    saveScreenshot(grab(*view), QStringLiteral("thumbnail-26x32"));
    const qint64 small = view->image().cacheKey();

    view->setThumbnailSize(QSizeF(40, 40));
    view->setCornerRadius(5);
    EXPECT_EQ(view->image().cacheKey(), small);
    settle();
    EXPECT_NE(view->image().cacheKey(), small);
    saveScreenshot(grab(*view), QStringLiteral("thumbnail-40x40"));
    EXPECT_EQ(grab(*view).size(), QSize(40, 40));
}

TEST_F(AttachmentThumbnailTest, AMissingFileNeverAsksTheCache)
{
    view->setPlaceholderLabel(QStringLiteral("photo.png"));
    view->setMissing(true);
    view->setThumbnailSize(QSizeF(120, 80));
    view->setThumbnails(cache);
    settle();
    EXPECT_TRUE(view->image().isNull());
    EXPECT_EQ(cache->count(), 0u);
    saveScreenshot(grab(*view), QStringLiteral("thumbnail-missing-with-label"));
}

TEST_F(AttachmentThumbnailTest, OnlyItsOwnCachesPurgeClearsThePicture)
{
    view->setThumbnails(cache);
    settle();
    ASSERT_FALSE(view->image().isNull());

    AttachmentThumbnails other(files.store);
    other.purge();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->image().isNull());

    cache->purge();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->image().isNull());
    settle();
    EXPECT_FALSE(view->image().isNull());
}

TEST_F(AttachmentThumbnailTest, WithoutACacheThePlaceholderStays)
{
    settle();
    EXPECT_TRUE(view->image().isNull());
}

TEST(StripedPlaceholderTest, StripesStartBelowTheLeftEdgeEightPointsApart)
{
    const auto starts = StripedPlaceholder::stripeStarts(100, 40, 1.0);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), -40);
    EXPECT_LT(starts.back(), 100);
    EXPECT_GE(starts.back() + 8, 100);
    EXPECT_EQ(starts[1] - starts[0], 8);
}

} // namespace
} // namespace pelk::test::attachmentThumbnailWidgetTest
