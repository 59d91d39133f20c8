#include "core/Search/SearchText.h"
#include "core/Search/SearchTextTable.h"

#include <gtest/gtest.h>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <random>

namespace searchTextTest {

using namespace pelk;

namespace {

struct Case {
    const char* input;
    const char* expected;
};

} // namespace

TEST(SearchTextTest, NormalizedFoldsCaseAndWidthAndComposesButKeepsMarks)
{
    const Case cases[] = {
        {"Bank IBAN", "bank iban"},
        {"\xEF\xBC\xA1\xEF\xBD\x82\xEF\xBC\xA3", "abc"}, // ＡｂＣ full-width
        {"\xEF\xBC\x91\xEF\xBC\x92", "12"},              // full-width digits
        {"\xEF\xBD\xB6\xEF\xBE\x9E", "\xE3\x82\xAC"},    // half-width ｶﾞ to ガ
        {"E\xCC\x81", "\xC3\xA9"},                       // E + combining acute to é
        {"CAF\xC3\x89", "caf\xC3\xA9"},                  // CAFÉ keeps its accent
        {"Stra\xC3\x9F"
         "e",
         "strasse"},                                                                              // full case folding
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"}, // ΣΟΦΙΑ
        {"A-1 b\tC\r\n.", "a-1 b\tc\r\n."}, // space, digits, punctuation stay
        {"", ""},
        {"x\xFFy", "x\xEF\xBF\xBDy"}, // malformed byte to U+FFFD
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SearchText::normalized(c.input), c.expected);
    }
    EXPECT_NE(SearchText::normalized("cafe"), SearchText::normalized("Caf\xC3\xA9"));
}

// The width folding reads only U+3000 and U+FF00..U+FFEF; this checks that no
// other character has a <wide> or <narrow> decomposition in the ICU in use.
TEST(SearchTextTest, WidthFormsLieWhereTheFolderLooks)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        const int32_t type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        if (type != U_DT_WIDE && type != U_DT_NARROW)
            continue;
        EXPECT_TRUE(c == 0x3000 || (c >= 0xFF00 && c <= 0xFFEF)) << std::hex << c;
        icu::UnicodeString d;
        ASSERT_TRUE(nfkd->getRawDecomposition(c, d));
        EXPECT_EQ(d.length(), 1) << std::hex << c;
    }
}

// Text of ASCII and U+0080..U+00FF is folded by a few byte rules of our own;
// this holds them against ICU's folding, composition and cluster classes
// for every such character, alone and inside longer texts (which a CJK
// character sends through ICU instead).
TEST(SearchTextTest, Latin1FoldsAsIcuDoes)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    const std::string cjk = "\xE4\xB8\x80"; // U+4E00
    for (UChar32 c = 0; c <= 0xFF; ++c) {
        SCOPED_TRACE(c);
        icu::UnicodeString folded(c);
        folded.foldCase(U_FOLD_CASE_DEFAULT);
        std::string expected;
        nfc->normalize(folded, status).toUTF8String(expected);
        ASSERT_TRUE(U_SUCCESS(status));
        std::string text;
        icu::UnicodeString(c).toUTF8String(text);
        EXPECT_EQ(SearchText::normalized(text), expected);

        const std::string longer = "\xC3\x89t\xC3\xA9 " + text + "Zz\xC3\x9F";
        EXPECT_EQ(SearchText::normalized(longer) + cjk, SearchText::normalized(longer + cjk));
        SearchText::Folder folder;
        std::string out;
        folder.append(longer, out);
        const bool mayJoin = folder.lastMayJoin();
        folder.append(longer + cjk, out);
        EXPECT_EQ(mayJoin, folder.lastMayJoin());
        EXPECT_EQ(mayJoin, c == '\r');
    }
    for (const char* malformed : {"\xC3", "\xC3(", "a\xC2\xC3\xA9", "\xC0\x80"}) {
        SCOPED_TRACE(malformed);
        EXPECT_EQ(SearchText::normalized(malformed) + cjk, SearchText::normalized(malformed + cjk));
    }
}

TEST(SearchTextTest, TokensSplitAtEveryKindOfWhiteSpace)
{
    struct TokenCase {
        const char* query;
        std::vector<std::string> expected;
    };
    const TokenCase cases[] = {
        {"bank iban", {"bank", "iban"}},
        {"  a\t\tb\nc\r\nd  ", {"a", "b", "c", "d"}},
        {"visa visa", {"visa", "visa"}},
        {" \t\r\n ", {}},
        {"", {}},
        {"a\xC2\xA0"
         "b\xE2\x80\x83"
         "c\xE3\x80\x80"
         "d\xE2\x80\xA8"
         "e",
         {"a", "b", "c", "d", "e"}}, // NBSP, em space, ideographic space, LS
        {"caf\xC3\xA9-bar", {"caf\xC3\xA9-bar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string q = SearchText::normalized(c.query);
        const auto tokens = SearchText::tokens(q);
        EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), c.expected);
    }
}

TEST(SearchTextTest, HoldsAndBeginsWithCompareWholeCharacters)
{
    struct MatchCase {
        const char* text;
        const char* token;
        bool holds;
        bool begins;
    };
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"; // 👨‍👩
    const std::string man = "\xF0\x9F\x91\xA8";
    const MatchCase cases[] = {
        {"bank", "bank", true, true},
        {"bank", "ank", true, false},
        {"scan.pdf", "pdf", true, false},
        {"bank", "banks", false, false},
        {"", "a", false, false},
        {"q\xCC\x81x", "q", false, false}, // q + combining acute: q is not a whole character
        {"q\xCC\x81xq", "q", true, false}, // a later whole q is found
        {"q\xCC\x81x", "q\xCC\x81", true, true},
        {"a\r\nb", "\r", false, false}, // CR LF is one character
        {"a\r\nb", "\r\nb", true, false},
        {"x\r", "\r", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.token);
        EXPECT_EQ(SearchText::holds(c.text, c.token), c.holds);
        EXPECT_EQ(SearchText::beginsWith(c.text, c.token), c.begins);
    }
    EXPECT_FALSE(SearchText::holds(family, man));
    EXPECT_FALSE(SearchText::beginsWith(family, man));
    EXPECT_TRUE(SearchText::holds("x" + family, family));
    EXPECT_TRUE(SearchText::isBoundary(0, ""));
    EXPECT_TRUE(SearchText::isBoundary(4, "bank"));
    EXPECT_FALSE(SearchText::isBoundary(1, "\xC3\xA9"));
}

// The packed table must answer exactly what the one-text predicates answer,
// on texts built to hit every path: plain ASCII, multi-byte letters,
// combining marks, emoji sequences, CR LF and embedded NULs.
TEST(SearchTextTest, TableAgreesWithThePlainPredicates)
{
    const std::vector<std::string> pieces = {
        "a",
        "b",
        "n",
        "k",
        "an",
        "ba",
        " ",
        "-",
        ".",
        "1",
        "\r",
        "\n",
        "\r\n",
        std::string(1, '\0'),
        "\xC3\xA9",
        "e\xCC\x81",
        "q\xCC\x81",
        "\xCC\x81",
        "\xF0\x9F\x91\xA8",
        "\xE2\x80\x8D",
        "\xEF\xBC\xA1",
        "B",
        "\xE3\x82\xAB",
        "\xEF\xBE\x9E",
        "\xF0\x9F\x87\xA9",
        "\xF0\x9F\x87\xAA",
    };
    std::mt19937 rng(1234);
    auto make = [&](std::size_t maxPieces) {
        std::string s;
        const std::size_t n = rng() % (maxPieces + 1);
        for (std::size_t i = 0; i < n; ++i)
            s += pieces[rng() % pieces.size()];
        return s;
    };

    SearchTextTable table;
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string raw = i % 50 == 0 ? std::string(300, 'a') + make(6) : make(8);
        table.add(raw);
        texts.push_back(SearchText::normalized(raw));
    }
    ASSERT_EQ(table.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(table.text(i), texts[i]);

    std::vector<std::string> tokens = {"a",        "b", "k", "1",        ".",   "-", "\r", "\r\n", std::string(1, '\0'),
                                       "\xC3\xA9", "e", "q", "\xCC\x81", "aaaa"};
    for (int i = 0; i < 150; ++i) {
        std::string t = SearchText::normalized(make(3));
        if (!t.empty())
            tokens.push_back(t);
    }
    std::vector<std::uint64_t> held((table.size() + 63) / 64);
    std::vector<std::uint64_t> begins(held.size());
    for (const auto& token : tokens) {
        std::fill(held.begin(), held.end(), 0);
        std::fill(begins.begin(), begins.end(), 0);
        table.match(token, held.data(), begins.data());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const bool holds = SearchText::holds(texts[i], token);
            const bool beginsWith = SearchText::beginsWith(texts[i], token);
            ASSERT_EQ((held[i / 64] >> (i % 64)) & 1, holds ? 1u : 0u)
                << "text " << i << " token size " << token.size();
            ASSERT_EQ((begins[i / 64] >> (i % 64)) & 1, beginsWith ? 1u : 0u)
                << "text " << i << " token size " << token.size();
        }
    }
}

// A two-byte token is found in a short text at every start, and only within
// the text: not across its end into the next text, nor at a start that
// leaves no room for its second byte. Lengths run past the sizes the table
// compares at once, and the last texts lie at the end of its buffer.
TEST(SearchTextTest, TwoByteTokensAreFoundAtEveryPlaceOfATextAndNowhereElse)
{
    SearchTextTable table;
    std::vector<std::string> texts;
    auto add = [&](std::string text) {
        table.add(text);
        texts.push_back(std::move(text));
    };
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at + 2 <= length; ++at) {
            std::string text(length, 'x');
            text.replace(at, 2, "ab");
            add(text);
        }
        // The token's first byte ends the text and its second begins the
        // next one; then the second byte alone, and the pair reversed.
        add(std::string(length - 1, 'x') + "a");
        add("b" + std::string(length - 1, 'x'));
        add(std::string(length - 1, 'x') + "b");
        add(std::string(length / 2, 'b') + std::string(length - length / 2, 'a'));
    }
    for (std::size_t length = 1; length <= 20; ++length)
        add(std::string(length, 'x') + "ab");

    std::vector<std::uint64_t> held((table.size() + 63) / 64);
    std::vector<std::uint64_t> begins(held.size());
    for (const std::string token : {"ab", "xa", "bx", "xx", "ba"}) {
        std::fill(held.begin(), held.end(), 0);
        std::fill(begins.begin(), begins.end(), 0);
        table.match(token, held.data(), begins.data());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE("token \"" + token + "\" in \"" + texts[i] + "\"");
            ASSERT_EQ((held[i / 64] >> (i % 64)) & 1, SearchText::holds(texts[i], token) ? 1u : 0u);
            ASSERT_EQ((begins[i / 64] >> (i % 64)) & 1, SearchText::beginsWith(texts[i], token) ? 1u : 0u);
        }
    }
}

} // namespace searchTextTest
