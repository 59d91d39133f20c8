#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Json.h"
#include "core/Platform/Uuid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::BackupJson {

// Readers and writers the backup folder's JSON records share, over the strict
// member readers of JsonMember.

// The member, which must be a JSON array or object.
Result<const Json*> requiredArray(const Json& object, std::string_view key);
Result<const Json*> requiredObject(const Json& object, std::string_view key);

// Reads a JSON document of the backup folder from the JSON library's events,
// so that no tree of it is ever built: the text is first checked strictly
// (StrictJSON: within `bytes` and `values`, bounded nesting and strings, no
// duplicate key), then its containers are handed to the reader's hooks as
// they open and close, and its scalars as they come. A reader keeps only
// the members it knows; every other value is passed over.
class EventReader {
public:
    virtual ~EventReader() = default;

    // The strict reader's PortableError, or "malformed JSON" for a text the
    // JSON library refuses, or typeMismatch at "" when the top level is no
    // object; else success, and the hooks have seen the document.
    [[nodiscard]] Status read(std::string_view text, std::size_t bytes, std::int64_t values);

    // The JSON library's event interface.
    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(std::int64_t value) { return scalar(Json(value)); }
    bool number_unsigned(std::uint64_t value) { return scalar(Json(value)); }
    bool number_float(double value, const std::string&) { return scalar(Json(value)); }
    bool string(std::string& value) { return scalar(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& value);
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

protected:
    // What a container is to the reader: one of its own roles (above `root`),
    // or one of these.
    using Role = int;
    static constexpr Role root = 1;     // the top-level object
    static constexpr Role skipped = -1; // passed over
    static constexpr Role asValue = -2; // handed to `value` as an empty container of its kind

    // A container opens as member `key` of an object of role `parent`, or as
    // an element of an array of role `parent` that is member `key`. Not
    // asked for the top level.
    virtual Role enter(Role parent, std::string_view key, bool object) = 0;
    // A scalar (or an `asValue` container), placed as `enter` describes.
    virtual void value(Role parent, std::string_view key, Json&& value) = 0;
    // A container of the reader's own role closes.
    virtual void leave(Role role, Role parent, std::string_view key) = 0;

    // Whether `key` is one of `keys`.
    template <std::size_t N> static bool isOneOf(std::string_view key, const std::array<std::string_view, N>& keys)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    // Keeps `value` as member `key` of `fields` when the key is one of `keys`.
    template <std::size_t N>
    static void keep(Json& fields, std::string_view key, const std::array<std::string_view, N>& keys, Json&& value)
    {
        if (isOneOf(key, keys))
            fields[std::string(key)] = std::move(value);
    }

private:
    struct Frame {
        Role role;
        std::string inKey; // the key it is under in its parent
        std::string key;   // an object's member being read; an array's own key
    };
    bool scalar(Json&& value);
    bool open(bool object);
    bool close();
    Role parentRole() const { return m_frames.empty() ? skipped : m_frames.back().role; }
    std::string_view currentKey() const { return m_frames.empty() ? std::string_view() : m_frames.back().key; }

    std::vector<Frame> m_frames;
    bool m_topIsObject = false;
    // Containers open inside a passed-over one.
    std::size_t m_skipDepth = 0;
};

// A list of UUID texts read one element at a time, as `requiredUuids` reads
// it from a tree: its first bad element is its error.
struct UuidListEvents {
    bool seen = false;
    std::vector<Uuid> ids;
    std::optional<Error> error;

    void element(const Json& value, std::string_view key);
    // The list, or, when no array came for it, what `requiredUuids` makes of
    // the member in `fields` (missing, null or of another kind).
    Result<std::vector<Uuid>> take(const Json& fields, std::string_view key) &&;
};

// The records of a JSON object read as a map, one at a time, as a reader of
// the tree takes them: the map, or the error of the smallest key that failed
// (the tree walks its members in key order).
template <class Record> class RecordMapEvents {
public:
    bool seen = false;

    void add(std::string_view key, Result<Record> record)
    {
        if (record) {
            m_records.emplace(key, std::move(record).value());
        } else if (!m_error || key < m_errorKey) {
            m_errorKey = key;
            m_error = std::move(record).error();
        }
    }
    // The map, or, when no object came for it, what `requiredObject` makes
    // of the member in `fields` (missing, null or of another kind).
    Result<std::map<std::string, Record>> take(const Json& fields, std::string_view key) &&
    {
        if (!seen)
            PELK_TRY(requiredObject(fields, key));
        if (m_error)
            return *m_error;
        return std::move(m_records);
    }

private:
    std::map<std::string, Record> m_records;
    std::string m_errorKey;
    std::optional<Error> m_error;
};

// An array of UUID texts (either case); written upper-case by `uuids`.
Result<std::vector<Uuid>> requiredUuids(const Json& object, std::string_view key);
Json uuids(const std::vector<Uuid>& ids);
// An integer that fits in 32 unsigned bits.
Result<std::uint32_t> requiredUInt32(const Json& object, std::string_view key);

} // namespace pelk::BackupJson
