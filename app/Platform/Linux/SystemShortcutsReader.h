#pragma once

#include "app/Platform/Shortcut.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_set>

namespace pelk {

// The desktop's own global shortcuts, read back into the stored numbering:
// GNOME's keybindings (GSettings accelerators such as "<Alt>space") and
// KDE's global shortcuts (kglobalshortcutsrc, "Alt+Space"). Key names are
// keysyms, found on a "us" keymap and mapped through the key table; a key
// the table has no code for, a modifier other than the four of a chord, or
// a disabled entry gives no shortcut. Ctrl is the stored `command`, Alt
// `option`, Super `control`.
namespace SystemShortcutsReader {

// The schemas whose keybindings GNOME's window manager, shell and settings
// daemon act on.
const QStringList& gnomeSchemas();

// One GSettings accelerator.
std::optional<Shortcut> gnomeAccelerator(const QString& accelerator);
// The keybindings in the output of `gsettings list-recursively`: lines of
// schema, key and value, the value a list of accelerators, a single one, or
// anything else (which holds none).
std::unordered_set<Shortcut> gnomeKeybindings(const QString& listing);

// One shortcut as KDE writes it (Qt's portable key sequence text).
std::optional<Shortcut> kdeShortcut(const QString& text);
// The active shortcuts of a kglobalshortcutsrc: the first field of each
// entry, its shortcuts separated by tabs.
std::unordered_set<Shortcut> kdeGlobalShortcuts(const QString& text);

struct Desktop {
    // As XDG_CURRENT_DESKTOP lists them.
    QStringList names;
    // Where kglobalshortcutsrc lies ($XDG_CONFIG_HOME).
    QString configFolder;
    QString gsettingsProgram = QStringLiteral("gsettings");
};
// KDE's file under Plasma, GNOME's keybindings (through the gsettings
// program) under GNOME and the desktops built on it, nothing elsewhere.
std::unordered_set<Shortcut> read(const Desktop& desktop);

} // namespace SystemShortcutsReader

} // namespace pelk
