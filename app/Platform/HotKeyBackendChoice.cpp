#include "app/Platform/HotKeyBackendChoice.h"

namespace pelk {

namespace {

// A session that says nothing is taken for X11 when there is an X
// connection: a bare X server started by hand sets no session type.
bool isX11Session(const std::string& sessionType, bool hasX11)
{
    return hasX11 && (sessionType == "x11" || sessionType.empty());
}

} // namespace

bool HotKeyBackendChoice::asksPortal(const std::string& sessionType, bool hasX11)
{
    return !isX11Session(sessionType, hasX11);
}

HotKeyBackendChoice HotKeyBackendChoice::decide(const std::string& sessionType,
                                                std::optional<std::uint32_t> portalVersion, bool hasX11)
{
    using Backend = HotKeyBackendChoice::Backend;
    const bool portal = portalVersion && *portalVersion >= 1;
    const std::string session = "session " + (sessionType.empty() ? std::string("unknown") : sessionType);
    if (isX11Session(sessionType, hasX11))
        return {Backend::grab, "X key grabs (" + session + ")"};
    const std::string portalText =
        portalVersion ? "GlobalShortcuts portal version " + std::to_string(*portalVersion) : "no GlobalShortcuts portal";
    if (portal)
        return {Backend::portal, "the desktop portal (" + session + ", " + portalText + ")"};
    return {Backend::none, "none (" + session + ", " + portalText + (hasX11 ? ", X grabs see only X clients" : "") + ")"};
}

} // namespace pelk
