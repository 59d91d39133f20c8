/*
 * Pins the byte limits and the rules for attachment file names. The yes-or-no check and the one
 * that returns an error must agree on each listed name, and a name rewritten by safeComponent must
 * pass the same check. Length is measured in UTF-8 bytes, up to 255, and cuts fall between whole
 * characters.
 */
#include "core/Attachments/AttachmentLimits.h"
#include "core/Model/PortableError.h"
#include "core/Platform/Unicode.h"
#include "tests/doubles/TestSupport.h"

namespace attachmentLimitsTest {

using namespace pelk;
using namespace std::string_literals;

TEST(AttachmentLimitsTest, LimitsHoldTheirByteCounts)
{
    // The ll suffix matters: 4 << 30 would overflow a 32-bit int, while 4ll << 30 is 4294967296.
    EXPECT_EQ(AttachmentLimits::singleBytes, 4ll << 30);
    EXPECT_EQ(AttachmentLimits::totalBytes, 256ll << 30);
    EXPECT_EQ(AttachmentLimits::progressBytes, 16ll << 20);
    EXPECT_EQ(AttachmentLimits::thumbnailBytes, 32ll << 20);
    EXPECT_EQ(AttachmentLimits::cacheBytes, 64ll << 20);
}

TEST(AttachmentFileNameTest, JudgesNames)
{
    const std::string twoByte = "\xC3\xA9"; // é
    std::string twoByte128;
    for (int i = 0; i < 128; ++i)
        twoByte128 += twoByte; // 128 characters, 256 bytes
    // Bytes count, not characters: 128 two-byte letters are 256 bytes and fail, while substr(2)
    // drops one whole letter and leaves 254 bytes, which pass. The s suffix keeps what follows the
    // NUL, where a plain literal would end.
    struct Case {
        const char* label;
        std::string name;
        bool valid;
    } cases[] = {
        {"empty", "", false},
        {"dot", ".", false},
        {"dot dot", "..", false},
        {"slash inside", "a/b.txt", false},
        {"slash alone", "/", false},
        {"NUL inside", "a\0b"s, false},
        {"ill-formed UTF-8", "bad\xFF.txt", false},
        {"three dots", "...", true},
        {"leading dot", ".hidden", true},
        {"plain", "Passport scan.pdf", true},
        {"255 bytes", std::string(255, 'a'), true},
        {"256 bytes", std::string(256, 'a'), false},
        {"128 characters in 256 bytes", twoByte128, false},
        {"127 characters in 254 bytes", twoByte128.substr(2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AttachmentFileName::isValid(c.name), c.valid);
        const Status s = AttachmentFileName::validate(c.name);
        EXPECT_EQ(s.ok(), c.valid);
        if (!s.ok()) {
            EXPECT_TRUE(s.error().is<PortableError>(PortableError::Code::invalid));
            EXPECT_EQ(s.error().as<PortableError>()->detail, "unsafe attachment file name");
        }
    }
}

TEST(AttachmentFileNameTest, SafeComponentRewritesUnsafeNames)
{
    const std::string letters300(300, 'a');
    const std::string ext40(40, 'x');
    // With ".pdf" kept, 251 bytes remain for the stem. The 40-letter extension is not kept, so
    // that name is simply cut at 255 bytes. In the last row the final dot of the run belongs to
    // the extension, and 251 of the other 299 stay. The ill-formed literal is split because a hex
    // escape would take the following b as another digit.
    struct Case {
        const char* label;
        std::string name;
        std::string expected;
    } cases[] = {
        {"slash", "/", "_"},
        {"slashes and NUL", "a/b\0c/d"s, "a_b_c_d"},
        {"empty", "", "attachment"},
        {"dot", ".", "attachment"},
        {"dot dot", "..", "attachment"},
        {"valid name unchanged", "Scan 2024.pdf", "Scan 2024.pdf"},
        {"three dots unchanged", "...", "..."},
        {"ill-formed byte replaced",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"long name keeps its extension", letters300 + ".pdf", std::string(251, 'a') + ".pdf"},
        {"long extension is dropped", letters300 + "." + ext40, (letters300 + "." + ext40).substr(0, 255)},
        {"dots before an extension", std::string(300, '.') + "pdf", std::string(251, '.') + ".pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string safe = AttachmentFileName::safeComponent(c.name);
        EXPECT_EQ(safe, c.expected);
        EXPECT_TRUE(AttachmentFileName::isValid(safe));
    }
}

TEST(AttachmentFileNameTest, SafeComponentCutsWholeCharactersOnly)
{
    // "e" + combining acute: one character of 3 bytes, so 255 bytes hold
    // exactly 85 of them; a 2-byte character after 127 of its kind leaves
    // one byte unused rather than half a character.
    std::string combining, twoByte;
    for (int i = 0; i < 200; ++i) {
        combining += "e\xCC\x81";
        twoByte += "\xC3\xA9";
    }
    // In the last row ".jpeg" takes 5 of the 255 bytes and the other 250 hold 125 two-byte
    // letters, so 130 characters are expected.
    struct Case {
        const char* label;
        std::string name;
        std::size_t bytes;
        std::size_t characters;
        std::string suffix;
    } cases[] = {
        {"combining sequences", combining, 255, 85, ""},
        {"two-byte letters", twoByte, 254, 127, ""},
        {"two-byte letters with extension", twoByte + ".jpeg", 255, 125 + 5, ".jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string safe = AttachmentFileName::safeComponent(c.name);
        EXPECT_EQ(safe.size(), c.bytes);
        EXPECT_EQ(Unicode::characterCount(safe), c.characters);
        EXPECT_TRUE(Unicode::isValidUtf8(safe));
        EXPECT_TRUE(safe.ends_with(c.suffix));
        // Without the suffix, the result must be an unchanged beginning of the input: bytes may be
        // dropped at the cut, but not altered before it.
        EXPECT_TRUE(c.name.starts_with(safe.substr(0, safe.size() - c.suffix.size())));
    }
}

} // namespace attachmentLimitsTest
