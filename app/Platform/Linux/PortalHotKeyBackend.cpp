/*
 * Keeps a set of global hot keys bound through the desktop portal by a chain of asynchronous D-Bus
 * calls. Registering or giving back a key edits the held set and queues bindAll(), which drops the
 * current session and asks for a new one. The steps go out through send(), and requestAnswered()
 * looks up which step a Response belongs to and moves on: create the session, list it, bind if the
 * list falls short, then list again. Outcomes end in settle(), which tells the binding handler
 * what changed, while presses arrive through activated(), matched by session and shortcut name.
 */
#include "app/Platform/Linux/PortalHotKeyBackend.h"

#include "app/Platform/KeyCodes.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMetaObject>
#include <QPointer>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace pelk {

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
constexpr int versionTimeoutMs = 500;
const QString sessionName = QStringLiteral("pelk");

// The Response codes of org.freedesktop.portal.Request.
constexpr std::uint32_t responseSuccess = 0;
// Kept apart from other failures because bound() reports a cancelled binding as `refused`, the
// rest as `failed`.
constexpr std::uint32_t responseCancelled = 1;

} // namespace

// One element of the a(sa{sv}) lists the interface speaks.
struct PortalShortcut {
    // Holds the request's name, not its numeric identifier; the portal's lists and presses are
    // matched to the held set by it.
    QString id;
    // Sent with "description" and "preferred_trigger"; read back for "trigger_description", the
    // trigger the desktop really bound.
    QVariantMap properties;
};

} // namespace pelk

Q_DECLARE_METATYPE(pelk::PortalShortcut)

namespace pelk {

// Beside the type, where QtDBus's marshalling looks them up.
static QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    // The fields must be written in the order of the signature (sa{sv}), and operator>> must read
    // them in the same order.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

static const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace {

// The work sits in the initialiser of a local static, so it runs once per process however many
// backends are made. Without it QtDBus could not marshal the lists that heldShortcuts() builds.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)registered;
}

// A list as it comes inside a results vardict: still marshalled.
std::optional<QList<PortalShortcut>> shortcutList(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Checked before extracting, since reading an argument of another shape would not give a
    // usable list. None therefore means "no list of this kind", which callers tell apart from a
    // list that is present but empty.
    if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
        return std::nullopt;
    QList<PortalShortcut> list;
    argument >> list;
    return list;
}

// The last element of the path the portal gives the request a caller
// makes with `token`, known before the call so that the Response signal is
// subscribed before it can come.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    // The portal builds the path from the caller's unique bus name without its colon and with dots
    // turned to underscores: ":1.42" and token "pelk1" give
    // "/org/freedesktop/portal/desktop/request/1_42/pelk1".
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// The US layout's keysym names, which the XDG shortcuts format uses for
// keys; a key's name does not depend on the layout the user types with.
const char* keysymName(std::uint32_t xKeycode, char* buffer, std::size_t size)
{
    // One deleter with two overloads serves both unique_ptr types below.
    struct Free {
        void operator()(xkb_context* c) const { xkb_context_unref(c); }
        void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
    };
    // Context and keymap are built on the first call and kept until the program ends, as compiling
    // a keymap is too slow to repeat for each lookup. The context is declared first because the
    // keymap is made from it.
    static const std::unique_ptr<xkb_context, Free> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    static const std::unique_ptr<xkb_keymap, Free> keymap = [] {
        if (!context)
            return std::unique_ptr<xkb_keymap, Free>();
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        return std::unique_ptr<xkb_keymap, Free>(
            xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }();
    if (!keymap)
        return nullptr;
    const xkb_keysym_t* syms = nullptr;
    // Layout 0, level 0 is the key without Shift, so the digit row yields "1" and not "exclam". A
    // key with no symbol there has no name to offer.
    if (xkb_keymap_key_get_syms_by_level(keymap.get(), xKeycode, 0, 0, &syms) < 1 || !syms)
        return nullptr;
    if (xkb_keysym_get_name(syms[0], buffer, size) <= 0)
        return nullptr;
    return buffer;
}

} // namespace

std::optional<std::uint32_t> PortalHotKeyBackend::portalVersion(const QDBusConnection& bus, const QString& service)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(call, QDBus::Block, versionTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Properties.Get wraps its result in a variant, so the number has to be taken out of a
    // QDBusVariant first. If that fails, the invalid QVariant makes toUInt() clear `ok` and the
    // answer is none.
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    bool ok = false;
    const std::uint32_t version = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return version;
}

std::optional<QString> PortalHotKeyBackend::preferredTrigger(Shortcut chord)
{
    // Two lookups can come up empty, from the stored key code to an X keycode and from there to a
    // keysym name; either one means that the chord cannot be written as a trigger.
    const std::optional<std::uint32_t> xKeycode = KeyCodes::xKeycode(chord.keyCode);
    char name[64];
    const char* key = xKeycode ? keysymName(*xKeycode, name, sizeof name) : nullptr;
    if (!key)
        return std::nullopt;
    QString trigger;
    // Modifiers come out in the order of the KeyCodes table, whatever the chord, so the same chord
    // always gives the same string.
    for (const KeyCodes::Modifier& modifier : KeyCodes::modifiers) {
        if ((chord.modifiers & modifier.stored) != 0)
            trigger += QLatin1String(modifier.triggerName) + QLatin1Char('+');
    }
    return trigger + QString::fromLatin1(key);
}

PortalHotKeyBackend::PortalHotKeyBackend(const QDBusConnection& bus, const QString& service, QObject* parent)
    : QObject(parent), m_bus(bus), m_service(service)
{
    registerTypes();
    // Both signals come from the portal's one shared object, not from a session's own path, so the
    // slots compare the session handle themselves. Subscribing once here lasts through all later
    // sessions.
    m_bus.connect(m_service, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(activated(QDBusMessage)));
    m_bus.connect(m_service, portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(shortcutsChanged(QDBusMessage)));
}

// Releases the desktop's session without waiting for a reply; the binding handler is not called.
PortalHotKeyBackend::~PortalHotKeyBackend() { closeSession(); }

void PortalHotKeyBackend::setPressHandler(PressHandler handler) { m_pressHandler = std::move(handler); }

void PortalHotKeyBackend::setBindingHandler(BindingHandler handler) { m_bindingHandler = std::move(handler); }

HotKeyBackend::Binding PortalHotKeyBackend::registerHotKey(const Request& request)
{
    // These cases could never be bound, so they fail at once without touching the held set: an
    // entry already held under the same identifier stays as it was.
    if (!m_bus.isConnected() || request.name.isEmpty() || !preferredTrigger(request.chord))
        return {Status::failed, std::nullopt};
    // Overwrites an earlier request with the same identifier. The stored `pending` makes the
    // desktop's later verdict count as a change, so settle() passes it on.
    m_held[request.identifier] = {request, {Status::pending, std::nullopt}};
    scheduleBinding();
    return {Status::pending, std::nullopt};
}

void PortalHotKeyBackend::unregisterHotKey(std::uint32_t identifier)
{
    // An unknown identifier causes no new binding, which would otherwise interrupt the keys still
    // held.
    if (m_held.erase(identifier) > 0)
        scheduleBinding();
}

void PortalHotKeyBackend::scheduleBinding()
{
    if (m_scheduled)
        return;
    // Set until the queued call runs, so three registrations in one turn of the event loop lead to
    // a single bindAll().
    m_scheduled = true;
    QPointer<PortalHotKeyBackend> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before binding, so that a change made while bindAll() runs, or after it,
            // queues a fresh one.
            self->m_scheduled = false;
            self->bindAll();
        },
        Qt::QueuedConnection);
}

void PortalHotKeyBackend::closeSession()
{
    // Done even without a session: a CreateSession may still be under way, and forgetting its path
    // makes requestAnswered() drop the late answer.
    m_awaited.clear();
    if (m_session.isEmpty())
        return;
    // Unsubscribed before the Close call, so that a session given up here is not taken for one the
    // desktop ended, which would fail every key.
    m_bus.disconnect(m_service, m_session, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(sessionClosed(QDBusMessage)));
    m_bus.asyncCall(QDBusMessage::createMethodCall(m_service, m_session, sessionInterface, QStringLiteral("Close")));
    m_session.clear();
}

void PortalHotKeyBackend::bindAll()
{
    // A session binds once: every change starts over in a new one.
    closeSession();
    // Comes after closeSession(), so giving back the last key also frees it on the desktop.
    if (m_held.empty())
        return;
    // Tokens count up over the backend's life so that request paths do not repeat: a first binding
    // uses "pelk1" to create the session, "pelk2" to list it and, if needed, "pelk3" to bind.
    const QString token = QStringLiteral("pelk%1").arg(m_nextToken++);
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, portalPath, shortcutsInterface, QStringLiteral("CreateSession"));
    // The same session name every time: a desktop that cannot tell which
    // program is asking (no application id outside a sandbox) files the
    // shortcuts under it, and keeps the user's triggers there from one
    // binding, and one run, to the next. The shortcuts go along too:
    // KDE Plasma 5.27 takes a session's shortcuts only from its creation
    // (and binds their preferred triggers there); portals that do not
    // read the option pass over it.
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), sessionName},
                        {QStringLiteral("shortcuts"), QVariant::fromValue(heldShortcuts())}};
    send(call, Step::createSession);
}

QList<PortalShortcut> PortalHotKeyBackend::heldShortcuts() const
{
    QList<PortalShortcut> shortcuts;
    for (const auto& [identifier, held] : m_held) {
        // registerHotKey() admits only chords with a trigger, so the fallback is not expected to
        // be used.
        shortcuts.append(
            {held.request.name,
             {{QStringLiteral("description"), held.request.description},
              {QStringLiteral("preferred_trigger"), preferredTrigger(held.request.chord).value_or(QString())}}});
    }
    return shortcuts;
}

void PortalHotKeyBackend::send(QDBusMessage call, Step step)
{
    // The token is the last element of the handle; each call has its own.
    QVariantList arguments = call.arguments();
    // The options map must be the last argument of every call passed in, since it is taken off
    // here, given the token and put back.
    QVariantMap options = arguments.takeLast().toMap();
    QString token = options.value(QStringLiteral("handle_token")).toString();
    if (token.isEmpty()) {
        token = QStringLiteral("pelk%1").arg(m_nextToken++);
        options.insert(QStringLiteral("handle_token"), token);
    }
    arguments.append(options);
    call.setArguments(arguments);
    const QString path = requestPath(m_bus, token);
    // The path is recorded and the Response subscribed before the call leaves; a quick portal
    // could otherwise answer before anyone listens.
    m_awaited[path] = step;
    m_bus.connect(m_service, path, requestInterface, QStringLiteral("Response"), this,
                  SLOT(requestAnswered(QDBusMessage)));
    QPointer<PortalHotKeyBackend> self = this;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, path](QDBusPendingCallWatcher* finished) {
        // The watcher reports only the direct reply to the call. Success there is ignored, as the
        // outcome arrives later with the Response.
        finished->deleteLater();
        if (!self || !finished->isError())
            return;
        // The portal refused the call itself: no Response will come.
        if (self->m_awaited.erase(path) > 0)
            self->failAll(Status::failed);
    });
}

void PortalHotKeyBackend::requestAnswered(const QDBusMessage& message)
{
    const QString path = message.path();
    // A request answers once, so its subscription ends here, before the lookup, and is dropped
    // even for answers of a binding given up.
    m_bus.disconnect(m_service, path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(requestAnswered(QDBusMessage)));
    const auto found = m_awaited.find(path);
    if (found == m_awaited.end())
        return;
    const Step step = found->second;
    m_awaited.erase(found);
    const QVariantList arguments = message.arguments();
    // A Response carries a code and a results map; without both the step cannot be judged.
    if (arguments.size() < 2)
        return failAll(Status::failed);
    const std::uint32_t response = arguments[0].toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments[1]);
    switch (step) {
    case Step::createSession:
        if (response != responseSuccess)
            return failAll(Status::failed);
        return sessionCreated(results);
    case Step::listBeforeBind:
        return listedBeforeBind(response, results);
    case Step::bind:
        return bound(response, results);
    case Step::list:
        // This last listing only refines what bound() already took, so an unsuccessful answer
        // leaves the bindings as they are.
        if (response == responseSuccess)
            takeShortcuts(results.value(QStringLiteral("shortcuts")), false);
        return;
    }
}

void PortalHotKeyBackend::sessionCreated(const QVariantMap& results)
{
    // An object path that the interface hands out as a string.
    m_session = results.value(QStringLiteral("session_handle")).toString();
    if (m_session.isEmpty())
        return failAll(Status::failed);
    m_bus.connect(m_service, m_session, sessionInterface, QStringLiteral("Closed"), this,
                  SLOT(sessionClosed(QDBusMessage)));
    // A desktop that bound every shortcut as the session was made is not
    // asked again: binding may open its shortcut settings each time.
    list(Step::listBeforeBind);
}

void PortalHotKeyBackend::list(Step step)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, portalPath, shortcutsInterface, QStringLiteral("ListShortcuts"));
    // The empty map is where send() puts the handle token.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap{};
    send(call, step);
}

void PortalHotKeyBackend::listedBeforeBind(std::uint32_t response, const QVariantMap& results)
{
    // Judged by this session's list alone: what an earlier session bound
    // says nothing of this one.
    const std::optional<QList<PortalShortcut>> listed =
        response == responseSuccess ? shortcutList(results.value(QStringLiteral("shortcuts"))) : std::nullopt;
    if (listed) {
        // One gap is enough to bind the whole set: with keys A and B held, a list giving A a
        // trigger and B an empty one still leads to BindShortcuts.
        bool allBound = true;
        for (const auto& [identifier, held] : m_held) {
            allBound =
                allBound && std::any_of(listed->begin(), listed->end(), [&](const PortalShortcut& shortcut) {
                    return shortcut.id == held.request.name
                           && !shortcut.properties.value(QStringLiteral("trigger_description")).toString().isEmpty();
                });
        }
        if (allBound)
            return takeShortcuts(results.value(QStringLiteral("shortcuts")), true);
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, portalPath, shortcutsInterface, QStringLiteral("BindShortcuts"));
    // The options map has to stay last for send(), after the session, the shortcuts and the string
    // between them.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(heldShortcuts()) << QString()
         << QVariantMap{};
    send(call, Step::bind);
}

void PortalHotKeyBackend::bound(std::uint32_t response, const QVariantMap& results)
{
    if (response != responseSuccess)
        return failAll(response == responseCancelled ? Status::refused : Status::failed);
    takeShortcuts(results.value(QStringLiteral("shortcuts")), true);
    // What the desktop holds now, for a portal whose answer leaves the
    // triggers out.
    list(Step::list);
}

void PortalHotKeyBackend::takeShortcuts(const QVariant& list, bool complete)
{
    const std::optional<QList<PortalShortcut>> shortcuts = shortcutList(list);
    if (!shortcuts) {
        // Only an answer meant to cover the whole set may refuse keys; a partial update without a
        // readable list changes nothing.
        if (complete)
            failAll(Status::refused);
        return;
    }
    for (const auto& [identifier, held] : m_held) {
        const PortalShortcut* named = nullptr;
        // Runs through the entire list without stopping, so of two entries with the same id the
        // last one counts.
        for (const PortalShortcut& shortcut : *shortcuts) {
            if (shortcut.id == held.request.name)
                named = &shortcut;
        }
        if (!named) {
            if (complete)
                settle(identifier, {Status::refused, std::nullopt});
            continue;
        }
        const QString trigger = named->properties.value(QStringLiteral("trigger_description")).toString();
        // Bound to no key at all (the chord is taken and the user chose
        // none): nothing will ever press it.
        if (trigger.isEmpty())
            settle(identifier, {Status::refused, std::nullopt});
        else
            settle(identifier, {Status::ok, trigger});
    }
}

void PortalHotKeyBackend::settle(std::uint32_t identifier, const Binding& binding)
{
    // Skips a key given back meanwhile, and a verdict equal to the stored one. After a rebinding
    // that ends in the same trigger, the handler thus hears nothing.
    const auto found = m_held.find(identifier);
    if (found == m_held.end() || found->second.binding == binding)
        return;
    // Stored before the handler runs, so that calls it makes back into this object see the new
    // state. The handler is called through a copy, which survives being replaced during the call.
    found->second.binding = binding;
    if (const BindingHandler handler = m_bindingHandler)
        handler(identifier, binding);
}

void PortalHotKeyBackend::failAll(Status status)
{
    // The identifiers are copied out first because the handler may register or unregister keys,
    // which would disturb a walk over the map itself. settle() then looks each one up afresh.
    std::vector<std::uint32_t> identifiers;
    for (const auto& [identifier, held] : m_held)
        identifiers.push_back(identifier);
    for (std::uint32_t identifier : identifiers)
        settle(identifier, {status, std::nullopt});
}

void PortalHotKeyBackend::activated(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // With no session, as between closeSession() and sessionCreated(), a press is dropped.
    if (arguments.size() < 2 || m_session.isEmpty())
        return;
    if (arguments[0].value<QDBusObjectPath>().path() != m_session)
        return;
    const QString id = arguments[1].toString();
    // The options are the fourth argument, after session, id and timestamp; a shorter signal still
    // counts as a press, with an empty token.
    const QVariantMap options = arguments.size() > 3 ? qdbus_cast<QVariantMap>(arguments[3]) : QVariantMap();
    const QString token = options.value(QStringLiteral("activation_token")).toString();
    for (const auto& [identifier, held] : m_held) {
        // A key that is pending, refused or failed ignores presses, even if the desktop sends one.
        if (held.request.name != id || held.binding.status != Status::ok)
            continue;
        // The handler may unregister: call a copy.
        if (const PressHandler handler = m_pressHandler)
            handler({identifier, token});
        // Leaves the loop at once, since the handler may have erased the entry it stands on.
        return;
    }
}

void PortalHotKeyBackend::shortcutsChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || m_session.isEmpty() || arguments[0].value<QDBusObjectPath>().path() != m_session)
        return;
    // Not complete: held keys missing from the signal keep their binding.
    takeShortcuts(arguments[1], false);
}

void PortalHotKeyBackend::sessionClosed(const QDBusMessage& message)
{
    // A Closed signal from a session already replaced must not fail the current keys.
    if (message.path() != m_session)
        return;
    m_bus.disconnect(m_service, m_session, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(sessionClosed(QDBusMessage)));
    m_session.clear();
    m_awaited.clear();
    // The requests stay held, but nothing binds them again until the next registration or
    // successful unregistration queues bindAll().
    failAll(Status::failed);
}

} // namespace pelk
