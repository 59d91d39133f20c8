#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/AttachmentRowModel.h"

#include <QWidget>

#include <functional>

namespace pelk {

// The status of one attachment operation: percentage and cancel while it
// runs, the ready note when done, and a recent failure beside them. Takes
// no space when there is nothing to show.
class AttachmentOperationStatus : public QWidget {
    Q_OBJECT
public:
    explicit AttachmentOperationStatus(QWidget* parent = nullptr);

    // `cancel` runs when the cancel text is clicked.
    void setStatus(const AttachmentOperationStatusModel& model, std::function<void()> cancel);
    const AttachmentOperationStatusModel& model() const { return m_model; }
    QSize sizeHint() const override;
    // Where the cancel text is drawn, for clicks.
    QRectF cancelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double progressColumnWidth() const;

    AttachmentOperationStatusModel m_model;
    ViewCallback<void()> m_cancel;
};

} // namespace pelk
