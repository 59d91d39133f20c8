#pragma once

#include <QWidget>

namespace pelk {

// The height `widget` asks for at `width`: its height for that width where
// it has one, else the height of its size hint.
inline int heightAtWidth(const QWidget& widget, int width)
{
    return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

} // namespace pelk
