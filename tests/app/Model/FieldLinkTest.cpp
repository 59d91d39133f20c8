/*
 * Checks how FieldLink::url turns a field's type and text into a link, or into none. A table pairs
 * values with the exact link expected, going through linkOf to get comparable text; further tests
 * cover a scheme in capitals and blank values for the listed field types.
 */
#include "app/Model/FieldLink.h"

#include "core/Model/StashField.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fieldLinkTest {

using namespace pelk;

namespace {

// nullopt stands for no link. FullyEncoded gives the escaped form, so the bar in ?q=a|b compares
// as %7C and an international host name as its xn-- form.
std::optional<std::string> linkOf(FieldType type, const char* value)
{
    const auto url = FieldLink::url(StashField{.value = value, .type = type});
    if (!url)
        return std::nullopt;
    return url->toString(QUrl::FullyEncoded).toStdString();
}

TEST(FieldLinkTest, LinksOfEachKind)
{
    using enum FieldType;
    const auto none = std::nullopt;
    // The using enum above lets rows name types bare, so url and text are enumerators here. Among
    // the phone rows, 911 makes a link with three digits while +1-2, with two, makes none; (+886)
    // 2-1234-5678 loses its plus because a bracket comes before it.
    const struct {
        FieldType type;
        const char* value;
        std::optional<std::string> link;
    } cases[] = {
        // Web pages: https unless the value says how.
        {url, "example.com/login?next=1", "https://example.com/login?next=1"},
        {url, "  example.com  \n", "https://example.com"},
        {url, "http://example.com/a", "http://example.com/a"},
        {url, "https://[::1]:8080/", "https://[::1]:8080/"},
        {url, "example.com/?q=a|b", "https://example.com/?q=a%7Cb"},
        {url,
         "b\xC3\xBC"
         "cher.de",
         "https://xn--bcher-kva.de"},
        {url, "example.com/a b", none},
        {url, "example.com/a\nb", none},
        {url, "ftp://example.com/file", none},
        {url, "file:///etc/hosts", none},
        {url, "https://", none},
        {url, "https:///path", none},
        {url, "https://exa%zzmple.com", none},
        // Mail: the address after an optional mailto: in any case.
        {email, "someone@example.com", "mailto:someone@example.com"},
        {email, "MAILTO:someone@example.com", "mailto:someone@example.com"},
        {email, "MailTo:a@b", "mailto:a@b"},
        {email, "@example.com", none},
        {email, "someone@", none},
        {email, "mailto:@example.com", none},
        {email, "some one@example.com", none},
        {email, "someone.example.com", none},
        {email, "mailto:", none},
        // Calls: the ASCII digits, with a plus only where the value starts.
        {phone, "+1 (555) 123-4567", "tel:+15551234567"},
        {phone, "+886 2.1234.5678 ext", "tel:+886212345678"},
        {phone, "(+886) 2-1234-5678", "tel:886212345678"},
        {phone, "555 12+34", "tel:5551234"},
        {phone, "tel 911", "tel:911"},
        {phone, "12", none},
        {phone, "+1-2", none},
        {phone, "\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94", none}, // full-width 01234
        {phone, "\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6", none},                             // Arabic-Indic 3456
        // Kinds that take no link, whatever the value looks like.
        {text, "https://example.com", none},
        {multilineText, "someone@example.com", none},
        {date, "2024-01-02", none},
        {identifier, "+1 555 123 4567", none},
        {accountNumber, "example.com", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.type)) + " \"" + c.value + "\"");
        EXPECT_EQ(linkOf(c.type, c.value), c.link);
    }
}

// Only the scheme's spelling is left open, by comparing it in lower case. The path must keep its
// capital P, since paths are case-sensitive.
TEST(FieldLinkTest, ACapitalSchemeIsAWebLink)
{
    const auto url = FieldLink::url(StashField{.value = "HTTPS://Example.com/Path", .type = FieldType::url});
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme().toLower(), "https");
    EXPECT_EQ(url->path(), "/Path");
}

TEST(FieldLinkTest, BlankValuesMakeNoLink)
{
    // The types that do make links must turn blanks down too. The ideographic space is three bytes
    // in UTF-8 and is missed by trimming that knows only ASCII spaces.
    for (FieldType type : allFieldTypes) {
        SCOPED_TRACE(std::string(rawValue(type)));
        for (const char* blank : {"", "   ", " \n\t\r\n ", "\xE3\x80\x80"}) // the last: an ideographic space
            EXPECT_EQ(linkOf(type, blank), std::nullopt);
    }
}

} // namespace

} // namespace fieldLinkTest
