#pragma once

#include "app/Design/Widgets/PanelPlate.h"

#include <QAbstractButton>

namespace pelk {

class HoverTracker;

// A text button drawn as a filled, rounded plate with small semibold text
// (the panel's own style, not the desktop's). Its colours come from the
// window's palette and its sizes from the window's interface scale, both read
// from its DesignContext each time it is laid out or painted. Only the plate takes clicks and the pointer.
class PanelButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelButton(const QString& text, PanelButtonStyle style, QWidget* parent = nullptr);

    PanelButtonStyle buttonStyle() const { return m_style; }
    void setButtonStyle(PanelButtonStyle style);

    bool isHovering() const;
    // Where the plate is drawn, in the button's coordinates.
    QRectF plateRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QSizeF plateSize() const;
    bool onPlate(QPointF position) const;

    PanelButtonStyle m_style;
    HoverTracker* m_hover;
};

} // namespace pelk
