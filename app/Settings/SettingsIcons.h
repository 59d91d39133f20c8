#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace pelk {

// The settings window's own line symbols, drawn from SVG in one colour:
// "gearshape", "paintbrush", "folder", "lock" and "arrow.counterclockwise".
namespace SettingsIcons {

// A null icon for an unknown name.
QIcon icon(const QString& name, const QColor& colour);
bool has(const QString& name);

} // namespace SettingsIcons

} // namespace pelk
