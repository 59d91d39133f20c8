/*
 * Drags are built in memory, handed to DroppedItems, and the files, text and refusal that come
 * back are compared with tables of expected results. Payloads go in through QMimeData's setters,
 * or through RawMimeData as pairs of type and bytes. DroppedItems::read answers an optional: an
 * empty one stands for the application's own drag out, while a drag with nothing usable still
 * gives a value whose refusal says why. The RTF and HTML readers are also called directly, so
 * their rules are pinned apart from the choice between flavours. Table rows share no state, and
 * SCOPED_TRACE names the failing one.
 */
#include "app/HUD/Roles/DroppedItems.h"

#include "app/Services/DragOutMimeData.h"
#include "tests/doubles/app/RawMimeData.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace droppedItemsWidgetTest {

using namespace pelk;

namespace {

// A drag and what read must make of it: fill writes flavours into a fresh QMimeData, and files and
// text are the expected result. There is no refusal field because it follows from the other two:
// both empty means nothingToTake, anything else means no refusal.
struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    std::vector<std::filesystem::path> files;
    std::optional<QString> text;
};

using test::RawMimeData;

} // namespace

// Text is expected only in rows that yield no file. When a drag carries several flavours, a file
// found in the address list settles the matter and the text flavour beside it is left unread.
TEST(DroppedItemsTest, ReadsFilesBeforeTextAndTextByFlavour)
{
    const char* rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}{\\colortbl;\\red0\\green0\\blue0;}"
                      "\\f0 Caf\\'e9 r\\u233?sum\\u233? \\{one\\}\\par two}";
    const Case cases[] = {
        {"a file with text gives the file",
         [](QMimeData& data) {
             // Both flavours name the same path. The expected nullopt fails a reader that reports
             // the file and then its path again as text.
             data.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/a.pdf"))});
             data.setText(QStringLiteral("/home/u/a.pdf"));
         },
         {"/home/u/a.pdf"},
         std::nullopt},
        {"files keep their order and repeats",
         [](QMimeData& data) {
             // /b comes twice and out of sorted order, so collecting the paths in a set or sorting
             // them would fail the vector comparison.
             data.setUrls({QUrl::fromLocalFile(QStringLiteral("/b")), QUrl::fromLocalFile(QStringLiteral("/a")),
                           QUrl::fromLocalFile(QStringLiteral("/b"))});
         },
         {"/b", "/a", "/b"},
         std::nullopt},
        {"a web address with text gives the text",
         [](QMimeData& data) {
             // An https address is no local file, so files stays empty and the drag falls through
             // to its text.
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
        // A new object for each row, since flavours set by one row would otherwise still be
        // offered in the next.
        QMimeData data;
        c.fill(data);
        const auto items = DroppedItems::read(data);
        // ASSERT rather than EXPECT: the checks below dereference items, which is undefined when
        // the optional is empty.
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(items->files, c.files);
        EXPECT_EQ(items->text, c.text);
        // What gives nothing says so.
        if (c.files.empty() && !c.text)
            EXPECT_EQ(items->refusal, DroppedItems::Refusal::nothingToTake);
        else
            EXPECT_FALSE(items->refusal);
    }
}

// Only an absolute local path without NUL, on this computer and within the
// system's length, is a file; a file address that names none is refused as
// an address that does not parse is, and leaves the drag's other addresses
// and flavours to be read. A list's lines end at CR, LF or both.
TEST(DroppedItemsTest, AddressListsGiveOnlyAbsoluteLocalPathsAsFiles)
{
    using Refusal = DroppedItems::Refusal;
    const QString uriList = QStringLiteral("text/uri-list");
    // PATH_MAX counts the NUL that ends a path.
    const std::string longestPath = "/" + std::string(PATH_MAX - 2, 'a');
    // The loop includes largestFileCount itself, so the list holds largestFileCount + 1 addresses,
    // one too many. They end in CR alone: counting LF would see a single line and miss the limit.
    QByteArray crList;
    for (qsizetype i = 0; i <= DroppedItems::largestFileCount; ++i)
        crList += "file:///f" + QByteArray::number(i) + "\r";
    // The two length rows sit on either side of the limit. longestPath is one slash and PATH_MAX -
    // 2 letters, PATH_MAX - 1 bytes in all, which fits with its ending NUL. One more letter makes
    // PATH_MAX bytes, which leaves no room for the NUL, and the path is refused.
    const struct {
        const char* name;
        // Raw bytes rather than URLs given to setUrls, because bare CR line ends, relative file
        // addresses and bytes that are not UTF-8 must reach the reader exactly as written.
        QByteArray list;
        // When set, a text/plain flavour is offered beside the list. An empty initializer leaves
        // it unset, so the flavour is absent altogether, which is different from a flavour with an
        // empty payload.
        std::optional<QByteArray> plain;
        // Compared byte for byte. %FF and a raw \xFF both give the single byte 0xFF, and %C3%A9
        // gives the same two bytes as an unescaped é. Passing a path through a QString on the way
        // would lose bytes that are not UTF-8.
        std::vector<std::filesystem::path> files;
        // Filled by an address that is not a file address, or by the text flavour when the list
        // names no file. A QString cannot hold the stray byte 0xFF, so in a web address it stays
        // visible as %FF, whereas in a file's path it is kept as the byte.
        std::optional<QString> text;
        // Written out per row because two refusals occur here: nothingToTake for lists without a
        // usable address, and tooManyFiles, which leaves files empty instead of giving the first
        // ones that would fit.
        std::optional<Refusal> refusal;
    } cases[] = {
        {"no path", "file:", {}, {}, {}, Refusal::nothingToTake},
        {"no path after the slashes", "file://\r\n", {}, {}, {}, Refusal::nothingToTake},
        {"a relative path", "file:relative/path", {}, {}, {}, Refusal::nothingToTake},
        {"a dot", "file:.", {}, {}, {}, Refusal::nothingToTake},
        {"a NUL", "file:///%00", {}, {}, {}, Refusal::nothingToTake},
        {"a NUL inside a name", "file:///tmp/a%00b", {}, {}, {}, Refusal::nothingToTake},
        {"a NUL in the host", "file://%00/tmp/a", {}, {}, {}, Refusal::nothingToTake},
        {"another computer's path", "file://server/share/a.pdf", {}, {}, {}, Refusal::nothingToTake},
        {"another computer's path after four slashes", "file:////server/share/x", {}, {}, {}, Refusal::nothingToTake},
        {"another computer's path after five slashes", "file://///server/share/x", {}, {}, {}, Refusal::nothingToTake},
        {"another computer's path on localhost", "file://localhost//server/x", {}, {}, {}, Refusal::nothingToTake},
        {"a path one byte longer than the system takes",
         "file://" + QByteArray::fromStdString(longestPath) + "a",
         {},
         {},
         {},
         Refusal::nothingToTake},
        {"a mebibyte's path", "file:///" + QByteArray(1 << 20, 'a'), {}, {}, {}, Refusal::nothingToTake},
        {"a path as long as the system takes",
         "file://" + QByteArray::fromStdString(longestPath),
         {},
         {longestPath},
         {},
         {}},
        {"lines ended by CR alone", "file:///tmp/a\rfile:///tmp/b\r", {}, {"/tmp/a", "/tmp/b"}, {}, {}},
        {"lines ended by CR, LF and both",
         "file:///a\rfile:///b\nfile:///c\r\n\r\n# a comment\rfile:///d",
         {},
         {"/a", "/b", "/c", "/d"},
         {},
         {}},
        {"one more address than a drop holds, on lines ended by CR", crList, {}, {}, {}, Refusal::tooManyFiles},
        {"an address that does not parse", "a b::\n", {}, {}, {}, Refusal::nothingToTake},
        {"an absolute path", "file:///home/u/a.pdf", {}, {"/home/u/a.pdf"}, {}, {}},
        {"a path of one slash", "file:/home/u/a.pdf", {}, {"/home/u/a.pdf"}, {}, {}},
        {"a path on localhost", "file://localhost/home/u/a.pdf", {}, {"/home/u/a.pdf"}, {}, {}},
        {"a scheme in capitals, an escaped space", "FILE:///home/u/a%20b.pdf", {}, {"/home/u/a b.pdf"}, {}, {}},
        {"a name that is not UTF-8", "file:///home/u/%FF.pdf", {}, {"/home/u/\xFF.pdf"}, {}, {}},
        {"a name in UTF-8, escaped and not",
         "file:///home/u/%C3%A9+\xC3\xA9.pdf",
         {},
         {"/home/u/\xC3\xA9+\xC3\xA9.pdf"},
         {},
         {}},
        {"a name that is not UTF-8, unescaped", "file:///home/u/\xFF.pdf", {}, {"/home/u/\xFF.pdf"}, {}, {}},
        {"a name in UTF-8 and not, unescaped",
         "file:///home/u/\xC3\xA9\xFF%FF",
         {},
         {"/home/u/\xC3\xA9\xFF\xFF"},
         {},
         {}},
        {"a control character in a name, unescaped", "file:///home/u/a\x01", {}, {"/home/u/a\x01"}, {}, {}},
        {"files among addresses that are none",
         "file:\r\nfile:///home/u/a.pdf\r\nfile:rel\r\nfile:///%00\r\nfile:///home/u/b.pdf\r\n",
         {},
         {"/home/u/a.pdf", "/home/u/b.pdf"},
         {},
         {}},
        {"a web address beside one that names no file",
         "file:\r\nhttps://example.org/a\r\n",
         {},
         {},
         QStringLiteral("https://example.org/a"),
         {}},
        {"a web address that is not UTF-8, unescaped",
         "https://example.org/\xC3\xA9\xFF",
         {},
         {},
         QStringLiteral("https://example.org/\u00E9%FF"),
         {}},
        {"the text flavour beside an address that names no file",
         "file:rel",
         QByteArray("file:rel"),
         {},
         QStringLiteral("file:rel"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so it can be moved into RawMimeData below without emptying
        // anything a later row needs.
        std::vector<std::pair<QString, QByteArray>> flavours{{uriList, c.list}};
        if (c.plain)
            flavours.emplace_back(QStringLiteral("text/plain"), *c.plain);
        const RawMimeData data(std::move(flavours));
        const auto items = DroppedItems::read(data);
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(items->files, c.files);
        EXPECT_EQ(items->text, c.text);
        EXPECT_EQ(items->refusal, c.refusal);
    }
}

// The drag holds a perfectly good file address, so the marker is what turns it away. read gives no
// value at all here, which callers can tell from a refusal, and offersDroppable must agree from
// the format names alone.
TEST(DroppedItemsTest, OurOwnDragOutIsNeverTakenIn)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/cache/pelk/tmp/lease/a.pdf"))});
    // The marker's payload is empty on purpose: its presence among the formats decides, not its
    // content.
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
    // A parameter after the type, as in text/plain;charset=utf-8, does not hide the type. An image
    // on its own and a drag without types are not droppable, which matches read giving nothing for
    // an image without an address.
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
        // The same bytes again as a drag's sole flavour. read has to arrive at the same text as
        // the direct call, so a number out of range must not turn into a refusal on that path
        // either.
        QMimeData data;
        data.setData(QStringLiteral("text/rtf"), QByteArray(c.rtf));
        const std::optional<DroppedItems> dropped = DroppedItems::read(data);
        ASSERT_TRUE(dropped);
        EXPECT_EQ(dropped->text, c.text);
    }
}

// A \uN is followed by \ucN fallback characters (one by default) that a
// reader of Unicode skips; a character, \'hh, control symbol or control word
// each counts as one, a skipped \uN is a fallback and starts no skip of its
// own, and a brace ends the skip.
TEST(DroppedItemsTest, RtfReaderSkipsFallbacksAsTheUcRuleReads)
{
    struct RtfCase {
        const char* rtf;
        // Ends at its first zero unit, since QString::fromUtf16 is called without a length. An
        // expected text holding NUL cannot be written in this table.
        const char16_t* text;
    };
    const RtfCase cases[] = {
        {"{\\rtf1 \\u1055 \\u1088 \\u1080 \\u1074 \\u1077 \\u1090 }", u"\u041F\u0438\u0435"},
        {"{\\rtf1 \\u65 \\u66 \\u67 x}", u"AC"},
        {"{\\rtf1 \\u1055?\\u1088?\\u1080?}", u"\u041F\u0440\u0438"},
        {"{\\rtf1\\uc0 \\u1055 \\u1088 \\u1080 }", u"\u041F\u0440\u0438"},
        {"{\\rtf1\\uc2 \\u1055 \\u1088 \\u1080 \\u1074 x}", u"\u041F\u0432"},
        {"{\\rtf1 \\u8220\\ldblquote hi\\u8221\\rdblquote}", u"\u201Chi\u201D"},
        {"{\\rtf1 \\u233\\'e9t\\u233\\'e9}", u"\u00E9t\u00E9"},
        {"{\\rtf1 {\\uc2 \\u8212 ab}\\u8212 ab}", u"\u2014\u2014b"},
        {"{\\rtf1 \\u233{}x}", u"\u00E9x"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600"},
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(DroppedItems::plainTextOfRtf(c.rtf), QString::fromUtf16(c.text));
    }
}

// The HTML reader gives the text a browser shows, in one pass: the shapes
// of documents copied from editors and mail, and the nesting that costs
// layout dearly.
TEST(DroppedItemsTest, HtmlReaderGivesTheTextABrowserShows)
{
    struct HtmlCase {
        const char* name;
        std::string html;
        // nullopt means the text outgrew the limit. It is not the same as an empty string, and no
        // shortened text is given.
        std::optional<std::string> text;
        // Bounds the bytes of the resulting text, not those of the markup: the nested divs take
        // 1,100,004 bytes of HTML and pass under 1000, because their text is the four bytes of
        // "deep". The limit itself is allowed, so with 16 a text of 16 letters is read and one of
        // 17 is not.
        std::size_t largest = 1000;
    };
    auto repeated = [](std::string_view piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    // Some rows hold finer rules. A > inside a quoted attribute does not end the tag. The line
    // break right after <pre> is dropped, and CR LF inside it becomes one LF. &#150; is read as
    // U+2013 instead of a control character, and a reference to zero or past U+10FFFF becomes
    // U+FFFD. An unclosed tag, comment or script drops the rest but keeps the text before it.
    const HtmlCase cases[] = {
        {"paragraphs and inline markup", "<p>Door <b>code</b>\n  4471</p><p>Gate</p>", "Door code 4471\nGate"},
        {"a fragment as browsers copy it",
         "<html><head><meta charset=\"utf-8\"><title>Page</title><style>p{color:red}</style></head>"
         "<body><!--StartFragment--><span style=\"a>b\">PIN</span> 12<!--EndFragment--></body></html>",
         "PIN 12"},
        {"rows on lines, cells by tabs", "<table><tr><th>user<th>anna</tr><tr><td>pass</td> <td>x y</td></table>",
         "user\tanna\npass\tx y"},
        {"breaks and lists", "one<br>two<br/><br>three<ul><li>a<li>b</ul>after", "one\ntwo\n\nthree\na\nb\nafter"},
        {"preformatted text keeps its spaces", "<pre>\n a  b\r\n\tc</pre>d", " a  b\n\tc\nd"},
        {"character references", "&lt;&amp;&gt; &quot;&#233;&#xE9;&eacute;&#150;&nbsp;&euro;&#0;&#x110000;",
         "<&> \"\u00e9\u00e9\u00e9\u2013 \u20ac\ufffd\ufffd"},
        {"references that are none stay as written", "AT&T &bogus; &#; &amp;x", "AT&T &bogus; &#; &x"},
        {"scripts, comments and declarations are left out",
         "<!DOCTYPE html><?xml x?><script>if (a<b) document.write('</p>')</script >x<!-- <p>y</p> -->z", "xz"},
        {"a lone angle bracket is text", "a < b <3 c", "a < b <3 c"},
        {"an unclosed tag, script or comment ends the text", "ok<a href=\"x", "ok"},
        {"an unclosed comment", "ok<!-- never", "ok"},
        {"an unclosed script", "ok<script>never", "ok"},
        {"flat paragraphs", repeated("<p>a</p>", 4), "a\na\na\na"},
        {"rows without end tags", "<table>" + repeated("<tr><td>x", 3), "x\nx\nx"},
        {"nested tables", repeated("<table><tr><td>", 3) + "x" + repeated("</td></tr></table>", 3), "x"},
        {"nested divs", repeated("<div>", 100000) + "deep" + repeated("</div>", 100000), "deep"},
        {"text just past the limit", "<p>" + std::string(17, 'a') + "</p>", std::nullopt, 16},
        {"text at the limit", "<p>" + std::string(16, 'a') + "</p>", std::string(16, 'a'), 16},
    };
    for (const HtmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DroppedItems::plainTextOfUtf8Html(c.html, c.largest), c.text);
    }
    // Another encoding, named by the document, is read as itself.
    const QByteArray latin1 = QByteArray("<meta charset=\"iso-8859-1\"><p>caf") + char(0xE9) + "</p>";
    // The byte 0xE9 followed by < is not valid UTF-8, so é can come out only if the charset in the
    // document's own meta element was obeyed. The text takes five bytes in UTF-8, well under the
    // limit of 16.
    EXPECT_EQ(DroppedItems::plainTextOfHtml(latin1, 16), QStringLiteral("caf\u00E9"));
}

// What a browser shows and its copy gives that a short reading loses: the
// tab between cells whose text sits in blocks, every named reference of
// the standard (the legacy names without ";" too, as text reads them), and
// no <noscript> content.
TEST(DroppedItemsTest, HtmlReaderReadsCellsReferencesAndNoscriptAsABrowser)
{
    struct HtmlCase {
        const char* name;
        const char* html;
        const char* text;
    };
    // Without a semicolon the longest legacy name at the start is taken: &notit; has no full
    // match, so "not" gives ¬ and "it;" stays, while &notin; matches whole and gives U+2209. In
    // the same way the long &amplified... gives & and then "lified...". lambda is no legacy name,
    // so &lambda1; stays as written. Block ends at a cell's edge add no line, but two paragraphs
    // inside one cell do, hence "a", newline, "b", tab, "c".
    const HtmlCase cases[] = {
        {"cells holding paragraphs and divisions",
         "<table><tr><td><p>a</p></td><td><p>b</p></td></tr>\n<tr><td><div>c</div></td>\n<td><div><div>d</div></div></"
         "td>"
         "</tr></table>",
         "a\tb\nc\td"},
        {"a cell of two paragraphs", "<table><tr><td><p>a</p><p>b</p></td><td><pre>c</pre></td></tr></table>",
         "a\nb\tc"},
        {"a row's first cell keeps the row's line", "x<table><tr><td><p>a</p></td></tr><tr><td><p>b</p></td></tr>",
         "x\na\nb"},
        {"names beyond markup's and Latin-1's", "&hearts;&lambda;&Delta;&sum;&Tab;&CounterClockwiseContourIntegral;",
         "\u2665\u03bb\u0394\u2211\t\u2233"},
        {"names of two code points", "&nGt;&acE;", "\u226b\u20d2\u223e\u0333"},
        {"names are read as spelled", "&AMP;&Amp;&amp;&LT;", "&&Amp;&<"},
        {"legacy names without a semicolon", "&amp &lt&gt &copy2024 &eacutex &notit; &notin; &ampx",
         "& <> \u00a92024 \u00e9x \u00acit; \u2209 &x"},
        {"other names need their semicolon", "&hearts &lambda1; &bogus; &", "&hearts &lambda1; &bogus; &"},
        {"a name longer than any", "&CounterClockwiseContourIntegralX; &amplifiedamplifiedamplifiedamplified",
         "&CounterClockwiseContourIntegralX; &lifiedamplifiedamplifiedamplified"},
        {"noscript content is not shown", "a<noscript><p>Turn on scripts</p></noscript>b<NOSCRIPT>c</noscript >d",
         "abd"},
    };
    for (const HtmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapping the literal in an optional string makes this compare contents and also demands
        // a value, so a reader that gave up with nullopt fails here.
        EXPECT_EQ(DroppedItems::plainTextOfUtf8Html(c.html, 1000), std::optional<std::string>(c.text));
    }
}

// A pasted table keeps its columns: every cell but a row's first has its
// tab, empty cells too, wherever the empty cell stands, and the cells after
// a table inside a cell keep theirs.
TEST(DroppedItemsTest, HtmlReaderKeepsTheColumnOfEveryEmptyCell)
{
    struct HtmlCase {
        const char* name;
        const char* html;
        const char* text;
    };
    // A row's tabs number one less than its cells, whatever the cells hold: a, two empty cells and
    // d give three tabs. A nested table starts and ends on a line of its own, so the outer cell
    // after it opens a new line and still brings its tab. That is why "a", tab, newline, "b" is
    // followed by newline, tab, "c" when the middle cell holds a table.
    const HtmlCase cases[] = {
        {"an empty cell between two", "<table><tr><td>a</td><td></td><td>c</td></tr></table>", "a\t\tc"},
        {"two empty cells between two", "<table><tr><td>a<td><td><td>d</table>", "a\t\t\td"},
        {"an empty first cell", "<table><tr><td></td><td>b</td></tr></table>", "\tb"},
        {"an empty first cell after text", "x<table><tr><td></td><td>b</td></tr></table>", "x\n\tb"},
        {"an empty first cell of a later row", "<table><tr><td>a<td>b</tr><tr><td><td>c</tr></table>", "a\tb\n\tc"},
        {"an empty last cell before another row", "<table><tr><td>a<td></tr><tr><td>b<td>c</tr></table>", "a\t\nb\tc"},
        {"a row of empty cells between rows", "<table><tr><td>a<td>b<tr><td><td><tr><td>c<td>d</table>",
         "a\tb\n\t\nc\td"},
        {"header cells, one empty", "<table><tr><th></th><th>h</th></tr><tr><td>1</td><td>2</td></tr></table>",
         "\th\n1\t2"},
        {"empty cells holding spaces and empty blocks",
         "<table><tr><td> <p></p> </td>\n <td> </td> <td><div></div></td><td>d</td></tr></table>", "\t\t\td"},
        {"cells without a table", "<td></td><td>b</td><td></td><td>d</td>", "\tb\t\td"},
        {"a table inside a row's first cell",
         "<table><tr><td><table><tr><td>a</td><td>b</td></tr></table></td><td>c</td></tr></table>", "a\tb\n\tc"},
        {"a table inside a later cell, and a row after",
         "<table><tr><td>a</td><td><table><tr><td>b</td></tr></table></td><td>c</td><td>d</td></tr>"
         "<tr><td>e<td>f</tr></table>",
         "a\t\nb\n\tc\td\ne\tf"},
        {"tables three deep",
         "<table><tr><td><table><tr><td><table><tr><td>x</td></tr></table></td><td>y</td></tr></table></td>"
         "<td>z</td></tr></table>",
         "x\n\ty\n\tz"},
        {"a table's sections inside a cell",
         "<table><tr><td><table><thead><tr><td>h</td></tr></thead><tbody><tr><td>a</td></tr></tbody></table>"
         "</td><td>c</td></tr></table>",
         "h\na\n\tc"},
    };
    for (const HtmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DroppedItems::plainTextOfUtf8Html(c.html, 1000), std::optional<std::string>(c.text));
    }
}

// Text of control characters alone (NUL, escape, C1 controls), with or
// without spaces, shows nothing, by whichever flavour it comes; among other
// characters they are the text's as carried. An address holds none
// unescaped: its line's are no part of the text it stands for.
TEST(DroppedItemsTest, TextOfControlCharactersAloneIsNothingToTake)
{
    // NUL is the payload's content here, not its end, so the three rows using it have a mebibyte
    // to read and must still come out as nothing to take.
    const QByteArray nuls(1 << 20, '\0');
    const QString uriList = QStringLiteral("text/uri-list");
    const struct {
        const char* name;
        QString type;
        // Payloads with a NUL inside are built with an explicit length, as a plain literal would
        // be cut at the first one; the row of mixed controls counts 10 bytes. The address with
        // controls is split into two literals because \x takes all hex digits that follow, and the
        // b would otherwise become part of the escape.
        QByteArray payload;
        std::optional<QString> text;
    } cases[] = {
        {"a mebibyte of NUL as text", QStringLiteral("text/plain"), nuls, {}},
        {"a mebibyte of NUL as HTML", QStringLiteral("text/html"), nuls, {}},
        {"a mebibyte of NUL as RTF", QStringLiteral("text/rtf"), nuls, {}},
        {"controls and spaces as text", QStringLiteral("text/plain"), "\x01\x1b \t\x7f\r\n\xc2\x80", {}},
        {"controls in HTML", QStringLiteral("text/html"), "<p>\x01</p>&#1;<b>\x1f</b>", {}},
        {"controls in RTF", QStringLiteral("text/rtf"), "{\\rtf1\\uc0 \\u0 \\'1b\\par\x07}", {}},
        {"a letter among NULs as text", QStringLiteral("text/plain"), QByteArray("\0a\0", 3),
         QStringView(u"\0a\0", 3).toString()},
        {"a letter after a NUL in RTF", QStringLiteral("text/rtf"), "{\\rtf1 \\'00x}",
         QStringView(u"\0x", 2).toString()},
        {"a control character as an address", uriList, "\x01", {}},
        {"a NUL as an address", uriList, QByteArray(1, '\0'), {}},
        {"lines of controls and spaces as addresses", uriList, QByteArray("\x1b\r\n \0\x7f\t\x01\r\n", 10), {}},
        {"a NUL after an address", uriList, QByteArray("a\0", 2), QStringLiteral("a")},
        {"controls inside an address", uriList,
         "https://example.org/a\x01"
         "b\x7f",
         QStringLiteral("https://example.org/ab")},
        {"controls escaped in an address", uriList, "%01", QStringLiteral("%01")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RawMimeData data({{c.type, c.payload}});
        const auto items = DroppedItems::read(data);
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(items->text, c.text);
        // The enumerator is wrapped in an optional because a conditional needs a common type,
        // which nullopt and a bare enumerator do not have.
        EXPECT_EQ(items->refusal, c.text ? std::nullopt : std::optional(DroppedItems::Refusal::nothingToTake));
    }
}

// RTF's bytes in the document's code page, and binary data read past.
TEST(DroppedItemsTest, RtfReaderDecodesTheCodePageAndSkipsBinaryData)
{
    struct RtfCase {
        const char* rtf;
        const char16_t* text;
    };
    const RtfCase cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
        {"{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8\xe2\xe5\xf2}", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
        {"{\\rtf1\\ansi\\ansicpg1250 \\'a3\\'f3d\\'9f}", u"\u0141\u00f3d\u017a"},
        {"{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2}", u"\u03b1\u03b2"},
        {"{\\rtf1\\ansi\\ansicpg1258 Vi\\'ea\\'f2t}", u"Vi\u00ea\u0323t"},
        {"{\\rtf1\\ansi\\ansicpg874 \\'a1}", u"\u0e01"},
        {"{\\rtf1\\ansi\\ansicpg932 \\'83\\'65\\'83\\'58\\'83\\'67}", u"\u30c6\u30b9\u30c8"},
        {"{\\rtf1\\ansi\\ansicpg932 \\'83e\\'83\r\n\\'58}", u"\u30c6\u30b9"},
        {"{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", u"\u4f60\u597d"},
        {"{\\rtf1\\ansi\\ansicpg949 \\'be\\'c8\\'b3\\'e7}", u"\uc548\ub155"},
        {"{\\rtf1\\ansi\\ansicpg950 \\'a7\\'41\\'a6\\'6e}", u"\u4f60\u597d"},
        {"{\\rtf1\\ansi\\ansicpg932 \\'83}", u"\ufffd"},
        {"{\\rtf1\\ansi\\ansicpg1251\\uc1 \\u1055\\'cf\\'f0}", u"\u041f\u0440"},
        {"{\\rtf1\\ansi\\ansicpg12345 \\'e9}", u"\u00e9"},
        {"{\\rtf1\\mac \\'8e}", u"\u00e9"},
        {"{\\rtf1 a\\bin3 x}yb}", u"ab"},
        {"{\\rtf1 a{\\*\\blipuid 1}{\\pict\\bin4 {\\'8}b}", u"ab"},
        {"{\\rtf1 a\\bin-4 b}", u"ab"},
        {"{\\rtf1 a\\bin99 xy", u"a"},
        {"{\\rtf1 \\u233\\bin2 xyb}", u"\u00e9b"},
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(DroppedItems::plainTextOfRtf(c.rtf), QString::fromUtf16(c.text));
    }
}

// What a drag offers, judged from its types alone.
TEST(DroppedItemsTest, JudgesADragByItsTypes)
{
    // Payloads such as a single space, "<p>" and "{" hold no text to take, yet judge calls them
    // text. A drag judged droppable can therefore still be refused once read sees its bytes.
    const struct {
        const char* name;
        std::function<void(QMimeData&)> fill;
        // Unset means there is nothing to accept, both for types that are not taken and for the
        // application's own drag, whose marker outweighs the address list beside it.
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
// before it is decoded, markup over its own bound before it is parsed, an
// address list of more entries than a drop holds before it is parsed, and
// deep nesting costs no memory beyond the text's.
TEST(DroppedItemsTest, HostilePayloadsAreRefusedBySizeOrReadWithinBounds)
{
    using Refusal = DroppedItems::Refusal;
    const qsizetype text = DroppedItems::largestTextBytes;
    // There is no \rtf1 header and a million groups open before the first letter. A reader that
    // called itself for each group could run out of stack here, so the depth has to be kept some
    // other way.
    const QByteArray deepRtf = QByteArray(1'000'000, '{') + "deep" + QByteArray(1'000'000, '}');
    // None of the million groups after "a" is ever closed. The text inside them still counts, and
    // reaching the end with groups open is no error, so "ab" is expected.
    const QByteArray unbalancedRtf = "{\\rtf1 a" + QByteArray(1'000'000, '{') + "b";
    // Takes a size in bytes, not a number of repeats, and stops before a piece that would not fit
    // whole. For 1 << 19 bytes that makes 104857 opening divs but 87381 closing ones, so the row
    // around "deep" is unbalanced as well as deep.
    auto repeated = [](const QByteArray& piece, qsizetype bytes) {
        QByteArray out;
        out.reserve(bytes + piece.size());
        while (out.size() + piece.size() <= bytes)
            out += piece;
        return out;
    };
    // What is passed as between follows each address. With a comment and a line of spaces there,
    // the list has three times as many lines as addresses and must still be accepted at
    // largestFileCount, so the limit counts addresses and not lines.
    auto addresses = [](int count, const QByteArray& between) {
        QByteArray list;
        for (int i = 0; i < count; ++i)
            list += "file:///home/u/f" + QByteArray::number(i) + "\r\n" + between;
        return list;
    };
    const struct {
        const char* name;
        QString type;
        QByteArray payload;
        // An offered type whose payload is empty is nothingArrived, while content that arrived but
        // shows no text, such as the nested tables, is nothingToTake.
        std::optional<Refusal> refusal;
        // Stays unset in the refused rows, so a refusal must not bring along a part of the text
        // that would have fitted.
        std::optional<QString> read;
        // Only the number of files is checked, and it defaults to zero. A list with one address
        // too many must therefore give no files at all, not the largest number allowed.
        std::size_t files = 0;
    } cases[] = {
        {"text one byte over the limit",
         QStringLiteral("text/plain"),
         QByteArray(text + 1, 'a'),
         Refusal::textTooLarge,
         {}},
        {"text at the limit", QStringLiteral("text/plain"), QByteArray(text, 'a'), {}, QString(text, u'a')},
        {"UTF-8 text over the limit",
         QStringLiteral("text/plain;charset=utf-8"),
         QByteArray(text + 1, 'a'),
         Refusal::textTooLarge,
         {}},
        {"text that never arrived", QStringLiteral("text/plain"), QByteArray(), Refusal::nothingArrived, {}},
        {"addresses over the limit",
         QStringLiteral("text/uri-list"),
         QByteArray("https://example.org/") + QByteArray(text, 'a'),
         Refusal::textTooLarge,
         {}},
        {"one more address than a drop holds",
         QStringLiteral("text/uri-list"),
         addresses(int(DroppedItems::largestFileCount) + 1, {}),
         Refusal::tooManyFiles,
         {}},
        {"8 MiB of addresses",
         QStringLiteral("text/uri-list"),
         repeated("file:///tmp/f\n", 8 << 20),
         Refusal::tooManyFiles,
         {}},
        {"as many addresses as a drop holds, with comments",
         QStringLiteral("text/uri-list"),
         addresses(int(DroppedItems::largestFileCount), "# a comment\n  \n"),
         {},
         {},
         std::size_t(DroppedItems::largestFileCount)},
        {"HTML over its bound",
         QStringLiteral("text/html"),
         QByteArray(DroppedItems::largestHtmlBytes + 1, 'a'),
         Refusal::textTooLarge,
         {}},
        {"HTML whose text is over the limit",
         QStringLiteral("text/html"),
         "<p>" + QByteArray(text + 1, 'a'),
         Refusal::textTooLarge,
         {}},
        {"a mebibyte of nested tables",
         QStringLiteral("text/html"),
         repeated("<table><tr><td>", 1 << 20),
         Refusal::nothingToTake,
         {}},
        {"a mebibyte of nested divs around a word",
         QStringLiteral("text/html"),
         repeated("<div>", 1 << 19) + "deep" + repeated("</div>", 1 << 19),
         {},
         QStringLiteral("deep")},
        {"RTF over its bound",
         QStringLiteral("text/rtf"),
         QByteArray(DroppedItems::largestRtfBytes + 1, '{'),
         Refusal::textTooLarge,
         {}},
        {"RTF whose text is over the limit",
         QStringLiteral("text/rtf"),
         "{\\rtf1 " + QByteArray(text + 1, 'a') + "}",
         Refusal::textTooLarge,
         {}},
        {"RTF whose text is at the limit",
         QStringLiteral("text/rtf"),
         "{\\rtf1 " + QByteArray(text, 'a') + "}",
         {},
         QString(text, u'a')},
        {"a million nested RTF groups", QStringLiteral("text/rtf"), deepRtf, {}, QStringLiteral("deep")},
        {"a million groups never closed", QStringLiteral("application/rtf"), unbalancedRtf, {}, QStringLiteral("ab")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.type, c.payload);
        const auto items = DroppedItems::read(data);
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(items->refusal, c.refusal);
        EXPECT_EQ(items->text, c.read);
        EXPECT_EQ(items->files.size(), c.files);
    }
}

} // namespace droppedItemsWidgetTest
