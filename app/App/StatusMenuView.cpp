/*
 * Turns the rows into a live QMenu and later fills in the texts that depend on current settings.
 * make() creates the actions and notes in Items the ones that complete() will retitle, while Owner
 * holds the menu in use. Items holds QPointers, which become null when their menu's actions are
 * deleted, so complete() tests each before use.
 */
#include "app/App/StatusMenuView.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

#include <utility>

namespace pelk::StatusMenuView {

namespace {

// Clearing here, before ~QMenu runs, lets the menu still handle the removal of each row.
class ClearedMenu final : public QMenu {
public:
    ~ClearedMenu() override { clear(); }
};

} // namespace

QMenu* make(const std::vector<StatusMenuRow>& rows, const std::function<void(StatusAction)>& perform, Items& items)
{
    auto* menu = new ClearedMenu;
    for (const auto& row : rows) {
        if (row.kind == StatusMenuRow::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(row.text);
        if (row.kind == StatusMenuRow::Kind::subtitle) {
            // Hidden until complete() decides by the top edge. The `continue` below also leaves it
            // without a connection to `perform`.
            action->setEnabled(false);
            action->setVisible(false);
            items.subtitle = action;
            continue;
        }
        if (!row.icon.isEmpty())
            action->setIcon(QIcon::fromTheme(row.icon));
        if (row.action == StatusAction::openHUD)
            items.open = action;
        if (row.action == StatusAction::openScratchpad)
            items.scratchpad = action;
        // Each connection has its own copy of `perform` and the action, so neither `rows` nor the
        // caller's function need outlive make(). With `menu` as context, it ends with the menu.
        QObject::connect(action, &QAction::triggered, menu, [perform, which = row.action] { perform(which); });
    }
    return menu;
}

void Owner::replace(QMenu* menu)
{
    // The new menu is in place before the old one is let go; release() keeps the unique_ptr from
    // deleting it at once.
    if (std::unique_ptr<QMenu> old = std::exchange(m_menu, std::unique_ptr<QMenu>(menu)))
        old.release()->deleteLater();
}

void complete(const Strings& strings, const Items& items, const ShortcutText& hudShortcut,
              const ShortcutText& scratchpadShortcut, bool topEdge)
{
    if (items.open)
        items.open->setText(StatusMenu::titled(strings, strings.say("menuOpenPelk"), hudShortcut));
    if (items.subtitle) {
        items.subtitle->setText(strings.say("menuOpenPelkTopEdge"));
        items.subtitle->setVisible(topEdge);
    }
    if (items.scratchpad)
        items.scratchpad->setText(
            StatusMenu::titled(strings, strings.say("settingsOpenScratchpad"), scratchpadShortcut));
}

void complete(const Strings& strings, const Items& items, const Preferences& preferences)
{
    complete(strings, items, preferences.shortcutText(ShortcutPolicy::Target::panel),
             preferences.shortcutText(ShortcutPolicy::Target::scratchpad), preferences.topEdgeOffered());
}

} // namespace pelk::StatusMenuView
