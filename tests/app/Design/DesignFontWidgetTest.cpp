/*
 * Checks the fonts Design::font returns through what Qt resolves them to, not only through what
 * was requested. Sizes must come out as whole logical pixels at any resolution, and each design
 * must resolve to the expected kind of face. The family names hold only on a desktop whose default
 * sans face is DejaVu Sans.
 */
#include "app/Design/Widgets/DesignFont.h"

#include <QFontInfo>
#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

namespace designFontWidgetTest {

using namespace pelk;

TEST(DesignFontWidgetTest, SizeIsInLogicalPixelsWhateverTheResolution)
{
    // An image at twice the test screen's 96 DPI: a point size would come
    // out twice as large there.
    QImage sharp(10, 10, QImage::Format_ARGB32);
    // 7559 dots per metre times 0.0254 is about 192 DPI, twice 96.
    sharp.setDotsPerMeterX(7559);
    sharp.setDotsPerMeterY(7559);
    const struct {
        double size;
        int pixels;
    } cases[] = {{14.95, 15}, {13.0, 13}, {10.0, 10}, {11.5, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QFont font = Design::font(c.size, QFont::DemiBold);
        EXPECT_EQ(QFontInfo(font).pixelSize(), c.pixels);
        // Binding the font to the image makes Qt resolve it at the image's resolution. The pixel
        // size must match the one found without it, so 11.5 gives 12 in both places.
        EXPECT_DOUBLE_EQ(QRawFont::fromFont(QFont(font, &sharp)).pixelSize(), c.pixels);
        EXPECT_EQ(font.weight(), QFont::DemiBold);
    }
}

TEST(DesignFontWidgetTest, DesignsPickTheDesktopsFaces)
{
    const QFont standard = Design::font(12, QFont::Normal);
    const QFont rounded = Design::font(12, QFont::Normal, Design::FontDesign::rounded);
    const QFont mono = Design::font(12, QFont::Medium, Design::FontDesign::monospaced);
    EXPECT_EQ(QFontInfo(standard).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QFontInfo(rounded).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(QFontInfo(standard).fixedPitch());
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
    EXPECT_EQ(QFontInfo(mono).pixelSize(), 12);
    EXPECT_EQ(mono.weight(), QFont::Medium);
}

} // namespace designFontWidgetTest
