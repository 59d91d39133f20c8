#pragma once

#include <QIcon>
#include <QImage>
#include <QSizeF>

class QPainter;

namespace pelk {

// The application's icon, what the desktop's menu, task bar and window
// titles show: the mark in white on a rounded plate of the accent colour.
// Installation puts it in the hicolor theme under `themeName` (a scalable
// picture and PNGs drawn from it); the one painted here stands in where no
// theme has it, as when pelk runs from its build folder.
namespace AppIcon {

inline constexpr const char* themeName = "pelk";

// The icon drawn into a square canvas of `edge` at the painter's origin.
void paint(QPainter& painter, double edge);
// The icon at `pixels` square.
QImage image(int pixels);
// The theme's icon, or the painted one when the theme has none.
QIcon icon();

} // namespace AppIcon

} // namespace pelk
