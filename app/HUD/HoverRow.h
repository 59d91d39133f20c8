#pragma once

#include <QWidget>

namespace pelk {

// A painted list row that follows the pointer: entering and leaving set
// its hover flag and redraw it.
class HoverRow : public QWidget {
    Q_OBJECT
public:
    explicit HoverRow(QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovering = false;
};

} // namespace pelk
