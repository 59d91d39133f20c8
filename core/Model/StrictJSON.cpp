#include "core/Model/StrictJSON.h"

#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Platform/Unicode.h"

#include <optional>
#include <string>
#include <algorithm>
#include <string_view>
#include <vector>

namespace pelk::StrictJSON {

namespace {

bool isWhiteSpace(std::uint8_t b) { return b == 0x20 || b == 0x09 || b == 0x0A || b == 0x0D; }

// Parses one token on its own; the library accepts a lone scalar or string.
std::optional<Json> parseToken(ByteView token)
{
    try {
        return Json::parse(token.begin(), token.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A string token's place in the input.
struct Token {
    std::size_t start;
    std::size_t length; // with both quotes
    bool plain;
};

// A key's text: a stretch of the input, or of the decoded keys.
struct KeyRef {
    static constexpr std::uint32_t decoded = 0x80000000u;
    std::uint32_t offset;
    std::uint32_t length; // `decoded` set when the text is among the decoded keys
};

// Key offsets are 32 bits wide.
constexpr std::int64_t largestScannedInput = 0x7FFFFFFF;

// One forward pass over the input. Recursion follows the nesting, but the
// depth test runs before a value is entered, so it never goes deeper than
// the depth limit allows, whatever the input.
class Scanner {
public:
    Scanner(ByteView input, std::int64_t maximum) : m_input(input), m_maximumValues(maximum) { }

    Status scanValue(std::int64_t depth)
    {
        ++m_values;
        if (depth > PortableLimits::depth || m_values > m_maximumValues)
            return PortableError::limit("JSON nesting or value count");
        skipWhiteSpace();
        if (atEnd())
            return PortableError::invalid("incomplete JSON");
        switch (peek()) {
        case '"': {
            std::string decoded;
            auto token = scanString(decoded);
            if (!token)
                return std::move(token).error();
            return success();
        }
        case '[':
            return scanArray(depth);
        case '{':
            return scanObject(depth);
        default:
            return scanScalar();
        }
    }

    // Whether an object still open holds a key twice: a scan that failed
    // after such a key fails for the key, as it came first in the text.
    bool openObjectsHoldDuplicate()
    {
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const std::size_t last = i + 1 < m_objects.size() ? m_objects[i + 1].keys : m_keys.size();
            if (hasDuplicate(m_objects[i].keys, last))
                return true;
        }
        return false;
    }

    // True when nothing but white space is left.
    bool finished()
    {
        skipWhiteSpace();
        return atEnd();
    }

private:
    bool atEnd() const { return m_position >= m_input.size(); }
    std::uint8_t peek() const { return m_input[m_position]; }
    void skipWhiteSpace()
    {
        while (!atEnd() && isWhiteSpace(peek()))
            ++m_position;
    }

    Status scanArray(std::int64_t depth)
    {
        ++m_position;
        skipWhiteSpace();
        if (!atEnd() && peek() == ']') {
            ++m_position;
            return success();
        }
        for (;;) {
            PELK_TRY(scanValue(depth + 1));
            skipWhiteSpace();
            if (!atEnd() && peek() == ']') {
                ++m_position;
                return success();
            }
            if (atEnd() || peek() != ',')
                return PortableError::invalid("JSON array comma");
            ++m_position;
        }
    }

    Status scanObject(std::int64_t depth)
    {
        ++m_position;
        skipWhiteSpace();
        if (!atEnd() && peek() == '}') {
            ++m_position;
            return success();
        }
        m_objects.push_back({m_keys.size(), m_decodedKeys.size()});
        for (;;) {
            PELK_TRY(scanKey());
            skipWhiteSpace();
            if (atEnd() || peek() != ':')
                return PortableError::invalid("JSON colon");
            ++m_position;
            PELK_TRY(scanValue(depth + 1));
            skipWhiteSpace();
            if (!atEnd() && peek() == '}') {
                ++m_position;
                return closeObject();
            }
            if (atEnd() || peek() != ',')
                return PortableError::invalid("JSON comma");
            ++m_position;
        }
    }

    // Keys compare as Unicode text: escaped and plain spellings, and
    // canonically equivalent forms, are the same key. A plain key is kept as
    // its place in the input, any other decoded (and normalised) beside it.
    Status scanKey()
    {
        std::string decoded;
        PELK_TRY_ASSIGN(const Token token, scanString(decoded));
        if (token.plain) {
            m_keys.push_back(
                {static_cast<std::uint32_t>(token.start + 1), static_cast<std::uint32_t>(token.length - 2)});
            return success();
        }
        if (!isAscii(decoded))
            decoded = Unicode::nfc(decoded);
        m_keys.push_back({static_cast<std::uint32_t>(m_decodedKeys.size()),
                          static_cast<std::uint32_t>(decoded.size()) | KeyRef::decoded});
        m_decodedKeys += decoded;
        return success();
    }

    Status closeObject()
    {
        const ObjectMarks marks = m_objects.back();
        if (hasDuplicate(marks.keys, m_keys.size()))
            return PortableError::invalid("duplicate JSON key");
        m_keys.resize(marks.keys);
        m_decodedKeys.resize(marks.decodedKeys);
        m_objects.pop_back();
        return success();
    }

    std::string_view keyText(KeyRef key) const
    {
        if (key.length & KeyRef::decoded)
            return std::string_view(m_decodedKeys).substr(key.offset, key.length & ~KeyRef::decoded);
        return asText(m_input.subspan(key.offset, key.length));
    }

    bool hasDuplicate(std::size_t first, std::size_t last)
    {
        const auto begin = m_keys.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = m_keys.begin() + static_cast<std::ptrdiff_t>(last);
        std::sort(begin, end, [this](KeyRef a, KeyRef b) { return keyText(a) < keyText(b); });
        return std::adjacent_find(begin, end, [this](KeyRef a, KeyRef b) { return keyText(a) == keyText(b); }) != end;
    }

    Status scanScalar()
    {
        const std::size_t start = m_position;
        while (!atEnd()) {
            const std::uint8_t b = peek();
            if (isWhiteSpace(b) || b == ',' || b == ']' || b == '}')
                break;
            ++m_position;
        }
        if (m_position == start)
            return PortableError::invalid("JSON scalar");
        if (isPlainScalar(m_input.subspan(start, m_position - start)))
            return success();
        const auto value = parseToken(m_input.subspan(start, m_position - start));
        if (!value || value->is_structured() || value->is_string())
            return PortableError::invalid("JSON scalar");
        return success();
    }

    // A string token, for a value or a key. A plain one (printable ASCII
    // without escapes) decodes to itself; any other is decoded into `decoded`.
    Result<Token> scanString(std::string& decoded)
    {
        skipWhiteSpace();
        if (atEnd() || peek() != '"')
            return PortableError::invalid("JSON string");
        const std::size_t start = m_position;
        ++m_position;
        bool plain = true;
        for (;;) {
            if (atEnd()) {
                m_position = m_input.size();
                return PortableError::invalid("unterminated JSON string");
            }
            const std::uint8_t b = peek();
            if (b == '\\') {
                plain = false;
                m_position += 2;
                continue;
            }
            ++m_position;
            if (b == '"')
                break;
            if (b < 0x20 || b > 0x7E)
                plain = false;
        }
        const std::size_t length = m_position - start;
        if (static_cast<std::int64_t>(length) > PortableLimits::stringBytes)
            return PortableError::limit("JSON string larger than 1 MiB");
        if (plain)
            return Token{start, length, true};
        const auto value = parseToken(m_input.subspan(start, length));
        if (!value || !value->is_string())
            return PortableError::invalid("JSON string escape");
        decoded = value->get<std::string>();
        return Token{start, length, false};
    }

    // The literals and short integers, which make up most scalars, checked
    // here without handing them to the parser.
    static bool isPlainScalar(ByteView run)
    {
        const std::string_view text = asText(run);
        if (text == "true" || text == "false" || text == "null")
            return true;
        std::size_t i = text.starts_with('-') ? 1 : 0;
        const std::size_t digits = text.size() - i;
        if (digits == 0 || digits > 18)
            return false;
        if (text[i] == '0')
            return digits == 1;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
        }
        return true;
    }

    static bool isAscii(const std::string& text)
    {
        for (unsigned char c : text) {
            if (c >= 0x80)
                return false;
        }
        return true;
    }

    ByteView m_input;
    std::int64_t m_maximumValues;
    // The keys of the objects open, in text order, each object's from its
    // mark on: duplicates are looked for when the object closes (or the scan
    // fails), so a key costs 8 bytes here rather than a node of a set.
    std::vector<KeyRef> m_keys;
    std::string m_decodedKeys;
    struct ObjectMarks {
        std::size_t keys;
        std::size_t decodedKeys;
    };
    std::vector<ObjectMarks> m_objects;
    std::size_t m_position = 0;
    std::int64_t m_values = 0;
};

} // namespace

Result<Json> object(ByteView data, std::int64_t limit) { return object(data, limit, maximumValues); }

Status check(ByteView data, std::int64_t limit, std::int64_t values)
{
    if (static_cast<std::int64_t>(data.size()) > std::min(limit, largestScannedInput))
        return PortableError::limit("JSON or entry index size");
    // The scan runs over the caller's bytes in place: nothing changes them
    // during the call, so no copy is needed.
    Scanner scanner(data, values);
    if (Status scanned = scanner.scanValue(0); !scanned.ok()) {
        if (scanner.openObjectsHoldDuplicate())
            return PortableError::invalid("duplicate JSON key");
        return scanned;
    }
    if (!scanner.finished())
        return PortableError::invalid("JSON trailing data");

    // The parse refuses a top-level scalar or string, as a parser without
    // fragments does.
    std::size_t first = 0;
    while (first < data.size() && isWhiteSpace(data[first]))
        ++first;
    if (first >= data.size() || (data[first] != '{' && data[first] != '['))
        return PortableError::invalid("malformed JSON");
    return success();
}

Result<Json> object(ByteView data, std::int64_t limit, std::int64_t values)
{
    PELK_TRY(check(data, limit, values));
    auto value = parseToken(data);
    if (!value)
        return PortableError::invalid("malformed JSON");
    return std::move(*value);
}

} // namespace pelk::StrictJSON
