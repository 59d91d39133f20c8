/*
 * Answers which character a key types under given modifiers, in the current layout or in one that
 * can type ASCII. A question first re-reads whatever is flagged stale from the X server, then
 * picks a keymap and a group, and asks xkbcommon for the keysym there. The factories fill a shared
 * Private and settle its Latin group, or the keymap that stands in for one, before handing the
 * object out. The native event filter only raises the stale flags; the reading waits for the next
 * question.
 */
#include "app/Platform/Linux/XkbKeyboardLayouts.h"

#include "app/Platform/KeyCodes.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-names.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

namespace pelk {

namespace {

// xkbcommon objects are reference counted: a state holds its keymap and a keymap its context, so
// these pointers may be released in any order.
struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateFree {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
// xcb wants even a connection that failed to open disconnected, so this runs for those too.
struct ConnectionClose {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using ContextPtr = std::unique_ptr<xkb_context, ContextFree>;
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapFree>;
using StatePtr = std::unique_ptr<xkb_state, StateFree>;
using ConnectionPtr = std::unique_ptr<xcb_connection_t, ConnectionClose>;

// A dead key types nothing by itself; its key cap shows the accent, as the
// key caps of the layouts that have them do.
std::optional<char16_t> deadKeyMark(xkb_keysym_t keysym)
{
    // A keysym not listed answers none, and the caller goes on to its ordinary text.
    switch (keysym) {
    case XKB_KEY_dead_grave:
        return u'`';
    case XKB_KEY_dead_acute:
        return u'\u00B4';
    case XKB_KEY_dead_circumflex:
        return u'^';
    case XKB_KEY_dead_tilde:
        return u'~';
    case XKB_KEY_dead_macron:
        return u'\u00AF';
    case XKB_KEY_dead_breve:
        return u'\u02D8';
    case XKB_KEY_dead_abovedot:
        return u'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return u'\u00A8';
    case XKB_KEY_dead_abovering:
        return u'\u02DA';
    case XKB_KEY_dead_doubleacute:
        return u'\u02DD';
    case XKB_KEY_dead_caron:
        return u'\u02C7';
    case XKB_KEY_dead_cedilla:
        return u'\u00B8';
    case XKB_KEY_dead_ogonek:
        return u'\u02DB';
    default:
        return std::nullopt;
    }
}

// The stored key codes of the 26 letter keys of an ANSI board.
constexpr std::array<std::uint32_t, 26> letterKeys{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13,
                                                   14, 15, 16, 17, 31, 32, 34, 35, 37, 38, 40, 45, 46};
// AZERTY and Dvorak put punctuation on a few letter keys; a layout whose
// letter keys type Latin letters still types ASCII on all of them.
constexpr int latinLettersNeeded = 20;

// One keymap and the state its questions are asked through.
class Keymap {
public:
    // The keymap must not be null. When no state can be made for it, usable() is false and the
    // callers drop the object.
    explicit Keymap(KeymapPtr keymap) : m_keymap(std::move(keymap)), m_state(xkb_state_new(m_keymap.get()))
    {
        // The stored modifiers cross over: control is looked up as the logo modifier and command
        // as Ctrl, so a stored command asks for what Ctrl selects.
        const std::array<std::pair<std::uint32_t, const char*>, 5> names{{
            {KeyCodes::shift, XKB_MOD_NAME_SHIFT},
            {KeyCodes::alphaLock, XKB_MOD_NAME_CAPS},
            {KeyCodes::option, XKB_MOD_NAME_ALT},
            {KeyCodes::control, XKB_MOD_NAME_LOGO},
            {KeyCodes::command, XKB_MOD_NAME_CTRL},
        }};
        // Modifier indices belong to one keymap, so they are looked up here for this one. A name
        // the keymap lacks gives XKB_MOD_INVALID, which character() skips.
        for (std::size_t i = 0; i < names.size(); ++i)
            m_modifiers[i] = {names[i].first, xkb_keymap_mod_get_index(m_keymap.get(), names[i].second)};
    }

    bool usable() const { return m_state != nullptr; }

    // Each call sets the modifiers and group of the state anew, so an answer does not depend on
    // the question before it. The method is const although the state behind the pointer changes.
    std::optional<QString> character(xkb_layout_index_t group, std::uint32_t keyCode, std::uint32_t modifiers) const
    {
        const std::optional<std::uint32_t> xKey = KeyCodes::xKeycode(keyCode);
        if (!xKey || !m_state)
            return std::nullopt;
        xkb_mod_mask_t mask = 0;
        for (const auto& [stored, index] : m_modifiers) {
            // With Shift at index 0 and Ctrl at index 2, stored shift and command give 1 | 4 = 5.
            // An invalid index must not reach the shift, being far wider than the mask.
            if ((modifiers & stored) != 0 && index != XKB_MOD_INVALID)
                mask |= xkb_mod_mask_t(1) << index;
        }
        // The modifiers go in as held down and the group as the locked one. A group past the last
        // is wrapped into range by xkbcommon: of two groups, 2 means group 0.
        xkb_state_update_mask(m_state.get(), mask, 0, 0, 0, 0, group);
        // One keysym, not xkb_state_key_get_utf8: that applies Control's
        // transformation, and Ctrl must not turn "c" into ^C.
        const xkb_keysym_t keysym = xkb_state_key_get_one_sym(m_state.get(), *xKey);
        // Also the answer for a key that yields several keysyms at once.
        if (keysym == XKB_KEY_NoSymbol)
            return std::nullopt;
        // Must come before the conversion to UTF-8, which has no text for a dead key and would end
        // in none.
        if (const std::optional<char16_t> mark = deadKeyMark(keysym))
            return QString(QChar(*mark));
        std::array<char, 8> utf8{};
        const int written = xkb_keysym_to_utf8(keysym, utf8.data(), utf8.size());
        // The count includes the terminating zero: "é" gives 3, of which 2 bytes are text. 0 means
        // the keysym has no text, 1 an empty one, and a negative count a buffer too small.
        if (written <= 1)
            return std::nullopt;
        return QString::fromUtf8(utf8.data(), written - 1);
    }

    xkb_keymap* raw() const { return m_keymap.get(); }

    xkb_layout_index_t groupCount() const { return xkb_keymap_num_layouts(m_keymap.get()); }

    // The first group whose letter keys type Latin letters.
    std::optional<xkb_layout_index_t> firstLatinGroup() const
    {
        // For a Cyrillic group followed by a US one, group 0 fails at its first Cyrillic letter
        // and group 1 is returned. Dvorak has punctuation on four of these keys, which leaves 22
        // letters and passes.
        for (xkb_layout_index_t group = 0; group < groupCount(); ++group) {
            int letters = 0;
            bool ascii = true;
            for (std::uint32_t key : letterKeys) {
                const std::optional<QString> typed = character(group, key, 0);
                // One key that types nothing, or something outside ASCII, rules out the whole
                // group, however many letters the others type.
                if (!typed || typed->size() != 1 || typed->at(0).unicode() >= 0x80) {
                    ascii = false;
                    break;
                }
                const char16_t c = typed->at(0).unicode();
                if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
                    ++letters;
            }
            if (ascii && letters >= latinLettersNeeded)
                return group;
        }
        return std::nullopt;
    }

private:
    // Declared before the state, which the constructor creates from it.
    KeymapPtr m_keymap;
    StatePtr m_state;
    std::array<std::pair<std::uint32_t, xkb_mod_index_t>, 5> m_modifiers{};
};

std::optional<Keymap> compile(xkb_context* context, const KeymapNames& names)
{
    if (!context)
        return std::nullopt;
    // The names struct holds bare pointers, so these byte arrays must live until the keymap is
    // compiled.
    const QByteArray rules = names.rules.toUtf8();
    const QByteArray model = names.model.toUtf8();
    const QByteArray layout = names.layout.toUtf8();
    const QByteArray variant = names.variant.toUtf8();
    const QByteArray options = names.options.toUtf8();
    const xkb_rule_names rmlvo{rules.constData(), model.constData(), layout.constData(), variant.constData(),
                               options.constData()};
    KeymapPtr keymap(xkb_keymap_new_from_names(context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    Keymap compiled(std::move(keymap));
    if (!compiled.usable())
        return std::nullopt;
    return compiled;
}

// XKB event types (the second byte of an XKB event).
constexpr std::uint8_t xkbNewKeyboardNotify = 0;
constexpr std::uint8_t xkbMapNotify = 1;
constexpr std::uint8_t xkbStateNotify = 2;

// A context that keeps quiet: a keymap that fails to compile or read is
// handled by answering none, not worth lines on standard error.
ContextPtr quietContext()
{
    ContextPtr context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (context)
        xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    return context;
}

} // namespace

struct XkbKeyboardLayouts::Private {
    ContextPtr context = quietContext();
    // The layouts the user has; none when they are not known (no X).
    std::optional<Keymap> keymap;
    // An index into the groups of the present keymap; it keeps its last value when the server's
    // state cannot be read.
    xkb_layout_index_t activeGroup = 0;
    std::optional<xkb_layout_index_t> latinGroup;
    // Compiled when the keymap has no Latin group, and kept.
    std::optional<Keymap> us;

    // The X server, when the keymap is its.
    xcb_connection_t* connection = nullptr;
    // Set only by connect(), where `connection` points to the same connection. Qt's connection is
    // borrowed and not closed here.
    ConnectionPtr ownConnection;
    std::int32_t device = -1;
    bool keymapStale = false;
    bool groupStale = false;
    // Holds references to the two flags above, and being declared after them is destroyed before
    // them. Its base class's destructor takes it out of the application's filters.
    std::unique_ptr<QAbstractNativeEventFilter> watcher;

    // Must follow every change of `keymap`: a group index found in the old one may mean another
    // layout in the new one, or none.
    void keymapChanged()
    {
        latinGroup = keymap ? keymap->firstLatinGroup() : std::nullopt;
        // A compile that failed leaves this empty and is tried again at the next keymap change.
        if (!latinGroup && !us)
            us = compile(context.get(), KeymapNames{});
    }

    void readServerKeymap()
    {
        keymapStale = false;
        // The active group was an index into the old keymap, so it has to be read again too.
        groupStale = true;
        KeymapPtr read(xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        // The old keymap goes even when the read failed. The current layout then answers none, and
        // ASCII questions fall to the compiled keymap.
        keymap.reset();
        if (read) {
            Keymap server(std::move(read));
            if (server.usable())
                keymap.emplace(std::move(server));
        }
        keymapChanged();
    }

    void readServerGroup()
    {
        groupStale = false;
        if (!keymap)
            return;
        // A temporary state carries the server's group, apart from the state that Keymap
        // overwrites with each question.
        StatePtr server(xkb_x11_state_new_from_device(keymap->raw(), connection, device));
        if (server)
            activeGroup = xkb_state_serialize_layout(server.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    }

    // The keymap comes first because reading it raises groupStale, so the group is then read
    // against the new keymap in the same pass.
    void catchUp()
    {
        if (!connection)
            return;
        if (keymapStale)
            readServerKeymap();
        if (groupStale)
            readServerGroup();
    }
};

namespace {

// Qt's event loop carries the server's XKB notifications on Qt's own
// connection; they mark what must be read again, lazily, since a state
// notification comes with every modifier pressed.
class XkbWatcher final : public QAbstractNativeEventFilter {
public:
    XkbWatcher(std::uint8_t baseEvent, bool& keymapStale, bool& groupStale)
        : m_baseEvent(baseEvent), m_keymapStale(keymapStale), m_groupStale(groupStale)
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client. With a base event of 85, a
        // response type of 213 masks to 85 and still counts.
        if ((event->response_type & 0x7f) != m_baseEvent)
            return false;
        switch (event->pad0) { // the XKB event type
        case xkbNewKeyboardNotify:
        case xkbMapNotify:
            m_keymapStale = true;
            break;
        case xkbStateNotify:
            m_groupStale = true;
            break;
        default:
            break;
        }
        // Never claims the event, so Qt handles it as well.
        return false;
    }

private:
    std::uint8_t m_baseEvent;
    bool& m_keymapStale;
    bool& m_groupStale;
};

// Readies XKB on the connection; the base event number, or none.
std::optional<std::uint8_t> setUpXkb(xcb_connection_t* connection)
{
    std::uint8_t baseEvent = 0;
    // All XKB events share this one base number, which the watcher compares with; the versions and
    // the error base are not asked for.
    const int ready =
        xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &baseEvent, nullptr);
    if (!ready)
        return std::nullopt;
    return baseEvent;
}

} // namespace

XkbKeyboardLayouts::XkbKeyboardLayouts(std::unique_ptr<Private> p) : d(std::move(p)) { }

// Defined here, where Private is a complete type, as its unique_ptr needs.
XkbKeyboardLayouts::~XkbKeyboardLayouts() = default;

std::optional<QString> XkbKeyboardLayouts::character(Layout layout, std::uint32_t keyCode,
                                                     std::uint32_t modifiers) const
{
    // Brings the keymap and group up to date before either is looked at; with nothing stale it
    // costs no round trip to the server.
    d->catchUp();
    if (layout == Layout::current) {
        if (!d->keymap)
            return std::nullopt;
        return d->keymap->character(d->activeGroup, keyCode, modifiers);
    }
    // The Latin group may be the active group itself. A keymap with only a Cyrillic group has
    // none, and the question goes to the compiled keymap.
    if (d->keymap && d->latinGroup)
        return d->keymap->character(*d->latinGroup, keyCode, modifiers);
    if (d->us)
        return d->us->character(0, keyCode, modifiers);
    return std::nullopt;
}

// One flag is enough, since reading the keymap marks the group stale. Layouts compiled from names
// have no connection and stay as they are.
void XkbKeyboardLayouts::refresh()
{
    if (d->connection)
        d->keymapStale = true;
}

std::unique_ptr<XkbKeyboardLayouts> XkbKeyboardLayouts::fallback()
{
    // With no keymap there is no Latin group, so keymapChanged() compiles the ASCII one.
    auto p = std::make_unique<Private>();
    p->keymapChanged();
    return std::unique_ptr<XkbKeyboardLayouts>(new XkbKeyboardLayouts(std::move(p)));
}

std::unique_ptr<XkbKeyboardLayouts> XkbKeyboardLayouts::fromNames(const KeymapNames& names, std::uint32_t activeGroup)
{
    auto p = std::make_unique<Private>();
    p->keymap = compile(p->context.get(), names);
    if (!p->keymap)
        return nullptr;
    p->activeGroup = activeGroup;
    p->keymapChanged();
    return std::unique_ptr<XkbKeyboardLayouts>(new XkbKeyboardLayouts(std::move(p)));
}

std::unique_ptr<XkbKeyboardLayouts> XkbKeyboardLayouts::fromQtConnection(xcb_connection_t* connection)
{
    if (!connection)
        return nullptr;
    // XKB must be set up on the connection before the keyboard's device id and keymap can be asked
    // for.
    const std::optional<std::uint8_t> baseEvent = setUpXkb(connection);
    if (!baseEvent)
        return nullptr;
    auto p = std::make_unique<Private>();
    p->connection = connection;
    p->device = xkb_x11_get_core_keyboard_device_id(connection);
    if (p->device < 0)
        return nullptr;
    // A read that fails is not refused here: the object then answers only ASCII questions, until a
    // later read succeeds.
    p->readServerKeymap();
    // The flags are bound by reference. Moving `p` into the object below leaves Private where it
    // is on the heap, so the references hold.
    p->watcher = std::make_unique<XkbWatcher>(*baseEvent, p->keymapStale, p->groupStale);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(p->watcher.get());
    return std::unique_ptr<XkbKeyboardLayouts>(new XkbKeyboardLayouts(std::move(p)));
}

std::unique_ptr<XkbKeyboardLayouts> XkbKeyboardLayouts::connect(const QByteArray& display)
{
    // A null name makes xcb use the DISPLAY variable.
    ConnectionPtr own(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr));
    // xcb_connect hands back an object even when it fails, so the error check is what tells.
    // Returning here closes the connection through its pointer.
    if (!own || xcb_connection_has_error(own.get()) || !setUpXkb(own.get()))
        return nullptr;
    auto p = std::make_unique<Private>();
    p->connection = own.get();
    p->ownConnection = std::move(own);
    p->device = xkb_x11_get_core_keyboard_device_id(p->connection);
    if (p->device < 0)
        return nullptr;
    p->readServerKeymap();
    return std::unique_ptr<XkbKeyboardLayouts>(new XkbKeyboardLayouts(std::move(p)));
}

std::unique_ptr<KeyboardLayouts> KeyboardLayouts::system()
{
    // Null without an application or with one that has no GUI; the X11 interface is likewise null
    // on other platforms. These cases, and a server without XKB, end in the fallback, which has no
    // current layout.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11) {
        if (auto server = XkbKeyboardLayouts::fromQtConnection(x11->connection()))
            return server;
    }
    return XkbKeyboardLayouts::fallback();
}

std::unique_ptr<KeyboardLayouts> KeyboardLayouts::compiled(const KeymapNames& names, std::uint32_t activeGroup)
{
    return XkbKeyboardLayouts::fromNames(names, activeGroup);
}

} // namespace pelk
