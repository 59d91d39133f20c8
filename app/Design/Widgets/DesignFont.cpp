#include "app/Design/Widgets/DesignFont.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace pelk::Design {

QFont font(double size, QFont::Weight weight, FontDesign design)
{
    // A pixel size is in logical pixels on every device, where a point size
    // would depend on the device's DPI; Qt rounds either to whole pixels.
    QFont font = design == FontDesign::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

} // namespace pelk::Design
