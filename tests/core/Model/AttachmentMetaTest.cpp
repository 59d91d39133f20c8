/*
 * Checks the short texts that describe an attachment: a kind taken from its content type or file
 * name, a size in decimal units, and a label joining the two.
 */
#include "core/Model/AttachmentMeta.h"
#include "tests/doubles/TestSupport.h"

namespace attachmentMetaTest {

using namespace pelk;

TEST(AttachmentMetaTest, KindIsThePreferredExtensionOrTheFileNamesInUpperCase)
{
    struct Case {
        ContentType type;
        const char* fileName;
        const char* kind;
    };
    const Case cases[] = {
        {ContentType::pdf(), "statement.bin", "PDF"},
        {ContentType::jpeg(), "photo.JPG", "JPEG"},
        {ContentType::data(), "notes.md", "MD"},
        {ContentType::data(), "backup.tar.gz", "GZ"},
        {ContentType::data(), "README", ""},
        {ContentType::data(), ".profile", ""},
        {ContentType::data(), "gru\u00DF.stra\u00DFe", "STRASSE"},
        {ContentType::image(), "scan.heic", "HEIC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(AttachmentMeta::kindLabel(c.type, c.fileName), c.kind);
    }
}

TEST(AttachmentMetaTest, SizesReadInBytesUnderAKilobyteThenInKilobytesOrMegabytes)
{
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    // Kilobytes are rounded to whole numbers, so 1,499 gives 1 and 1,500 gives 2. From 999,500 on,
    // rounding would give 1,000 KB, so megabytes take over. These keep one decimal unless it is
    // zero.
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {30, "30 bytes"},
        {999, "999 bytes"},
        {-30, "-30 bytes"},
        {1'000, "1 KB"},
        {1'499, "1 KB"},
        {1'500, "2 KB"},
        {532'100, "532 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'234'567, "1.2 MB"},
        {1'500'000, "1.5 MB"},
        {3'000'000'000, "3,000 MB"},
        {4'294'967'296, "4,295 MB"},
        {274'877'906'944, "274,877.9 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(AttachmentMeta::formatByteCount(c.bytes), c.text);
    }
}

TEST(AttachmentMetaTest, LabelJoinsKindAndSizeWithAMiddleDot)
{
    EXPECT_EQ(AttachmentMeta::label("PDF", 1'500'000), "PDF \u00B7 1.5 MB");
    // An empty kind still leaves the separator in place.
    EXPECT_EQ(AttachmentMeta::label("", 10), " \u00B7 10 bytes");
    EXPECT_EQ(AttachmentMeta::label("3 files", 3'000'000'000), "3 files \u00B7 3,000 MB");
}

} // namespace attachmentMetaTest
