#include "core/Model/StrictJSON.h"

#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Platform/Unicode.h"

#include <optional>
#include <string>
#include <unordered_set>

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

// One forward pass over the input. Recursion follows the nesting, but the
// depth test runs before a value is entered, so it never goes deeper than
// the depth limit allows, whatever the input.
class Scanner {
public:
    Scanner(ByteView input, std::int64_t maximum) : m_input(input), m_maximumValues(maximum) {}

    Status scanValue(std::int64_t depth)
    {
        ++m_values;
        if (depth > PortableLimits::depth || m_values > m_maximumValues)
            return PortableError::limit("JSON nesting or value count");
        skipWhiteSpace();
        if (atEnd())
            return PortableError::invalid("incomplete JSON");
        switch (peek()) {
        case '"':
        {
            auto text = scanString();
            if (!text)
                return std::move(text).error();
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
        // Keys compare as Unicode text: escaped and plain spellings, and
        // canonically equivalent forms, are the same key.
        std::unordered_set<std::string> keys;
        for (;;) {
            PELK_TRY_ASSIGN(std::string key, scanString());
            if (!isAscii(key))
                key = Unicode::nfc(key);
            if (!keys.insert(std::move(key)).second)
                return PortableError::invalid("duplicate JSON key");
            skipWhiteSpace();
            if (atEnd() || peek() != ':')
                return PortableError::invalid("JSON colon");
            ++m_position;
            PELK_TRY(scanValue(depth + 1));
            skipWhiteSpace();
            if (!atEnd() && peek() == '}') {
                ++m_position;
                return success();
            }
            if (atEnd() || peek() != ',')
                return PortableError::invalid("JSON comma");
            ++m_position;
        }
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

    // A string token, for a value or a key; returns its decoded text.
    Result<std::string> scanString()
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
        const ByteView token = m_input.subspan(start, length);
        // Printable ASCII without escapes decodes to itself.
        if (plain)
            return std::string(asText(token.subspan(1, length - 2)));
        const auto value = parseToken(token);
        if (!value || !value->is_string())
            return PortableError::invalid("JSON string escape");
        return value->get<std::string>();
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
    std::size_t m_position = 0;
    std::int64_t m_values = 0;
};

} // namespace

Result<Json> object(ByteView data, std::int64_t limit) { return object(data, limit, maximumValues); }

Result<Json> object(ByteView data, std::int64_t limit, std::int64_t values)
{
    if (static_cast<std::int64_t>(data.size()) > limit)
        return PortableError::limit("JSON or entry index size");
    // The scan runs over the caller's bytes in place: nothing changes them
    // during the call, so no copy is needed.
    Scanner scanner(data, values);
    PELK_TRY(scanner.scanValue(0));
    if (!scanner.finished())
        return PortableError::invalid("JSON trailing data");

    // The final parse refuses a top-level scalar or string, as a parser
    // without fragments does.
    std::size_t first = 0;
    while (first < data.size() && isWhiteSpace(data[first]))
        ++first;
    if (first >= data.size() || (data[first] != '{' && data[first] != '['))
        return PortableError::invalid("malformed JSON");
    auto value = parseToken(data);
    if (!value)
        return PortableError::invalid("malformed JSON");
    return std::move(*value);
}

} // namespace pelk::StrictJSON
