#include "core/Backup/BackupJson.h"

#include "core/Model/StrictJSON.h"
#include "core/Platform/DecodingError.h"

#include <limits>
#include <string>

namespace pelk::BackupJson {

Result<Json> parseObject(std::string_view text, std::size_t bytes, std::int64_t values)
{
    PELK_TRY_ASSIGN(Json value, StrictJSON::object(asBytes(text), static_cast<std::int64_t>(bytes), values));
    if (!value.is_object())
        return DecodingError::typeMismatch({}, "an object");
    return value;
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
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
        return DecodingError::dataCorrupted(std::string(key), "not an unsigned 32-bit integer");
    return static_cast<std::uint32_t>(value);
}

} // namespace pelk::BackupJson
