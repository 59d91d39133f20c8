#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include <cstdint>

namespace pelk {

// The tray icon's images. A tray does not recolour a template image the way
// a menu bar does, so the template's alpha is painted in one colour that
// reads on light and dark panels alike.
namespace StatusIcon {

// The icon's edge in points.
inline constexpr int points = 18;
// The grey the template is painted in.
QColor inkColour();

// The template (alpha only, black) at `pixels` square; `blinking` draws the
// mark with its eye closed.
QImage templateImage(int pixels, bool blinking);
// The image with a dot at its top right, cut from the icon by a clear ring
// 1.5 points wide; wider than the source by the dot's diameter less one.
// `scale` is pixels per point.
QImage badged(const QImage& image, double scale);
// The template painted in `colour`.
QImage inked(const QImage& image, const QColor& colour);
// The icon at 1x and 2x, with the dot when `notice`.
QIcon icon(bool notice, bool blinking);

// The seconds until the next blink from a uniform draw `r` in 0 … 2^53:
// 6 to 14 inclusive.
double blinkInterval(std::uint64_t r);
inline constexpr std::uint64_t blinkDrawLimit = std::uint64_t{1} << 53;

} // namespace StatusIcon

} // namespace pelk
