#include "app/Platform/HotKeyBackendChoice.h"

namespace pelk {

namespace {

// Grabs see every key where X is the whole desktop; under a Wayland
// compositor they see only the keys it gives X clients.
bool isX11Session(const SessionEnvironment& session, bool hasX11) { return hasX11 && !session.hasWaylandDisplay(); }

} // namespace

bool HotKeyBackendChoice::asksPortal(const SessionEnvironment& session, bool hasX11)
{
    return !isX11Session(session, hasX11);
}

HotKeyBackendChoice HotKeyBackendChoice::decide(const SessionEnvironment& sessionEnvironment,
                                                std::optional<std::uint32_t> portalVersion, bool hasX11)
{
    using Backend = HotKeyBackendChoice::Backend;
    const bool portal = portalVersion && *portalVersion >= 1;
    const std::string session = sessionEnvironment.sessionText();
    if (isX11Session(sessionEnvironment, hasX11))
        return {Backend::grab, "X key grabs (" + session + ")"};
    const std::string portalText = portalVersion ? "GlobalShortcuts portal version " + std::to_string(*portalVersion)
                                                 : "no GlobalShortcuts portal";
    if (portal)
        return {Backend::portal, "the desktop portal (" + session + ", " + portalText + ")"};
    return {Backend::none,
            "none (" + session + ", " + portalText + (hasX11 ? ", X grabs see only X clients" : "") + ")"};
}

} // namespace pelk
