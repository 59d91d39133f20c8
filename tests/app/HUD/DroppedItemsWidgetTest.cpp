#include "app/HUD/Roles/DroppedItems.h"

#include "app/Services/DragOutMimeData.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace droppedItemsWidgetTest {

using namespace pelk;

namespace {

struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    std::vector<std::filesystem::path> files;
    std::optional<QString> text;
};

} // namespace

TEST(DroppedItemsTest, ReadsFilesBeforeTextAndTextByFlavour)
{
    const char* rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}{\\colortbl;\\red0\\green0\\blue0;}"
                      "\\f0 Caf\\'e9 r\\u233?sum\\u233? \\{one\\}\\par two}";
    const Case cases[] = {
        {"a file with text gives the file",
         [](QMimeData& data) {
             data.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/a.pdf"))});
             data.setText(QStringLiteral("/home/u/a.pdf"));
         },
         {"/home/u/a.pdf"},
         std::nullopt},
        {"files keep their order and repeats",
         [](QMimeData& data) {
             data.setUrls({QUrl::fromLocalFile(QStringLiteral("/b")), QUrl::fromLocalFile(QStringLiteral("/a")),
                           QUrl::fromLocalFile(QStringLiteral("/b"))});
         },
         {"/b", "/a", "/b"},
         std::nullopt},
        {"a web address with text gives the text",
         [](QMimeData& data) {
             data.setUrls({QUrl(QStringLiteral("https://example.org/cat.png"))});
             data.setText(QStringLiteral("https://example.org/cat.png"));
         },
         {},
         QStringLiteral("https://example.org/cat.png")},
        {"blank text gives nothing",
         [](QMimeData& data) { data.setText(QStringLiteral(" \n\t \n")); },
         {},
         std::nullopt},
        {"surrounding spaces are kept",
         [](QMimeData& data) { data.setText(QStringLiteral("  pin 4471\n")); },
         {},
         QStringLiteral("  pin 4471\n")},
        {"HTML alone gives its plain text",
         [](QMimeData& data) { data.setHtml(QStringLiteral("<p>Door <b>code</b> &amp; 12</p>")); },
         {},
         QStringLiteral("Door code & 12")},
        {"RTF alone gives its plain text",
         [rtf](QMimeData& data) { data.setData(QStringLiteral("text/rtf"), QByteArray(rtf)); },
         {},
         QStringLiteral("Café résumé {one}\ntwo")},
        {"an image without an address gives nothing",
         [](QMimeData& data) { data.setImageData(QImage(4, 4, QImage::Format_ARGB32)); },
         {},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        const auto items = DroppedItems::read(data);
        if (c.files.empty() && !c.text) {
            EXPECT_FALSE(items.has_value());
            continue;
        }
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(items->files, c.files);
        EXPECT_EQ(items->text, c.text);
    }
}

TEST(DroppedItemsTest, OurOwnDragOutIsNeverTakenIn)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/cache/pelk/tmp/lease/a.pdf"))});
    data.setData(DragOutMimeData::markerType(), QByteArray());
    EXPECT_FALSE(DroppedItems::read(data).has_value());
    EXPECT_FALSE(DroppedItems::offersDroppable(data.formats()));
}

TEST(DroppedItemsTest, OffersDroppableByType)
{
    struct TypesCase {
        QStringList types;
        bool droppable;
    };
    const TypesCase cases[] = {
        {{QStringLiteral("text/uri-list")}, true},
        {{QStringLiteral("text/plain;charset=utf-8")}, true},
        {{QStringLiteral("text/html")}, true},
        {{QStringLiteral("text/rtf")}, true},
        {{QStringLiteral("text/x-moz-url")}, true},
        {{QStringLiteral("image/png")}, false},
        {{}, false},
    };
    for (const TypesCase& c : cases) {
        SCOPED_TRACE(c.types.join(u',').toStdString());
        EXPECT_EQ(DroppedItems::offersDroppable(c.types), c.droppable);
    }
}

TEST(DroppedItemsTest, RtfReaderSkipsDestinationsAndKeepsBreaks)
{
    struct RtfCase {
        const char* rtf;
        QString text;
    };
    const RtfCase cases[] = {
        {"{\\rtf1 one\\line two\\tab three}", QStringLiteral("one\ntwo\tthree")},
        {"{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}body}", QStringLiteral("body")},
        {"{\\rtf1\\uc2 \\u8212\\'97\\'97 dash}", QString(QChar(0x2014)) + QStringLiteral(" dash")},
        {"{\\rtf1 back\\\\slash}", QStringLiteral("back\\slash")},
        {"{\\rtf1 cut\\'", QStringLiteral("cut")},
        {"", QString()},
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(DroppedItems::plainTextOfRtf(c.rtf), c.text);
    }
}

// Numbers past what a control word may carry are clamped as RTF readers
// do (\u to a signed 16-bit value); they never end the reading, whether the
// text comes straight or as the only type of a drag.
TEST(DroppedItemsTest, RtfReaderClampsParametersOutOfRange)
{
    struct RtfCase {
        const char* rtf;
        QString text;
    };
    const RtfCase cases[] = {
        {"{\\rtf1 \\u9999999999 x}", QString(QChar(0x7FFF))},
        {"{\\rtf1 \\u-9999999999 x}", QString(QChar(0x8000))},
        {"{\\rtf1 \\u99999999999999999999999999 x}", QString(QChar(0x7FFF))},
        {"{\\rtf1 \\u40000 x}", QString(QChar(0x7FFF))},
        {"{\\rtf1 \\u-3 x}", QString(QChar(0xFFFD))},
        {"{\\rtf1 \\b2147483648 x}", QStringLiteral("x")},
        {"{\\rtf1 \\b-2147483649 x}", QStringLiteral("x")},
        {"{\\rtf1 \\uc99999999999 \\u8212 x}", QString(QChar(0x2014))},
        {"{\\rtf1 \\fs12345678901234567890 big}", QStringLiteral("big")},
        {"{\\rtf1 a\\- b}", QStringLiteral("a b")},
        {"{\\rtf1 \\'E9\\'e9}", QStringLiteral("\u00E9\u00E9")},
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(DroppedItems::plainTextOfRtf(c.rtf), c.text);
        QMimeData data;
        data.setData(QStringLiteral("text/rtf"), QByteArray(c.rtf));
        const std::optional<DroppedItems> dropped = DroppedItems::read(data);
        ASSERT_TRUE(dropped);
        EXPECT_EQ(dropped->text, c.text);
    }
}

// What a drag offers, judged from its types alone.
TEST(DroppedItemsTest, JudgesADragByItsTypes)
{
    const struct {
        const char* name;
        std::function<void(QMimeData&)> fill;
        std::optional<DroppedItems::Kind> kind;
    } cases[] = {
        {"an address list", [](QMimeData& data) { data.setUrls({QUrl(QStringLiteral("file:///a"))}); },
         DroppedItems::Kind::files},
        {"text", [](QMimeData& data) { data.setText(QStringLiteral(" ")); }, DroppedItems::Kind::text},
        {"HTML", [](QMimeData& data) { data.setHtml(QStringLiteral("<p>")); }, DroppedItems::Kind::text},
        {"RTF", [](QMimeData& data) { data.setData(QStringLiteral("application/rtf"), "{"); },
         DroppedItems::Kind::text},
        {"an image", [](QMimeData& data) { data.setData(QStringLiteral("image/png"), "png"); }, std::nullopt},
        {"our own drag out",
         [](QMimeData& data) {
             data.setUrls({QUrl(QStringLiteral("file:///a"))});
             data.setData(DragOutMimeData::markerType(), QByteArray());
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        EXPECT_EQ(DroppedItems::judge(data), c.kind);
    }
}

// Hostile payloads: text over the capture box's limit is refused by its size
// before it is decoded, markup over its own bound before it is parsed, and
// deep RTF nesting costs no memory beyond the text's.
TEST(DroppedItemsTest, HostilePayloadsAreRefusedBySizeOrReadWithinBounds)
{
    const qsizetype text = DroppedItems::largestTextBytes;
    const qsizetype markup = DroppedItems::largestMarkupBytes;
    const QByteArray deepRtf = QByteArray(1'000'000, '{') + "deep" + QByteArray(1'000'000, '}');
    const QByteArray unbalancedRtf = "{\\rtf1 a" + QByteArray(1'000'000, '{') + "b";
    const struct {
        const char* name;
        QString type;
        QByteArray payload;
        bool tooLarge;
        std::optional<QString> read;
    } cases[] = {
        {"text one byte over the limit", QStringLiteral("text/plain"), QByteArray(text + 1, 'a'), true, {}},
        {"text at the limit", QStringLiteral("text/plain"), QByteArray(text, 'a'), false, QString(text, u'a')},
        {"UTF-8 text over the limit", QStringLiteral("text/plain;charset=utf-8"), QByteArray(text + 1, 'a'), true, {}},
        {"addresses over the limit",
         QStringLiteral("text/uri-list"),
         QByteArray("https://example.org/") + QByteArray(text, 'a'),
         true,
         {}},
        {"HTML over its bound", QStringLiteral("text/html"), QByteArray(markup + 1, 'a'), true, {}},
        {"RTF over its bound", QStringLiteral("text/rtf"), QByteArray(markup + 1, '{'), true, {}},
        {"a million nested RTF groups", QStringLiteral("text/rtf"), deepRtf, false, QStringLiteral("deep")},
        {"a million groups never closed", QStringLiteral("application/rtf"), unbalancedRtf, false,
         QStringLiteral("ab")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.type, c.payload);
        const auto items = DroppedItems::read(data);
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(items->textTooLarge, c.tooLarge);
        EXPECT_EQ(items->text, c.read);
        EXPECT_TRUE(items->files.empty());
    }
}

} // namespace droppedItemsWidgetTest
