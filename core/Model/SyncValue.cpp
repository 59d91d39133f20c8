#include "core/Model/SyncValue.h"

#include "core/Platform/Json.h"

#include <cmath>
#include <limits>

namespace pelk {

SyncValue::Kind SyncValue::kind() const
{
    switch (m_payload.index()) {
    case 1: return Kind::boolean;
    case 2: return Kind::integer;
    case 3: return Kind::string;
    case 4: return Kind::strings;
    default: return Kind::null;
    }
}

std::string SyncValue::encode() const
{
    Json json;
    switch (m_payload.index()) {
    case 1: json = std::get<1>(m_payload); break;
    case 2: json = std::get<2>(m_payload); break;
    case 3: json = std::get<3>(m_payload); break;
    case 4: json = std::get<4>(m_payload); break;
    default: json = nullptr; break;
    }
    // The JSON library never escapes "/", which is the stored form.
    return dumpJson(json);
}

namespace {

    // A number read as a double stands for one integer only up to 2^53; past
    // that an integer literal out of the 64-bit range could pass as a whole
    // double.
    constexpr double maxExactWhole = 9007199254740992.0;

    Result<SyncValue> unsupported() { return JsonError("unsupported register value"); }

} // namespace

Result<SyncValue> SyncValue::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(Json json, parseJson(text));
    switch (json.type()) {
    case Json::value_t::null: return SyncValue::null();
    case Json::value_t::boolean: return SyncValue::boolean(json.get<bool>());
    case Json::value_t::number_integer: return SyncValue::integer(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = json.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return unsupported();
        return SyncValue::integer(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: {
        // A whole number written with a fraction or an exponent (2.0,
        // 1e3) still reads as an integer; anything else is not a register value.
        const double d = json.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > maxExactWhole)
            return unsupported();
        return SyncValue::integer(static_cast<std::int64_t>(d));
    }
    case Json::value_t::string: return SyncValue::string(json.get<std::string>());
    case Json::value_t::array: {
        std::vector<std::string> items;
        items.reserve(json.size());
        for (const auto& element : json) {
            if (!element.is_string())
                return unsupported();
            items.push_back(element.get<std::string>());
        }
        return SyncValue::strings(std::move(items));
    }
    default: return unsupported();
    }
}

} // namespace pelk
