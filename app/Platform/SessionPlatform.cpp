#include "app/Platform/SessionPlatform.h"

namespace pelk {

std::optional<std::string> forcedQtPlatform(const std::string& sessionType, bool platformSet, bool hasXDisplay)
{
    if (platformSet || sessionType != "wayland" || !hasXDisplay)
        return std::nullopt;
    return "xcb";
}

bool desktopManagesPanel(const std::string& sessionType, const std::string& qtPlatform)
{
    return sessionType == "wayland" && qtPlatform == "xcb";
}

} // namespace pelk
