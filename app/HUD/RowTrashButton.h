#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/ExternalFileRowModel.h"
#include "app/HUD/HoverRow.h"

#include <functional>

namespace pelk {

// The trash icon at the end of a row: every click runs the action (the
// builder arms first, discards on the second); armed, it is tinted and
// shows no plate.
class RowTrashButton : public HoverRow {
    Q_OBJECT
public:
    RowTrashButton(const Strings& strings, std::function<void()> action, QWidget* parent = nullptr);

    void setState(bool isSelected, bool isArmed);
    RowTrashButtonModel model() const { return RowTrashButtonModel::make(m_strings, m_selected, m_armed); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const Strings& m_strings;
    ViewCallback<void()> m_action;
    bool m_selected = false;
    bool m_armed = false;
};

} // namespace pelk
