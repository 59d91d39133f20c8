/*
 * Converts between text and JSON values, turning a parser exception into an error Result and
 * writing without line breaks.
 */
#include "core/Platform/Json.h"

namespace pelk {

Result<Json> parseJson(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return JsonError(e.what());
    }
}

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

} // namespace pelk
