/*
 * Writes register values as compact JSON, reads them back, and orders and hashes them. For
 * reading, `decode` runs the JSON library's event parser, `ValueEvents` passes its events on, and
 * `SyncValueReader` builds up one value, refusing the first event that cannot belong to it.
 * Writing, ordering and hashing switch on the index of the payload variant, so the order of its
 * alternatives is part of the behaviour: moving one changes the merge order and breaks the
 * numbered cases.
 */
#include "core/Model/SyncValue.h"

#include "core/Model/Hashing.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

#include <cmath>
#include <exception>

namespace pelk {

SyncValue::Kind SyncValue::kind() const
{
    // The numbers are positions in `Payload`, not `Kind` enumerators, whose order differs. Index
    // 0, the empty alternative, falls to the default.
    switch (m_payload.index()) {
    case 1:
        return Kind::boolean;
    case 2:
        return Kind::integer;
    case 3:
        return Kind::string;
    case 4:
        return Kind::strings;
    default:
        return Kind::null;
    }
}

void SyncValue::appendJsonString(std::string& out, std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    // The whole text is checked before the opening quote is written, because the library's output
    // brings its own quotes; switching over halfway would leave a partial string in `out`.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Text beyond ASCII goes through the JSON library, which repairs
            // invalid UTF-8 the way every stored value is written.
            out += dumpJson(Json(std::string(text)));
            return;
        }
    }
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += digits[(c >> 4) & 0x0f];
                out += digits[c & 0x0f];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void SyncValue::appendJson(std::string& out) const
{
    switch (m_payload.index()) {
    case 1:
        out += std::get<1>(m_payload) ? "true" : "false";
        break;
    case 2:
        out += std::to_string(std::get<2>(m_payload));
        break;
    case 3:
        appendJsonString(out, std::get<3>(m_payload));
        break;
    case 4: {
        out += '[';
        bool first = true;
        for (const std::string& item : std::get<4>(m_payload)) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, item);
        }
        out += ']';
        break;
    }
    default:
        out += "null";
        break;
    }
}

std::string SyncValue::encode() const
{
    std::string out;
    appendJson(out);
    return out;
}

// ---- Reading ----------------------------------------------------------------

namespace {

// A number read as a double stands for one integer only up to 2^53; past
// that an integer literal out of the 64-bit range could pass as a whole
// double.
constexpr double maxExactWhole = 9007199254740992.0;

// One stored text through the value reader.
struct ValueEvents {
    SyncValueReader reader;
    // Set once the reader refuses an event. It lets `decode` tell JSON of the wrong kind from text
    // that is no JSON.
    bool unsupported = false;
    std::optional<Error> syntax;

    // The flag is sticky, and the returned false makes the parser stop at the refused event.
    bool check(bool accepted)
    {
        unsupported = unsupported || !accepted;
        return accepted;
    }
    bool null() { return check(reader.null()); }
    bool boolean(bool v) { return check(reader.boolean(v)); }
    bool number_integer(std::int64_t v) { return check(reader.integer(v)); }
    bool number_unsigned(std::uint64_t v) { return check(reader.unsignedInteger(v)); }
    bool number_float(double v, const std::string&) { return check(reader.floating(v)); }
    bool string(std::string& v) { return check(reader.string(v)); }
    bool binary(Json::binary_t&) { return check(false); }
    bool start_object(std::size_t) { return check(reader.beginObject()); }
    // Not reached in a parse, as `beginObject` refuses the object before its first key.
    bool key(std::string&) { return check(false); }
    bool end_object() { return check(false); }
    bool start_array(std::size_t) { return check(reader.beginArray()); }
    bool end_array() { return check(reader.endArray()); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        syntax = JsonError(e.what());
        return false;
    }
};

} // namespace

bool SyncValueReader::scalar(SyncValue value)
{
    // Array items do not come through here: strings go to `m_items`, so any other scalar inside an
    // array, as in [1], is refused. A second value is refused too.
    if (m_inArray || m_value)
        return false;
    m_value = std::move(value);
    return true;
}

bool SyncValueReader::null() { return scalar(SyncValue::null()); }
bool SyncValueReader::boolean(bool value) { return scalar(SyncValue::boolean(value)); }
bool SyncValueReader::integer(std::int64_t value) { return scalar(SyncValue::integer(value)); }

bool SyncValueReader::unsignedInteger(std::uint64_t value)
{
    // The library reports non-negative integers as unsigned, so 42 arrives here and -42 at
    // `integer`. A value with no exact signed form is refused.
    const auto exact = JsonMember::exactInt64(value);
    return exact && scalar(SyncValue::integer(*exact));
}

// Integer literals too long for 64 bits also arrive here, as doubles: 18446744073709551616 is
// whole but above 2^53, so it is refused rather than rounded.
bool SyncValueReader::floating(double value)
{
    // A whole number written with a fraction or an exponent (2.0, 1e3)
    // still reads as an integer; anything else is not a register value.
    if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > maxExactWhole)
        return false;
    // The checks above make this cast exact and in range: 1e3 gives 1000, while 1.5 and 1e16 have
    // already been refused.
    return scalar(SyncValue::integer(static_cast<std::int64_t>(value)));
}

bool SyncValueReader::string(std::string_view value)
{
    if (m_inArray) {
        m_items.emplace_back(value);
        return true;
    }
    return scalar(SyncValue::string(std::string(value)));
}

bool SyncValueReader::beginArray()
{
    // Refuses a nested array, as well as an array after a finished value.
    if (m_inArray || m_value)
        return false;
    m_inArray = true;
    return true;
}

bool SyncValueReader::endArray()
{
    if (!m_inArray)
        return false;
    // Must be cleared before `scalar` is called, which refuses while an array is open. An empty
    // array gives an empty list, not null.
    m_inArray = false;
    return scalar(SyncValue::strings(std::move(m_items)));
}

Result<SyncValue> SyncValue::decode(std::string_view text)
{
    ValueEvents events;
    bool parsed = false;
    // Malformed text is reported through `parse_error` rather than thrown; the catch turns
    // exceptions raised during the parse, such as a failed allocation, into an error result.
    try {
        parsed = Json::sax_parse(text.begin(), text.end(), &events);
    } catch (const std::exception& e) {
        return JsonError(e.what());
    }
    // Tested first because a refusal also makes the parse return false, with no syntax error
    // recorded. The text [1 counts as unsupported, since the 1 is refused before the missing
    // bracket is noticed.
    if (events.unsupported)
        return DecodingError::dataCorrupted({}, std::string(unsupportedRegisterValue));
    // A finished value is not enough: for "1 2" the reader is done after the 1, but the parser
    // then fails on the trailing text.
    if (!parsed || !events.reader.done())
        return events.syntax.value_or(JsonError("no value"));
    // Moves the value out, which is valid here because `done()` has just held.
    return events.reader.take();
}

// ---- Order and hashing ------------------------------------------------------

bool SyncValue::precedes(const SyncValue& a, const SyncValue& b)
{
    // The variant's alternatives are in rank order.
    if (a.m_payload.index() != b.m_payload.index())
        return a.m_payload.index() < b.m_payload.index();
    switch (a.m_payload.index()) {
    case 1:
        // True for false against true alone; equal values precede in neither direction, which
        // keeps this a strict order usable for sorting.
        return !std::get<1>(a.m_payload) && std::get<1>(b.m_payload);
    case 2:
        return std::get<2>(a.m_payload) < std::get<2>(b.m_payload);
    // std::string compares as unsigned bytes, a proper prefix first; a list
    // element by element, a proper prefix first.
    case 3:
        return std::get<3>(a.m_payload) < std::get<3>(b.m_payload);
    case 4:
        return std::get<4>(a.m_payload) < std::get<4>(b.m_payload);
    default:
        return false;
    }
}

} // namespace pelk

std::size_t std::hash<pelk::SyncValue>::operator()(const pelk::SyncValue& value) const noexcept
{
    const auto& payload = value.m_payload;
    // Starting from the index lets values of different kinds, such as false and 0, begin from
    // different seeds.
    std::size_t seed = payload.index();
    switch (payload.index()) {
    case 1:
        pelk::hashCombine(seed, std::hash<bool>{}(std::get<1>(payload)));
        break;
    case 2:
        pelk::hashCombine(seed, std::hash<std::int64_t>{}(std::get<2>(payload)));
        break;
    case 3:
        pelk::hashCombine(seed, std::hash<std::string>{}(std::get<3>(payload)));
        break;
    case 4:
        // The items are folded in list order, matching equality, which also depends on order.
        pelk::hashCombine(seed, std::get<4>(payload).size());
        for (const std::string& item : std::get<4>(payload))
            pelk::hashCombine(seed, std::hash<std::string>{}(item));
        break;
    default:
        break;
    }
    return seed;
}
