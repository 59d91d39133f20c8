#pragma once

#include "app/Platform/HotKeyBackend.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QDBusMessage;

namespace pelk {
struct PortalShortcut;
}

namespace pelk {

// Global hot keys bound by the desktop through the XDG desktop portal's
// GlobalShortcuts interface. The portal binds a session's shortcuts once,
// so every change (a chord set, one given back) closes the session and
// binds the whole set in a new one; changes made in one turn of the event
// loop share one binding. Registrations answer `pending`; the desktop's
// answer comes through the binding handler: `ok` with the trigger the
// desktop bound (the user may have picked another in its dialog), or
// `refused` when it bound the shortcut to no trigger or left it out, or
// `failed` when the portal could not. The desktop's later changes
// (ShortcutsChanged) and the session's end reach the handler the same way.
// Each press (Activated) carries the desktop's activation token when it
// gave one. Main thread only.
class PortalHotKeyBackend final : public QObject, public HotKeyBackend {
    Q_OBJECT
public:
    // The bus name of the real portal; tests pass a double's own name.
    static constexpr const char* desktopPortal = "org.freedesktop.portal.Desktop";

    // The GlobalShortcuts version `service` offers on `bus`, waiting half a
    // second at most; none when it offers none.
    static std::optional<std::uint32_t> portalVersion(const QDBusConnection& bus, const QString& service);

    PortalHotKeyBackend(const QDBusConnection& bus, const QString& service, QObject* parent = nullptr);
    ~PortalHotKeyBackend() override;

    Kind kind() const override { return Kind::desktop; }
    void setPressHandler(PressHandler handler) override;
    void setBindingHandler(BindingHandler handler) override;
    Binding registerHotKey(const Request& request) override;
    void unregisterHotKey(std::uint32_t identifier) override;

    // The shortcut as the XDG shortcuts format writes a trigger:
    // "CTRL+ALT+space"; none for a key without a name there.
    static std::optional<QString> preferredTrigger(Shortcut chord);

private Q_SLOTS:
    // QtDBus delivers signals to slots named by their signature only.
    void requestAnswered(const QDBusMessage& message);
    void activated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);
    void sessionClosed(const QDBusMessage& message);

private:
    struct Held {
        Request request;
        Binding binding;
    };
    enum class Step { createSession, listBeforeBind, bind, list };

    void scheduleBinding();
    void bindAll();
    void closeSession();
    // Sends `call` as the next step of the binding `generation`, its
    // Response awaited on the request path the portal will use.
    void send(QDBusMessage call, Step step);
    void sessionCreated(const QVariantMap& results);
    void list(Step step);
    void listedBeforeBind(std::uint32_t response, const QVariantMap& results);
    // The held requests as the interface lists shortcuts.
    QList<PortalShortcut> heldShortcuts() const;
    void bound(std::uint32_t response, const QVariantMap& results);
    // Takes the portal's list of shortcuts as the truth about those it
    // names; with `complete`, one it leaves out is refused.
    void takeShortcuts(const QVariant& list, bool complete);
    void settle(std::uint32_t identifier, const Binding& binding);
    void failAll(Status status);

    QDBusConnection m_bus;
    QString m_service;
    PressHandler m_pressHandler;
    BindingHandler m_bindingHandler;
    std::map<std::uint32_t, Held> m_held;
    // The session of the current binding; empty before it is created.
    QString m_session;
    // Request paths awaited, with their step; answers to others (of a
    // binding given up) are dropped.
    std::map<QString, Step> m_awaited;
    std::uint32_t m_nextToken = 1;
    bool m_scheduled = false;
};

} // namespace pelk
