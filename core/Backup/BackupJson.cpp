/*
 * Reads the backup folder's JSON values with typed errors, from parser events or from a parsed
 * tree. EventReader keeps a stack of the containers it follows and asks the derived reader, as
 * each nested one opens, whether to follow it; a depth counter carries it past the others.
 * UuidListEvents falls back on the tree readers when its array never came, so both ways report the
 * same errors.
 */
#include "core/Backup/BackupJson.h"

#include "core/Model/PortableError.h"
#include "core/Model/StrictJSON.h"
#include "core/Platform/DecodingError.h"

#include <exception>
#include <limits>
#include <string>

namespace pelk::BackupJson {

// m_topIsObject is not reset, so each document needs a fresh reader.
Status EventReader::read(std::string_view text, std::size_t bytes, std::int64_t values)
{
    PELK_TRY(StrictJSON::check(asBytes(text), static_cast<std::int64_t>(bytes), values));
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text.begin(), text.end(), this);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed)
        return PortableError::invalid("malformed JSON");
    if (!m_topIsObject)
        return DecodingError::typeMismatch({}, "an object");
    return success();
}

bool EventReader::key(std::string& value)
{
    // Keys inside a skipped container are ignored; they would overwrite the key of the followed
    // object around it.
    if (m_skipDepth == 0)
        m_frames.back().key = std::move(value);
    return true;
}

bool EventReader::scalar(Json&& value)
{
    if (m_skipDepth == 0)
        this->value(parentRole(), currentKey(), std::move(value));
    return true;
}

bool EventReader::open(bool object)
{
    // Counts nesting only: skipping [[1]] goes 1, 2, 1, 0, and the reader resumes at 0.
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return true;
    }
    Role role = skipped;
    if (m_frames.empty() && !m_topIsObject) {
        m_topIsObject = object;
        role = object ? root : skipped;
    } else {
        role = enter(parentRole(), currentKey(), object);
    }
    if (role == asValue)
        value(parentRole(), currentKey(), object ? Json::object() : Json::array());
    // Both special roles are negative, so the contents of an `asValue` container are skipped too.
    if (role < root) {
        m_skipDepth = 1;
        return true;
    }
    // Copied because currentKey() views a string in m_frames, which push_back may move.
    std::string key(currentKey());
    // Array elements report the array's own key; an object has none until its first member.
    std::string own = object ? std::string() : key;
    m_frames.push_back({role, std::move(key), std::move(own)});
    return true;
}

bool EventReader::close()
{
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return true;
    }
    Frame frame = std::move(m_frames.back());
    // Popped before `leave`, so that parentRole() names the enclosing container.
    m_frames.pop_back();
    leave(frame.role, parentRole(), frame.inKey);
    return true;
}

void UuidListEvents::element(const Json& value, std::string_view key)
{
    // The first bad element decides the error; later ones are ignored.
    if (error)
        return;
    Result<Uuid> id = JsonMember::uuid(value, key);
    if (id)
        ids.push_back(*id);
    else
        error = id.error();
}

Result<std::vector<Uuid>> UuidListEvents::take(const Json& fields, std::string_view key) &&
{
    if (!seen)
        return requiredUuids(fields, key);
    if (error)
        return *error;
    return std::move(ids);
}

Result<const Json*> requiredArray(const Json& object, std::string_view key)
{
    PELK_TRY_ASSIGN(const Json* value, JsonMember::required(object, key));
    if (!value->is_array())
        return DecodingError::typeMismatch(std::string(key), "an array");
    return value;
}

Result<const Json*> requiredObject(const Json& object, std::string_view key)
{
    PELK_TRY_ASSIGN(const Json* value, JsonMember::required(object, key));
    if (!value->is_object())
        return DecodingError::typeMismatch(std::string(key), "an object");
    return value;
}

Result<std::vector<Uuid>> requiredUuids(const Json& object, std::string_view key)
{
    PELK_TRY_ASSIGN(const Json* list, requiredArray(object, key));
    std::vector<Uuid> ids;
    ids.reserve(list->size());
    for (const Json& element : *list) {
        PELK_TRY_ASSIGN(Uuid id, JsonMember::uuid(element, key));
        ids.push_back(id);
    }
    return ids;
}

Json uuids(const std::vector<Uuid>& ids)
{
    Json list = Json::array();
    for (const Uuid& id : ids)
        list.push_back(id.upper());
    return list;
}

Result<std::uint32_t> requiredUInt32(const Json& object, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::int64_t value, JsonMember::required(object, key, JsonMember::int64));
    // Checked at 64 bits before narrowing: 4294967295 passes, while 4294967296 and -1 are refused
    // rather than wrapped.
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
        return DecodingError::dataCorrupted(std::string(key), "not an unsigned 32-bit integer");
    return static_cast<std::uint32_t>(value);
}

} // namespace pelk::BackupJson
