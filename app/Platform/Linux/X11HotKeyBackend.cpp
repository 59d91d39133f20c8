#include "app/Platform/Linux/X11HotKeyBackend.h"

#include "app/Platform/KeyCodes.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
// xcb's XKB header names a member `explicit`, which C++ reserves.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pelk {

namespace {

constexpr std::uint8_t badAccess = 10;
constexpr xcb_keysym_t numLockKeysym = 0xff7f;
// The modifiers a chord is made of; the rest of an event's state (locks,
// buttons, AltGr) says nothing about which chord was pressed.
constexpr std::uint16_t chordMask = KeyCodes::x11Modifiers(KeyCodes::chordModifiers);

template <typename Reply> struct FreeReply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

// The modifier Num Lock sets on this server's keymap (Mod2 on most, but the
// keymap decides); 0 when no modifier carries it.
std::uint16_t numLockMask(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const ReplyPtr<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    const int keyCount = setup->max_keycode - setup->min_keycode + 1;
    const ReplyPtr<xcb_get_keyboard_mapping_reply_t> keyboard(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(keyCount)), nullptr));
    if (!modifiers || !keyboard)
        return 0;
    const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int keysPerModifier = modifiers->keycodes_per_modifier;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    const int symsPerKey = keyboard->keysyms_per_keycode;
    const int symCount = xcb_get_keyboard_mapping_keysyms_length(keyboard.get());
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < keysPerModifier; ++i) {
            const xcb_keycode_t key = modifierKeys[modifier * keysPerModifier + i];
            if (key < setup->min_keycode || key > setup->max_keycode)
                continue;
            const int first = (key - setup->min_keycode) * symsPerKey;
            for (int s = first; s < first + symsPerKey && s < symCount; ++s) {
                if (keysyms[s] == numLockKeysym)
                    return std::uint16_t(1u << modifier);
            }
        }
    }
    return 0;
}

} // namespace

struct X11HotKeyBackend::Private : public QAbstractNativeEventFilter {
    struct Grab {
        xcb_keycode_t key = 0;
        std::uint16_t modifiers = 0;
        // The lock states grabbed beside the chord; ungrabbing takes the
        // same, whatever the keymap says by then.
        std::vector<std::uint16_t> locks;
    };

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    PressHandler handler;
    std::map<std::uint32_t, Grab> grabs;
    // Keys whose press fired and whose release has not come yet.
    std::set<xcb_keycode_t> held;

    ~Private() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        for (const auto& entry : grabs)
            ungrab(entry.second);
        if (connection && !grabs.empty())
            xcb_flush(connection);
    }

    // A held key makes the server repeat its press; with detectable
    // auto-repeat those come without releases between them, so the presses
    // of a key already down can be told apart and dropped.
    void askForDetectableAutoRepeat() const
    {
        const ReplyPtr<xcb_xkb_use_extension_reply_t> xkb(xcb_xkb_use_extension_reply(
            connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        if (!xkb || !xkb->supported)
            return;
        const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        const ReplyPtr<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
            connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    }

    void ungrab(const Grab& grab) const
    {
        for (std::uint16_t lock : grab.locks)
            xcb_ungrab_key(connection, grab.key, root, std::uint16_t(grab.modifiers | lock));
    }

    // Waits until the server has done what was asked before: the server
    // keeps each client's order, not the order between clients, and a chord
    // given back must be free for another program as soon as we say so.
    void sync() const
    {
        const ReplyPtr<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    Status grab(std::uint32_t identifier, xcb_keycode_t key, std::uint16_t modifiers)
    {
        const bool ours = std::any_of(grabs.begin(), grabs.end(), [&](const auto& entry) {
            return entry.second.key == key && entry.second.modifiers == modifiers;
        });
        // A client's second grab of a chord replaces its first without an
        // error; another registration of ours must not take it silently.
        if (ours)
            return Status::exists;
        const std::uint16_t numLock = numLockMask(connection);
        std::vector<std::uint16_t> locks{0, XCB_MOD_MASK_LOCK};
        if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK && (numLock & modifiers) == 0) {
            locks.push_back(numLock);
            locks.push_back(std::uint16_t(numLock | XCB_MOD_MASK_LOCK));
        }
        std::vector<xcb_void_cookie_t> cookies;
        for (std::uint16_t lock : locks) {
            cookies.push_back(xcb_grab_key_checked(connection, 0, root, std::uint16_t(modifiers | lock), key,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        Grab taken{key, modifiers, {}};
        std::optional<std::uint8_t> error;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            xcb_generic_error_t* failure = xcb_request_check(connection, cookies[i]);
            if (!failure) {
                taken.locks.push_back(locks[i]);
                continue;
            }
            // BadAccess wins: the chord is someone else's, whatever else
            // went wrong.
            if (!error || failure->error_code == badAccess)
                error = failure->error_code;
            std::free(failure);
        }
        if (error) {
            ungrab(taken);
            sync();
            return *error == badAccess ? Status::exists : Status::failed;
        }
        grabs[identifier] = std::move(taken);
        held.erase(key);
        return Status::ok;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->event != root)
            return false;
        if (type == XCB_KEY_RELEASE)
            return held.erase(key->detail) > 0;
        const std::uint16_t modifiers = key->state & chordMask;
        const auto found = std::find_if(grabs.begin(), grabs.end(), [&](const auto& entry) {
            return entry.second.key == key->detail && entry.second.modifiers == modifiers;
        });
        if (found == grabs.end())
            return false;
        if (!held.insert(key->detail).second)
            return true; // a repeat of a key still down
        // The handler may replace itself or unregister: call a copy.
        if (const PressHandler call = handler)
            call({found->first, {}});
        return true;
    }
};

X11HotKeyBackend::X11HotKeyBackend(std::unique_ptr<Private> p) : d(std::move(p)) { }

X11HotKeyBackend::~X11HotKeyBackend() = default;

HotKeyBackend::Kind X11HotKeyBackend::kind() const { return d->connection ? Kind::grab : Kind::none; }

std::unique_ptr<X11HotKeyBackend> X11HotKeyBackend::onQtConnection(xcb_connection_t* connection)
{
    auto p = std::make_unique<Private>();
    if (connection && !xcb_connection_has_error(connection)) {
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        if (screens.rem > 0) {
            p->connection = connection;
            p->root = screens.data->root;
            p->askForDetectableAutoRepeat();
            if (QCoreApplication* app = QCoreApplication::instance())
                app->installNativeEventFilter(p.get());
        }
    }
    return std::unique_ptr<X11HotKeyBackend>(new X11HotKeyBackend(std::move(p)));
}

void X11HotKeyBackend::setPressHandler(PressHandler handler) { d->handler = std::move(handler); }

HotKeyBackend::Binding X11HotKeyBackend::registerHotKey(const Request& request)
{
    unregisterHotKey(request.identifier);
    const std::optional<std::uint32_t> key = KeyCodes::xKeycode(request.chord.keyCode);
    if (!d->connection || !key || *key > 255)
        return {Status::failed, std::nullopt};
    return {d->grab(request.identifier, xcb_keycode_t(*key), KeyCodes::x11Modifiers(request.chord.modifiers)),
            std::nullopt};
}

void X11HotKeyBackend::unregisterHotKey(std::uint32_t identifier)
{
    const auto found = d->grabs.find(identifier);
    if (found == d->grabs.end())
        return;
    d->ungrab(found->second);
    d->held.erase(found->second.key);
    d->grabs.erase(found);
    d->sync();
}

} // namespace pelk
