/*
 * Draws a text button as a rounded plate and limits hover and clicks to that plate. One rectangle,
 * worked out from the label's font metrics, the style and the window's scale, serves both the
 * painting and the hit test, so what is drawn and what reacts stay in step. No measurement is
 * kept: each call takes it afresh from the current context, so a change of hover or style just
 * asks for a repaint or a new layout.
 */
#include "app/Design/Widgets/PanelButton.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/Design/Widgets/HoverTracker.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pelk {

namespace {

QFont plateFont(const PanelPlateMetrics& metrics) { return Design::font(metrics.fontSize, QFont::DemiBold); }

} // namespace

PanelButton::PanelButton(const QString& text, PanelButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_hover(new HoverTracker(this, [this](QPointF position) { return onPlate(position); }))
{
    setText(text);
    // Clicking a panel button leaves the keyboard focus where it was (the
    // panel's query field).
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_hover, &HoverTracker::hoveringChanged, this, [this] { update(); });
}

void PanelButton::setButtonStyle(PanelButtonStyle style)
{
    m_style = style;
    // The small style has its own font size and insets, so the layout has to ask for the size hint
    // again; a repaint alone would draw the new plate in the old space.
    updateGeometry();
    update();
}

bool PanelButton::isHovering() const { return m_hover->isHovering(); }

QSizeF PanelButton::plateSize() const
{
    const PanelPlateMetrics metrics = panelPlateMetrics(m_style, DesignContext::scaleFor(this));
    const QFontMetricsF fonts(plateFont(metrics));
    return metrics.plateSize({fonts.horizontalAdvance(text()), fonts.height()});
}

QRectF PanelButton::plateRect() const { return centredPlate(QRectF(rect()), plateSize()); }

QSize PanelButton::sizeHint() const
{
    const QSizeF size = plateSize();
    // Rounded up, because a truncated size would make centredPlate cut into the insets: a label of
    // 40.3 by 15 at factor 1 gives a plate of 64.3 by 27, which asks for 65 by 27.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

bool PanelButton::onPlate(QPointF position) const
{
    const double radius = panelPlateMetrics(m_style, DesignContext::scaleFor(this)).radius;
    QPainterPath plate;
    plate.addRoundedRect(plateRect(), radius, radius);
    return plate.contains(position);
}

bool PanelButton::hitButton(const QPoint& position) const { return onPlate(QPointF(position)); }

void PanelButton::paintEvent(QPaintEvent*)
{
    const PanelPlateMetrics metrics = panelPlateMetrics(m_style, DesignContext::scaleFor(this));
    const PanelPlateLook look =
        panelPlateLook(m_style, DesignContext::paletteFor(this), isHovering(), isEnabled(), isDown());
    const QRectF plate = plateRect();

    // The opacity fades plate and label as one picture, so the label does
    // not show the plate through itself: both go to a layer first.
    const qreal ratio = devicePixelRatioF();
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the layer is drawn onto the widget.
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(look.fill));
        painter.drawRoundedRect(plate, metrics.radius, metrics.radius);
        painter.setFont(plateFont(metrics));
        painter.setPen(toQColor(look.text));
        painter.drawText(plate, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    QPainter painter(this);
    painter.setOpacity(look.opacity);
    painter.drawImage(QPointF(), layer);
}

} // namespace pelk
