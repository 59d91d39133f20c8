#pragma once

#include "app/Platform/KeyboardLayouts.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace pelk {

// Keyboard layouts through xkbcommon: a keymap compiled from names, or the
// X server's keymap read over an xcb connection.
class XkbKeyboardLayouts final : public KeyboardLayouts {
public:
    ~XkbKeyboardLayouts() override;
    XkbKeyboardLayouts(const XkbKeyboardLayouts&) = delete;
    XkbKeyboardLayouts& operator=(const XkbKeyboardLayouts&) = delete;

    std::optional<QString> character(Layout layout, std::uint32_t keyCode, std::uint32_t modifiers) const override;

    // No current layout; a "us" keymap compiled from names is the
    // ASCII-capable one (when even that fails to compile, nothing types).
    static std::unique_ptr<XkbKeyboardLayouts> fallback();
    // A keymap compiled from `names` with `activeGroup` current; null when
    // the names compile to no keymap.
    static std::unique_ptr<XkbKeyboardLayouts> fromNames(const KeymapNames& names, std::uint32_t activeGroup);
    // The keymap of the X server behind Qt's own connection, which must
    // outlive the object; it follows the server's keyboard notifications as
    // Qt's event loop delivers them. Null when the server has no XKB.
    static std::unique_ptr<XkbKeyboardLayouts> fromQtConnection(xcb_connection_t* connection);
    // The keymap of the X server on `display` over a connection of its own,
    // which sees no notifications: `refresh` picks changes up. Null when no
    // server answers or it has no XKB.
    static std::unique_ptr<XkbKeyboardLayouts> connect(const QByteArray& display);

    // Reads the server's keymap and active group again before the next
    // question.
    void refresh();

private:
    struct Private;
    explicit XkbKeyboardLayouts(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace pelk
