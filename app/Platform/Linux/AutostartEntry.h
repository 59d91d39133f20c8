#pragma once

#include <QString>

#include <optional>

namespace pelk::AutostartEntry {

// The file name of pelk's entry in an autostart folder.
inline constexpr const char* fileName = "co.brenvale.pelk.desktop";

// What an autostart entry says about starting at log-in.
struct Reading {
    // Hidden=true: the entry counts as deleted, also for entries of the same
    // name in less important folders.
    bool hidden = false;
    // X-GNOME-Autostart-enabled=false: GNOME keeps the entry but does not
    // start it.
    bool switchedOff = false;

    bool starts() const { return !hidden && !switchedOff; }
};

// Reads the [Desktop Entry] group of a desktop entry's text; none when the
// text has no such group.
std::optional<Reading> read(const QString& text);

// pelk's own entry: it starts `executable` with the autostart argument; with
// `hidden` it is the user's copy that switches off a system-wide entry.
QString text(const QString& executable, bool hidden);

// `argument` as one argument of an Exec line, quoted and escaped as the
// XDG desktop entry format asks (before the value's own escaping).
QString execArgument(const QString& argument);

// `value` escaped as a desktop entry string value.
QString escapedValue(const QString& value);

} // namespace pelk::AutostartEntry
