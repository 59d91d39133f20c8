#pragma once

#ifndef Q_MOC_RUN
#include "core/Model/ContentType.h"
#endif

#include <QImage>
#include <QSize>

namespace pelk {

// A picture for a file type with nothing better to show: a sheet with a
// folded corner and the type's extension on it. Painted into a QImage, so
// any thread may make one (theme icons are for the GUI thread only).
namespace TypeIcon {

QImage image(const ContentType& type, QSize pixels);

} // namespace TypeIcon

} // namespace pelk
