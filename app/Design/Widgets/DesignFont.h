#pragma once

#include <QFont>

namespace pelk::Design {

// The face of a design font: the desktop's sans, its monospaced face, or a
// rounded one (the desktop has none, so it is the sans).
enum class FontDesign { standard, monospaced, rounded };

// The font of the given weight whose size is `size` logical pixels (points
// of the design) whatever the resolution of the screen or image it is drawn
// on. Callers pass a base size times the interface scale. Qt loads every
// font at a whole number of pixels (it rounds even a fractional point size
// when it loads the face), so 14.95 draws as 15 and 11.5 as 12.
QFont font(double size, QFont::Weight weight, FontDesign design = FontDesign::standard);

} // namespace pelk::Design
