/*
 * Converts stamps to and from a one-line token and a JSON object, and hashes them. The token holds
 * the device in lower case, the JSON in upper case.
 */
#include "core/Sync/SyncStamp.h"

#include "core/Model/Hashing.h"
#include "core/Platform/DecodingError.h"

namespace pelk {

std::string SyncStamp::token() const { return hlc.hex() + "-" + device.lower(); }

std::optional<SyncStamp> SyncStamp::parseToken(std::string_view text)
{
    // The first hyphen is the separator: the hex clock has none, while the device text after it
    // has its own.
    const auto hyphen = text.find('-');
    if (hyphen == std::string_view::npos || hyphen == 0 || hyphen + 1 == text.size())
        return std::nullopt;
    const auto clock = SyncHLC::parseHex(text.substr(0, hyphen));
    const std::string_view deviceText = text.substr(hyphen + 1);
    const auto device = Uuid::parse(deviceText);
    // Writing the device back and comparing refuses spellings that Uuid::parse may accept but
    // `token` never writes, so one stamp has one token.
    if (!clock || !device || device->lower() != deviceText)
        return std::nullopt;
    return SyncStamp{*clock, *device};
}

Json SyncStamp::toJson() const
{
    Json object = Json::object();
    object["device"] = device.upper();
    object["hlc"] = hlc.hex();
    return object;
}

Result<SyncStamp> SyncStamp::fromJson(const Json& value, std::string_view key)
{
    if (!value.is_object())
        return DecodingError::typeMismatch(std::string(key), "an object");
    // The clock is read first, so its error wins when both members are bad.
    PELK_TRY_ASSIGN(const SyncHLC clock, JsonMember::required(value, "hlc", SyncHLC::fromJson));
    PELK_TRY_ASSIGN(const Uuid device, JsonMember::required(value, "device", JsonMember::uuid));
    return SyncStamp{clock, device};
}

} // namespace pelk

std::size_t std::hash<pelk::SyncStamp>::operator()(const pelk::SyncStamp& stamp) const noexcept
{
    std::size_t seed = std::hash<pelk::SyncHLC>{}(stamp.hlc);
    pelk::hashCombine(seed, std::hash<pelk::Uuid>{}(stamp.device));
    return seed;
}
