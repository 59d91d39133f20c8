#include "app/Design/Widgets/AppIcon.h"

#include "app/Design/Palette.h"
#include "app/Design/VonuMark.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/VonuMarkWidget.h"

#include <QPainter>
#include <QPixmap>

namespace pelk::AppIcon {

void paint(QPainter& painter, double edge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A margin around the plate, as themed application icons leave one, so
    // that pelk's sits beside theirs at the same apparent size.
    const double margin = edge / 16;
    const QRectF plate(margin, margin, edge - 2 * margin, edge - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Palette::light().accent));
    painter.drawRoundedRect(plate, plate.width() * 0.22, plate.width() * 0.22);
    // The mark is wider than tall: fitted to the plate's width less a
    // border, and centred on it. Lines a twelfth of the mark's width stay
    // a pixel wide at 16 px.
    const double width = plate.width() * 0.72;
    const QSizeF mark(width, width * VonuMark::aspect());
    painter.translate(plate.center() - QPointF(mark.width() / 2, mark.height() / 2));
    VonuMarkWidget::paint(painter, mark, Qt::white, width / 12, false);
    painter.restore();
}

QImage image(int pixels)
{
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(painter, pixels);
    return result;
}

QIcon icon()
{
    if (QIcon::hasThemeIcon(QLatin1String(themeName)))
        return QIcon::fromTheme(QLatin1String(themeName));
    QIcon painted;
    for (int pixels : {16, 24, 32, 48, 64, 128, 256})
        painted.addPixmap(QPixmap::fromImage(image(pixels)));
    return painted;
}

} // namespace pelk::AppIcon
