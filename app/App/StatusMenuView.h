#pragma once

#include "app/App/StatusMenu.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace pelk {

class Preferences;

// The tray's menu as Qt draws it (or exports it over dbusmenu): the rows of
// `StatusMenu`, the open row's subtitle a disabled row under it, icons from
// the desktop's theme.
namespace StatusMenuView {

// The rows whose titles are completed when the menu opens.
struct Items {
    QPointer<QAction> open;
    QPointer<QAction> subtitle;
    QPointer<QAction> scratchpad;
};

// A new menu (the caller owns it) whose rows call `perform`. Its rows
// leave it before it goes: Qt's D-Bus tray frees the item it made for a
// row when the row leaves the menu, not when the menu goes.
QMenu* make(const std::vector<StatusMenuRow>& rows, const std::function<void(StatusAction)>& perform, Items& items);

// The tray's menu. A menu put in its place may replace it while one of its
// rows is being clicked (quitting or locking from the tray hides a
// problem's row, so the menu is made anew), and Qt's menu goes on using
// itself after the row's action returns: the one replaced goes only once
// the event loop is back. The last one goes with the owner.
class Owner {
public:
    QMenu* get() const { return m_menu.get(); }
    void replace(QMenu* menu);

private:
    std::unique_ptr<QMenu> m_menu;
};

// The open and scratchpad titles with their hot keys, and the subtitle
// when the top edge opens pelk too.
void complete(const Strings& strings, const Items& items, const ShortcutText& hudShortcut,
              const ShortcutText& scratchpadShortcut, bool topEdge);
// The same from the preferences: the chords as they work now, and the
// subtitle only where the top edge is on and can open the panel here.
void complete(const Strings& strings, const Items& items, const Preferences& preferences);

} // namespace StatusMenuView

} // namespace pelk
