/*
 * Turns a palette colour into a QColor, setting alpha as a fraction.
 */
#pragma once

#include "app/Design/Palette.h"

#include <QColor>

namespace pelk {

inline QColor toQColor(Rgba colour)
{
    QColor c(colour.red, colour.green, colour.blue);
    c.setAlphaF(float(colour.alpha));
    return c;
}

} // namespace pelk
