#pragma once

#include "app/Platform/Shortcut.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pelk {

// The desktop's registration of system-wide key chords. Chords come in the
// stored numbering. Each registration carries an identifier of the
// caller's choosing, which a press reports back; what identifiers mean and
// when an action runs is the caller's business.
//
// Two kinds of desktop stand behind it. One grabs keys itself and answers
// at once (the X server). The other asks the desktop to bind the chord (the
// XDG desktop portal): the desktop may ask the user first, bind another
// trigger the user chose in its own settings, refuse, or change the trigger
// later; such answers come through the binding handler.
class HotKeyBackend {
public:
    enum class Status {
        ok,
        // The chord is held already, by another program or another
        // registration of this one.
        exists,
        // The desktop (or the user, in its dialog) declined to bind it.
        refused,
        // Any other failure: no desktop that binds keys, a key with no
        // code on this desktop, an error of the desktop.
        failed,
        // Asked; the answer comes later through the binding handler.
        pending,
    };
    enum class Kind {
        // Grabbed on the display server: the chord is what the user set.
        grab,
        // Bound by the desktop, which may confirm with the user and keeps
        // the last word on the trigger.
        desktop,
        // Nothing here binds a global key (a Wayland desktop without the
        // shortcuts portal): every registration fails.
        none,
    };
    struct Request {
        std::uint32_t identifier = 0;
        // A stable name for the shortcut, the same across runs, under which
        // a desktop that remembers bindings keeps the user's choice.
        QString name;
        // What the shortcut does, as the desktop's settings list it.
        QString description;
        Shortcut chord;
        // No other program may hold the chord beside this one; where the
        // desktop has no shared registration, a chord held elsewhere is
        // `exists` either way.
        bool exclusive = true;
    };
    struct Binding {
        Status status = Status::failed;
        // The trigger the desktop bound, in its own words ("Ctrl+Alt+P"),
        // when it names one; none from a backend that binds exactly the
        // chord asked for.
        std::optional<QString> trigger;
        friend bool operator==(const Binding&, const Binding&) = default;
    };
    struct Press {
        std::uint32_t identifier = 0;
        // The token the desktop gave to let the pressed-for window take the
        // focus (XDG activation, or the X startup id); empty when none.
        QString activationToken;
    };
    // Called on the main thread, once per press of a registered chord
    // (a held key is one press).
    using PressHandler = std::function<void(const Press& press)>;
    // Called on the main thread when the desktop answers a pending
    // registration or changes one it answered before: a binding that is
    // no longer `ok` gives nothing more.
    using BindingHandler = std::function<void(std::uint32_t identifier, const Binding& binding)>;

    virtual ~HotKeyBackend() = default;

    virtual Kind kind() const = 0;
    // Replaces the handler presses go to; an empty one drops them.
    virtual void setPressHandler(PressHandler handler) = 0;
    // Replaces the handler later answers go to; an empty one drops them.
    virtual void setBindingHandler(BindingHandler handler) = 0;
    virtual Binding registerHotKey(const Request& request) = 0;
    // Gives the chord registered under `identifier` back; nothing when
    // none is.
    virtual void unregisterHotKey(std::uint32_t identifier) = 0;

    // The desktop's own, chosen once from the session: the portal's
    // GlobalShortcuts when the session bus offers it (version 1 or later),
    // else key grabs on the X server when the application runs on X11;
    // elsewhere (Wayland without the portal, no display) every
    // registration fails. The choice is logged.
    static std::unique_ptr<HotKeyBackend> system();
};

} // namespace pelk
