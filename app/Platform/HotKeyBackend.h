#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pelk {

// The desktop's registration of system-wide key chords. Chords come in the
// stored (Carbon) numbering: a virtual key code and a Carbon modifier mask.
// Each registration carries an identifier of the caller's choosing, which a
// press reports back; what identifiers mean and when an action runs is the
// caller's business.
class HotKeyBackend {
public:
    enum class Status {
        ok,
        // The chord is held already, by another program or another
        // registration of this one.
        exists,
        // Any other failure: no desktop that grabs keys, a key with no
        // code on this desktop, an error of the desktop.
        failed,
    };
    // Called on the main thread, once per press of a registered chord
    // (a held key is one press).
    using PressHandler = std::function<void(std::uint32_t identifier)>;

    virtual ~HotKeyBackend() = default;

    // Replaces the handler presses go to; an empty one drops them.
    virtual void setPressHandler(PressHandler handler) = 0;
    // `exclusive` asks that no other program may hold the chord beside
    // this one; where the desktop has no shared registration, a chord held
    // elsewhere is `exists` either way.
    virtual Status registerHotKey(std::uint32_t identifier, std::uint32_t keyCode, std::uint32_t modifiers,
                                  bool exclusive) = 0;
    // Gives the chord registered under `identifier` back; nothing when
    // none is.
    virtual void unregisterHotKey(std::uint32_t identifier) = 0;

    // The desktop's own: key grabs on the X server when the application
    // runs on X11; elsewhere (Wayland, no display) every registration
    // fails.
    static std::unique_ptr<HotKeyBackend> system();
};

} // namespace pelk
