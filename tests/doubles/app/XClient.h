#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstdint>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace pelk::test {

// Another client of the test's X server, on a connection of its own: it
// grabs keys as another program would, and reads the server's keymap.
// Chords here are X keycodes and X modifier masks.
class XClient {
public:
    // $DISPLAY when `display` is empty.
    explicit XClient(const QByteArray& display = {});
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const;

    // Grabs the chord on the root window in this one lock state; true when
    // the server granted it.
    bool grab(std::uint8_t keycode, std::uint16_t modifiers);
    // Returns once the server has released it.
    void ungrab(std::uint8_t keycode, std::uint16_t modifiers);
    // Whether the chord can be grabbed with Caps Lock and Num Lock (Mod2)
    // in every state, i.e. nobody holds any of them; what it grabs to find
    // out it gives back.
    bool canGrabInEveryLockState(std::uint8_t keycode, std::uint16_t modifiers);

    // Gives the keyboard focus to `window`, or with none to whatever lies
    // under the pointer (no window of the test's), as a window manager
    // does when the user turns to another window.
    void focus(std::uint32_t window = 0);

    // The window with the keyboard focus: 0 for none, 1 for whatever lies
    // under the pointer.
    std::uint32_t focusedWindow() const;
    // The root window's children, bottom to top.
    std::vector<std::uint32_t> stackingOrder() const;
    // Whether the window is placed by its program alone, past any window
    // manager.
    bool isOverrideRedirect(std::uint32_t window) const;
    // Where the window is on the root; empty when it is not known.
    QRect frame(std::uint32_t window) const;
    // The root window's size.
    QSize screenSize() const;

    // The window's input shape in its own coordinates (its whole area when
    // none was set).
    QRegion inputShape(std::uint32_t window) const;
    // Where the window is drawn at all, likewise.
    QRegion boundingShape(std::uint32_t window) const;

    // A plain window of this client's at `frame` on the root, mapped; 0 when
    // it could not be made. It lives as long as the client.
    std::uint32_t createWindow(QRect frame);
    std::uint32_t atom(const char* name) const;
    // Sets a 32-bit property (`type` "CARDINAL", "WINDOW" or "ATOM") on the
    // window, or on the root for 0, as a window manager or a program would.
    void setProperty(std::uint32_t window, const char* property, const char* type,
                     const std::vector<std::uint32_t>& values);
    // Makes `window` the owner of `selection` ("XdndSelection").
    void ownSelection(const char* selection, std::uint32_t window);
    void disownSelection(const char* selection);
    // Answers, without waiting, a request already come for the TARGETS of a
    // selection this client owns, offering `targets`; true when it answered.
    bool answerTargets(const std::vector<std::uint32_t>& targets);
    // Takes the window manager's part: redirects the root's substructure, so
    // the messages a program sends the manager come here.
    bool actAsWindowManager();
    // The next client message of `type` sent to the root (10 s at most): its
    // window and five 32-bit values.
    struct Message {
        std::uint32_t window = 0;
        std::array<std::uint32_t, 5> data{};
    };
    std::optional<Message> nextRootMessage(const char* type);

    // The pointer as a device moves and presses it (XTest), so the server
    // makes raw events too; each returns once the server has done it.
    void movePointer(QPoint to);
    void pressButton(std::uint8_t button);
    void releaseButton(std::uint8_t button);
    // A key as the keyboard presses and releases it (XTest), by X keycode;
    // each returns once the server has done it.
    void pressKey(std::uint8_t keycode);
    void releaseKey(std::uint8_t keycode);

    // The server's XKB keymap, group 1: the key's name ("AC01") and its
    // symbols on the first two levels (none where the level is empty).
    QString keyName(std::uint8_t keycode) const;
    std::vector<std::uint32_t> keysyms(std::uint8_t keycode) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pelk::test
