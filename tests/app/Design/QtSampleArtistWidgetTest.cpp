#include "app/Design/Widgets/QtSampleArtist.h"
#include "tests/app/support/WidgetTesting.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPdfDocument>

#include <gtest/gtest.h>

namespace qtSampleArtistWidgetTest {

using namespace pelk;

namespace {

QByteArray qBytes(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool dark(QColor c) { return c.lightness() < 120; }
// The stripes' grey over the background, not the background itself.
bool striped(QColor c, QColor background) { return c.lightness() < background.lightness() - 20 && !dark(c); }

} // namespace

TEST(QtSampleArtistWidgetTest, PassportScanIsAStripedPngOf900By620)
{
    QtSampleArtist artist;
    const std::optional<Bytes> png = artist.passportScan();
    ASSERT_TRUE(png);
    QByteArray data = qBytes(*png);
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.size(), QSize(900, 620));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    test::saveScreenshot(image, "QtSampleArtist_passportScan");

    // The background is a light grey and the stripes cover the whole image.
    const QColor background(230, 230, 230);
    int backgroundPixels = 0;
    for (int x = 0; x < 60; ++x)
        backgroundPixels += test::sameColour(image.pixelColor(x, 10), background, 2) ? 1 : 0;
    EXPECT_GT(backgroundPixels, 10);
    for (const QRect quarter : {QRect(0, 0, 450, 310), QRect(450, 310, 450, 310)}) {
        const QRect stripes = test::boundingBox(image.copy(quarter), [&](QColor c) { return striped(c, background); });
        EXPECT_GT(stripes.width(), 400);
        EXPECT_GT(stripes.height(), 280);
    }
    // The caption in dark grey near the lower left corner: 40 from the left,
    // its line box 40 above the bottom.
    const QRect caption = test::boundingBox(image, dark);
    ASSERT_FALSE(caption.isNull());
    EXPECT_NEAR(caption.left(), 40, 3);
    EXPECT_LE(caption.bottom(), 620 - 40);
    EXPECT_GE(caption.top(), 620 - 40 - 30);
    EXPECT_GT(caption.width(), 250);
}

TEST(QtSampleArtistWidgetTest, CompanyRegistrationIsOnePdfPageOfA4Points)
{
    QtSampleArtist artist;
    const std::optional<Bytes> pdf = artist.companyRegistration();
    ASSERT_TRUE(pdf);
    QByteArray data = qBytes(*pdf);
    EXPECT_TRUE(data.startsWith("%PDF-"));
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    ASSERT_EQ(document.pageCount(), 1);
    const QSizeF page = document.pagePointSize(0);
    EXPECT_NEAR(page.width(), 595, 0.5);
    EXPECT_NEAR(page.height(), 842, 0.5);

    // One pixel a point.
    const QImage rendered = document.render(0, QSize(595, 842)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(rendered.isNull());
    test::saveScreenshot(rendered, "QtSampleArtist_companyRegistration");

    EXPECT_TRUE(test::sameColour(rendered.pixelColor(10, 10), Qt::white, 2));
    EXPECT_TRUE(test::sameColour(rendered.pixelColor(10, 830), Qt::white, 2));
    // The title: black, starting at 56, its line box ending 742 above the
    // bottom, so 100 below the top.
    const QRect title = test::boundingBox(rendered, dark);
    ASSERT_FALSE(title.isNull());
    EXPECT_NEAR(title.left(), 56, 3);
    EXPECT_LE(title.bottom(), 100);
    EXPECT_GE(title.top(), 100 - 26);
    // The stripes fill (56, 200, 483, 500) and nothing beyond it: from 142
    // to 642 below the top.
    const QRect stripes = test::boundingBox(rendered.copy(0, 120, 595, 722), [](QColor c) {
                              return c.lightness() < 245 && !dark(c);
                          }).translated(0, 120);
    EXPECT_NEAR(stripes.left(), 56, 2);
    EXPECT_NEAR(stripes.right(), 56 + 483 - 1, 2);
    EXPECT_NEAR(stripes.top(), 142, 2);
    EXPECT_NEAR(stripes.bottom(), 142 + 500 - 1, 2);
}

} // namespace qtSampleArtistWidgetTest
