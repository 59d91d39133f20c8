/*
 * Tests the table of content types and its look-ups by identifier, file extension and MIME type.
 * Types form a graph through their parents, and conforms follows it upward. Looking up an unknown
 * identifier falls back to generic data, while an unknown extension or MIME type finds nothing.
 * One test walks the whole table, so a type added there is checked for duplicates, lost parents
 * and ambiguous look-ups without a new case here.
 */
#include "core/Model/ContentType.h"
#include "tests/doubles/TestSupport.h"

#include <set>
#include <string>

namespace contentTypeTest {

using namespace pelk;

TEST(ContentTypeTest, UnknownIdentifiersReadAsGenericData)
{
    EXPECT_EQ(ContentType().identifier(), "public.data");
    EXPECT_EQ(ContentType::fromIdentifier("com.example.unheard-of"), ContentType::data());
    EXPECT_EQ(ContentType::fromIdentifier(""), ContentType::data());
    EXPECT_EQ(ContentType::fromIdentifier("PUBLIC.PNG"), ContentType::data()); // identifiers compare exactly
    // Unlike fromIdentifier, known has no fallback, so a caller can tell an unheard-of identifier
    // from real generic data.
    EXPECT_FALSE(ContentType::known("com.example.unheard-of"));
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(ContentType::known("com.adobe.pdf"));
    EXPECT_EQ(*ContentType::known("com.adobe.pdf"), ContentType::pdf());
}

TEST(ContentTypeTest, EveryTableTypeRoundTripsAndReachesTheRoots)
{
    const auto all = ContentType::all();
    std::set<std::string> seen;
    for (const ContentType& type : all) {
        SCOPED_TRACE(std::string(type.identifier()));
        // insert reports false when the identifier is already in the set, which shows a type
        // listed twice.
        EXPECT_TRUE(seen.insert(std::string(type.identifier())).second) << "listed twice";
        EXPECT_EQ(ContentType::fromIdentifier(type.identifier()), type);
        // A misspelt parent would cut a type off from the graph.
        EXPECT_TRUE(type.conforms(ContentType::item()) || type.conforms(ContentType::content()));
        if (!type.filenameExtensions().empty()) {
            EXPECT_TRUE(type.conforms(ContentType::data()));
            // An extension names one type only, so look-ups are unambiguous.
            for (std::string_view ext : type.filenameExtensions())
                EXPECT_EQ(ContentType::forExtension(ext, ContentType::item()), type) << ext;
        }
        // A MIME type, like an extension, must lead back to the one type that lists it.
        for (std::string_view mime : type.mimeTypes())
            EXPECT_EQ(ContentType::forMimeType(mime), type) << mime;
    }
}

TEST(ContentTypeTest, ConformanceFollowsParentsTransitively)
{
    struct Case {
        const char* type;
        const char* to;
        bool conforms;
    };
    // The relation includes the type itself (png to png) and runs one way: png is an image, but
    // image is not png. A folder is a directory yet not data.
    const Case cases[] = {
        {"public.png", "public.image", true},
        {"public.png", "public.data", true},
        {"public.png", "public.item", true},
        {"public.png", "public.png", true},
        {"public.heic", "public.image", true},
        {"public.image", "public.png", false},
        {"com.adobe.pdf", "public.data", true},
        {"com.adobe.pdf", "public.image", false},
        {"net.daringfireball.markdown", "public.plain-text", true},
        {"net.daringfireball.markdown", "public.text", true},
        {"public.folder", "public.data", false},
        {"public.iso-image", "public.disk-image", true},
        {"com.apple.disk-image-udif", "public.disk-image", true},
        {"com.apple.ical.ics", "public.calendar-event", true},
        {"com.apple.application-bundle", "com.apple.application", true},
        {"public.unix-executable", "public.executable", true},
        {"com.apple.application", "public.text", false},
        {"public.folder", "public.directory", true},
        {"public.data", "public.image", false},
        {"public.mpeg-4", "public.audiovisual-content", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " -> " + c.to);
        // Rows must spell their identifiers exactly: fromIdentifier turns an unknown one into
        // public.data, and the row would then test that type instead.
        EXPECT_EQ(ContentType::fromIdentifier(c.type).conforms(ContentType::fromIdentifier(c.to)), c.conforms);
    }
    EXPECT_TRUE(ContentType::jpeg().isImage());
    EXPECT_FALSE(ContentType::pdf().isImage());
}

TEST(ContentTypeTest, ExtensionsAndMimeTypesFindTheirTypes)
{
    EXPECT_EQ(ContentType::forExtension("PNG"), ContentType::png());
    EXPECT_EQ(ContentType::forExtension("jpg"), ContentType::jpeg());
    EXPECT_EQ(ContentType::forExtension("md")->identifier(), "net.daringfireball.markdown");
    EXPECT_FALSE(ContentType::forExtension("zzz"));
    EXPECT_FALSE(ContentType::forExtension(""));
    // The second argument limits the answer to types that conform to it. The extension is known,
    // but png is not text, so nothing is found.
    EXPECT_FALSE(ContentType::forExtension("png", ContentType::text()));
    EXPECT_EQ(ContentType::forExtension("png", ContentType::image()), ContentType::png());

    // Letter case and the parameters after the semicolon play no part in the match.
    EXPECT_EQ(ContentType::forMimeType("Image/PNG; charset=binary"), ContentType::png());
    // This MIME type is listed for generic data, so it is a real match and not a fallback, as the
    // next line shows.
    EXPECT_EQ(ContentType::forMimeType("application/octet-stream"), ContentType::data());
    EXPECT_FALSE(ContentType::forMimeType("application/x-unheard-of"));
    EXPECT_FALSE(ContentType::forMimeType(""));

    // A type can have several extensions but prefers one: "jpg" finds this type, which then
    // answers "jpeg".
    EXPECT_EQ(ContentType::jpeg().preferredFilenameExtension(), "jpeg");
    EXPECT_EQ(ContentType::pdf().preferredMimeType(), "application/pdf");
    // Generic types have no preferred extension, so callers must be ready for an empty result.
    EXPECT_FALSE(ContentType::data().preferredFilenameExtension());
    EXPECT_FALSE(ContentType::image().preferredFilenameExtension());
}

} // namespace contentTypeTest
