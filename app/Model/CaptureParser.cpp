/*
 * Reads pasted text into typed card fields in one scan for line breaks. card calls parse, which
 * trims every line and offers it to split; a line that splits becomes a field whose kind type
 * picks, and the others become the title or the note. Until the fields are built, names and values
 * are views into the caller's text, so that text must stay alive and unchanged during the call.
 * The helpers keep no state between calls.
 */
#include "app/Model/CaptureParser.h"

#include "app/Design/FieldTypeTraits.h"
#include "app/Design/Strings.h"

#include "core/Platform/Unicode.h"

#include <array>
#include <cstdint>

namespace pelk {

namespace {

// The code point at `at` of valid or invalid UTF-8, and its length in bytes.
// Malformed bytes read as one unit each, so scanning always moves on.
struct CodePoint {
    char32_t value;
    std::size_t length;
};

// Needs `at` below the size of the text, since the first byte is read unchecked. The three bytes
// E9 9B BB give length 3, then 0x9, 0x25B and at last 0x96FB.
CodePoint codePointAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80)
        return {first, 1};
    // The count of leading one bits gives the length. A stray continuation byte matches none of
    // the patterns and gets 1, as does a sequence cut off by the end of the text.
    const std::size_t length = (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 1;
    if (length == 1 || at + length > text.size())
        return {first, 1};
    // Masks off the length bits of the first byte: for length 3 the mask is 0x0F, which leaves its
    // four payload bits.
    char32_t value = first & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {first, 1};
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    return {value, length};
}

std::string_view trimmed(std::string_view text) { return Unicode::trimmingSpaces(text); }

// Steps by whole code points, because a line break may take more than one byte.
bool holdsLineBreak(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint point = codePointAt(text, at);
        if (Unicode::isLineBreak(point.value))
            return true;
        at += point.length;
    }
    return false;
}

// Both parts are views into the line they were cut from and own nothing.
struct Split {
    std::string_view name;
    std::string_view value;
};

// The three conditions every separator shares: a name of 1 to 24
// characters and a value with something in it.
std::optional<Split> pair(std::string_view before, std::string_view after)
{
    const std::string_view name = trimmed(before);
    const std::string_view value = trimmed(after);
    if (name.empty() || value.empty())
        return std::nullopt;
    // Every character takes a byte at least, so a short name needs no count;
    // a long one is counted no further than one past the limit.
    if (name.size() > CaptureParser::longestName
        && Unicode::characterCount(name, CaptureParser::longestName + 1) > CaptureParser::longestName)
        return std::nullopt;
    return Split{name, value};
}

std::optional<Split> split(std::string_view line)
{
    static constexpr std::array<std::string_view, 3> separators = {":", "\xEF\xBC\x9A", "\t"};
    for (const std::string_view separator : separators) {
        const std::size_t at = line.find(separator);
        if (at == std::string_view::npos)
            continue;
        const std::string_view after = line.substr(at + separator.size());
        // A web address is never cut at the colon after its scheme.
        if (separator == ":" && !after.empty() && after.front() == '/')
            continue;
        if (auto found = pair(line.substr(0, at), after))
            return found;
    }
    // A run of two or more spaces is the last resort, so a single space between words never splits
    // a line.
    const std::size_t run = line.find("  ");
    if (run == std::string_view::npos)
        return std::nullopt;
    std::size_t end = run + 2;
    while (end < line.size() && line[end] == ' ')
        ++end;
    return pair(line.substr(0, run), line.substr(end));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` ASCII digits at `at`.
bool digitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    // Checking the end first keeps the loop within the text, so callers may pass a position at or
    // past the end.
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (!isDigit(text[i]))
            return false;
    return true;
}

// Moves `at` past `c` when it is there and leaves it alone otherwise, so callers that treat the
// mark as optional can ignore the result.
bool optionalAt(std::string_view text, std::size_t& at, char c)
{
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// ^09\d{2}-?\d{3}-?\d{3}$
bool isMobileNumber(std::string_view value)
{
    // "0912-345-678" has 12 characters: the hyphens at 4 and 8 are stepped over, and the last
    // three digits start at 9, so 9 + 3 meets the size.
    std::size_t at = 0;
    if (!value.starts_with("09") || !digitsAt(value, 2, 2))
        return false;
    at = 4;
    optionalAt(value, at, '-');
    if (!digitsAt(value, at, 3))
        return false;
    at += 3;
    optionalAt(value, at, '-');
    return digitsAt(value, at, 3) && at + 3 == value.size();
}

bool isSpaceOrHyphen(char c) { return c == ' ' || c == '-'; }

// \d{3,4}[- ]?\d{3,4}$ from `at`, trying every way the repeats can fall.
bool isLocalTail(std::string_view value, std::size_t at)
{
    // Both lengths of the first group must be tried: in "12345678" three digits leave five, which
    // is too many, but four leave four.
    for (std::size_t first : {3u, 4u}) {
        if (!digitsAt(value, at, first))
            continue;
        const std::size_t next = at + first;
        for (bool separated : {true, false}) {
            std::size_t rest = next;
            if (separated && !(rest < value.size() && isSpaceOrHyphen(value[rest])))
                continue;
            rest += separated ? 1 : 0;
            const std::size_t left = value.size() - std::min(rest, value.size());
            if ((left == 3 || left == 4) && digitsAt(value, rest, left))
                return true;
        }
    }
    return false;
}

// ^\(?0\d{1,3}\)?[- ]\d{3,4}[- ]?\d{3,4}$
bool isLandlineNumber(std::string_view value)
{
    // In "02-2345-6789" the area code is "2", the hyphen at 2 is the required separator, and the
    // tail from 3 splits into "2345" and "6789". Without a separator after the area code,
    // "0223456789" does not match.
    std::size_t at = 0;
    optionalAt(value, at, '(');
    if (at >= value.size() || value[at] != '0')
        return false;
    ++at;
    for (std::size_t area = 1; area <= 3; ++area) {
        // When this many digits are not there, a longer area code cannot match either.
        if (!digitsAt(value, at, area))
            break;
        for (bool closed : {true, false}) {
            // Computed afresh for both tries, because optionalAt moves it.
            std::size_t next = at + area;
            if (closed && !optionalAt(value, next, ')'))
                continue;
            if (next < value.size() && isSpaceOrHyphen(value[next]) && isLocalTail(value, next + 1))
                return true;
        }
    }
    return false;
}

// Matched as fragments anywhere in the lower-cased name, so "Telephone" is found through "phone".
// ASCII entries must be in lower case, as only the field's name is converted.
constexpr std::array<std::string_view, 12> phoneNames = {
    "phone", "tel", "mobile", "cell", "fax", "電話", "手機", "行動", "傳真", "携帯", "ファックス", "ファクス",
};

// Only ASCII capitals lower-case into the ASCII letters of the phone names,
// and the other names have no case, so ASCII lower-casing decides alike.
std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Filters by characters and by 7 to 15 digits before the name or the shape decides. "12345678"
// counts as a phone number under the name "Phone" but not under "Tax id", since it has neither a
// leading plus nor the shape of a mobile or landline number.
bool looksLikePhone(std::string_view value, std::string_view name)
{
    static constexpr std::string_view allowed = "0123456789+-() ";
    std::size_t digits = 0;
    for (const char c : value) {
        if (allowed.find(c) == std::string_view::npos)
            return false;
        digits += isDigit(c) ? 1 : 0;
    }
    if (digits < 7 || digits > 15)
        return false;
    const std::string lowerName = asciiLower(name);
    for (const std::string_view fragment : phoneNames)
        if (lowerName.find(fragment) != std::string::npos)
            return true;
    return value.front() == '+' || isMobileNumber(value) || isLandlineNumber(value);
}

// Whether a trimmed value of one line, not empty, has `look`.
bool hasLook(CaptureLook look, std::string_view name, std::string_view value)
{
    switch (look) {
    case CaptureLook::mailAddress:
        return value.find(' ') == std::string_view::npos && value.find('@') != std::string_view::npos
               && value.find('.') != std::string_view::npos;
    case CaptureLook::webAddress: {
        const std::string head = asciiLower(value.substr(0, 8));
        return head.starts_with("http://") || head.starts_with("https://") || head.starts_with("www.");
    }
    case CaptureLook::phoneNumber:
        return looksLikePhone(value, name);
    // A row without a look never matches, so the search in type moves on to the next one.
    case CaptureLook::none:
        break;
    }
    return false;
}

} // namespace

// Trims for itself, so it can be called with a raw value. Looks are tried in table order, which
// makes the order of the rows decide when a value has several.
FieldType CaptureParser::type(std::string_view name, std::string_view value)
{
    const std::string_view trimmedValue = trimmed(value);
    if (trimmedValue.empty() || holdsLineBreak(trimmedValue))
        return FieldType::text;
    for (const FieldTypeTraits& row : fieldTypeTraits)
        if (hasLook(row.look, name, trimmedValue))
            return row.type;
    return FieldType::text;
}

CaptureParser::Parsed CaptureParser::parse(const Strings& strings, std::string_view text, bool takingTitle)
{
    Parsed parsed;
    std::vector<Split> splits;
    std::vector<std::string_view> leftovers;
    // The order of the tests matters: a line that splits is never the title, and the first that
    // does not split is taken as the title before anything goes to the leftovers, even when fields
    // came before it.
    const auto take = [&](std::string_view line) {
        line = trimmed(line);
        if (line.empty())
            return;
        if (const auto found = split(line))
            splits.push_back(*found);
        else if (takingTitle && !parsed.title)
            parsed.title = std::string(line);
        else
            leftovers.push_back(line);
    };

    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint point = codePointAt(text, at);
        if (!Unicode::isLineBreak(point.value)) {
            at += point.length;
            continue;
        }
        take(text.substr(lineStart, at - lineStart));
        at += point.length;
        // A carriage return and line feed pair is one break, so the next line starts after both.
        if (point.value == '\r' && at < text.size() && text[at] == '\n')
            ++at;
        lineStart = at;
    }
    // The last line has no break behind it; if the text ends with one, this is empty and take
    // drops it.
    take(text.substr(lineStart));

    // One draw of the random source for all the ids: a long paste makes
    // thousands of fields.
    const std::vector<Uuid> ids = Uuid::random(splits.size() + (leftovers.empty() ? 0 : 1));
    parsed.fields.reserve(ids.size());
    // The current size of the field list is the index of the next unused id, which keeps ids and
    // fields in step.
    for (const Split& found : splits)
        parsed.fields.push_back({.id = ids[parsed.fields.size()],
                                 .name = std::string(found.name),
                                 .value = std::string(found.value),
                                 .type = type(found.name, found.value)});

    if (!leftovers.empty()) {
        // Counts the newlines between the lines first: "ab" and "cde" need 1 + 2 + 3 = 6 bytes.
        std::size_t length = leftovers.size() - 1;
        for (const std::string_view line : leftovers)
            length += line.size();
        std::string note;
        note.reserve(length);
        for (std::size_t i = 0; i < leftovers.size(); ++i) {
            if (i > 0)
                note += '\n';
            note += leftovers[i];
        }
        // Chosen before the note is added, so the list is empty here exactly when no line has
        // split.
        const char* key = parsed.fields.empty() ? "captureText" : "captureNote";
        parsed.fields.push_back({.id = ids.back(),
                                 .name = strings.say(key).toStdString(),
                                 .value = std::move(note),
                                 .type = FieldType::multilineText});
    }
    return parsed;
}

// Because parse is asked for a title, leftovers arise only once there is one. Without a title the
// first field therefore comes from a split line, and having no fields either means that the text
// held nothing but blank lines.
StashCard CaptureParser::card(const Strings& strings, std::string_view text, const Clock& clock)
{
    Parsed parsed = parse(strings, text, true);
    StashCard made;
    if (parsed.title)
        made.title = std::move(*parsed.title);
    else if (!parsed.fields.empty())
        made.title = parsed.fields.front().name;
    else
        made.title = strings.say("captureUntitled").toStdString();
    // Must come after the title is settled, since the title may be copied from the first field,
    // which this moves away.
    made.fields = std::move(parsed.fields);
    made.createdAt = clock.now();
    return made;
}

} // namespace pelk
