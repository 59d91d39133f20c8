#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QWidget;

namespace pelk {

// Whether the pointer is over a control. It follows the pointer's moves over
// the control, not only its entering and leaving, so that a hit area smaller
// than the widget (a rounded plate, a control inside a margin) counts only
// while the pointer is inside it. False when made; it turns on and off at
// once, with no animation.
class HoverTracker : public QObject {
    Q_OBJECT
public:
    // A point in the control's own coordinates.
    using HitArea = std::function<bool(QPointF)>;

    // Watches `control`, which owns it; the hit area is the control's
    // rectangle when none is given.
    explicit HoverTracker(QWidget* control, HitArea hitArea = {});

    bool isHovering() const { return m_hovering; }

Q_SIGNALS:
    void hoveringChanged(bool hovering);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovering(bool hovering);
    bool inside(QPointF position) const;

    QWidget* m_control;
    HitArea m_hitArea;
    bool m_hovering = false;
};

} // namespace pelk
