/*
 * Turns the interface scale into control sizes and fonts, and builds the small text lines of the
 * settings rows from them.
 */
#include "app/Settings/SettingsStyle.h"

#include <QLabel>
#include <QWidget>

namespace pelk::SettingsStyle {

ControlSize controlSize(double scale)
{
    if (scale < 0.95)
        return ControlSize::small;
    if (scale >= 1.1)
        return ControlSize::large;
    return ControlSize::regular;
}

double controlFontSize(ControlSize size, double scale)
{
    switch (size) {
    case ControlSize::small:
        return 11 * scale;
    case ControlSize::regular:
        return 13 * scale;
    case ControlSize::large:
        return 14 * scale;
    }
    return 13 * scale;
}

QFont font(double points, double scale, QFont::Weight weight)
{
    QFont f;
    f.setPointSizeF(points * scale);
    f.setWeight(weight);
    return f;
}

QColor secondary(const QWidget& widget) { return widget.palette().color(QPalette::PlaceholderText); }

QColor red() { return QColor(0xE5, 0x48, 0x3D); }

QColor orange() { return QColor(0xEE, 0x8A, 0x1A); }

QLabel* line(const QString& text, const QColor& colour, double scale, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(font(10, scale));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Names a palette role instead of fixing a colour as line() does, so the text follows a later
// palette change.
QLabel* secondaryLine(const QString& text, double scale, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(font(10, scale));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace pelk::SettingsStyle
