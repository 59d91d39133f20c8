#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace pelk {

// The settings window's own line symbols, drawn from SVG in one colour:
// "gearshape", "paintbrush", "folder", "lock" and "arrow.counterclockwise".
namespace SettingsIcons {

// A null icon for an unknown name. `selected` draws the selected mode
// (a sidebar row's on its highlight); none uses `colour` there too.
QIcon icon(const QString& name, const QColor& colour, const std::optional<QColor>& selected = std::nullopt);
bool has(const QString& name);

} // namespace SettingsIcons

} // namespace pelk
