#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace pelk {

// The sizes and colours every settings row shares. Lengths are points
// times the interface scale, which the settings window hands to each row it
// builds.
namespace SettingsStyle {

enum class ControlSize { small, regular, large };

// Small below 0.95, large from 1.1, regular between.
ControlSize controlSize(double scale);
// The point size of a control's text at `size`.
double controlFontSize(ControlSize size, double scale);

// The system font at `points` × `scale`.
QFont font(double points, double scale, QFont::Weight weight = QFont::Normal);

// The muted foreground of the widget's palette.
QColor secondary(const QWidget& widget);
// The warning colours; they read on light and dark forms alike.
QColor red();
QColor orange();

// A wrapping line in `colour` at 10 × `scale`.
QLabel* line(const QString& text, const QColor& colour, double scale, QWidget* parent = nullptr);
// A wrapping line in the muted foreground at 10 × `scale`.
QLabel* secondaryLine(const QString& text, double scale, QWidget* parent = nullptr);

} // namespace SettingsStyle

} // namespace pelk
