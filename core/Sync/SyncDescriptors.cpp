/*
 * Turns the group and device descriptors into JSON text and back. Decoding first needs the text to
 * parse as an object, then takes the members one by one; the first failure returns at once, so a
 * caller gets either a filled descriptor or an error, never a partly read one.
 */
#include "core/Sync/SyncDescriptors.h"

#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

namespace pelk {

std::string SyncGroupInfo::json() const
{
    Json object = Json::object();
    object["createdAt"] = createdAt;
    object["groupId"] = groupId.upper();
    object["keyId"] = keyId;
    object["minReaderFormat"] = minReaderFormat;
    return dumpJson(object);
}

Result<SyncGroupInfo> SyncGroupInfo::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json object, JsonMember::parseObject(text));
    SyncGroupInfo info;
    PELK_TRY_ASSIGN(info.groupId, JsonMember::required(object, "groupId", JsonMember::uuid));
    PELK_TRY_ASSIGN(info.minReaderFormat, JsonMember::required(object, "minReaderFormat", JsonMember::int64));
    PELK_TRY_ASSIGN(info.createdAt, JsonMember::required(object, "createdAt", JsonMember::int64));
    PELK_TRY_ASSIGN(info.keyId, JsonMember::required(object, "keyId", JsonMember::text));
    return info;
}

std::string SyncDeviceInfo::json() const
{
    Json object = Json::object();
    object["deviceId"] = deviceId.upper();
    object["format"] = format;
    // Tests whether the field is present, not its value: a `left` of false is still written, and
    // only an empty optional leaves the key out.
    if (left)
        object["left"] = *left;
    if (minReaderFormat)
        object["minReaderFormat"] = *minReaderFormat;
    object["name"] = name;
    return dumpJson(object);
}

Result<SyncDeviceInfo> SyncDeviceInfo::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json object, JsonMember::parseObject(text));
    SyncDeviceInfo info;
    PELK_TRY_ASSIGN(info.deviceId, JsonMember::required(object, "deviceId", JsonMember::uuid));
    PELK_TRY_ASSIGN(info.name, JsonMember::required(object, "name", JsonMember::text));
    PELK_TRY_ASSIGN(info.format, JsonMember::required(object, "format", JsonMember::int64));
    // Both of these stay optionals, so an absent field is not confused with a default and json()
    // leaves it out again.
    PELK_TRY_ASSIGN(info.minReaderFormat, JsonMember::optional(object, "minReaderFormat", JsonMember::int64));
    PELK_TRY_ASSIGN(info.left, JsonMember::optional(object, "left", JsonMember::boolean));
    return info;
}

} // namespace pelk
