#pragma once

#include "app/Platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QString>

class QDBusVariant;

namespace pelk {

// The desktop's answers as the XDG desktop portal's Settings interface gives
// them: "color-scheme" (1 prefers dark) and GNOME's "enable-animations"
// (false asks for less motion). A desktop without a portal, or one that
// does not know a setting, reads as light with motion on; that is never an
// error.
class PortalAppearance : public DesktopAppearance {
    Q_OBJECT
public:
    // The bus name of the real portal; tests pass a double's own name.
    static constexpr const char* desktopPortal = "org.freedesktop.portal.Desktop";

    // Reads both settings from `service` on `bus` before returning, each
    // read waiting half a second at most so that a stuck portal cannot hold
    // up start-up, and follows the portal's changes from then on.
    PortalAppearance(const QDBusConnection& bus, const QString& service, QObject* parent = nullptr);

    bool prefersDark() const override { return m_prefersDark; }
    bool reducedMotion() const override { return m_reducedMotion; }

private Q_SLOTS:
    // QtDBus delivers signals to slots named by their signature only.
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void readAll();

    QDBusConnection m_bus;
    QString m_service;
    bool m_prefersDark = false;
    bool m_reducedMotion = false;
};

} // namespace pelk
