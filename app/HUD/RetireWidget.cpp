#include "app/HUD/RetireWidget.h"

#include <QWidget>

namespace pelk {

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace pelk
