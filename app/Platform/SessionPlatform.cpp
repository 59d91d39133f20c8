#include "app/Platform/SessionPlatform.h"

namespace pelk {

std::optional<std::string> forcedQtPlatform(const std::string& sessionType, bool platformSet, bool hasXDisplay)
{
    if (platformSet || sessionType != "wayland" || !hasXDisplay)
        return std::nullopt;
    return "xcb";
}

} // namespace pelk
