#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/AttachmentRowView.h"

#include "core/Model/StashAttachment.h"

#include <QWidget>

#include <functional>
#include <memory>

class QThreadPool;

namespace pelk {

class AttachmentActivities;
class AttachmentOperationStatus;
class AttachmentStore;
class AttachmentThumbnail;
class AttachmentThumbnails;
class DragOutContext;
class DragOutOverlay;
class HUDTooltip;
class MainQueue;

// A card's one image, large: the picture fitted in a 492 × 240 frame, a
// selection ring on the frame, the drag out of the panel and a click only
// while the file is there and not busy, a round trash button in the corner
// under the pointer (or while armed, or with a screen reader), a line for a
// missing file and the operation's status.
class SoleImageView : public QWidget {
    Q_OBJECT
public:
    // As the attachment rows have it.
    using Environment = AttachmentRowView::Environment;
    struct Inputs {
        StashAttachment image;
        bool isMissing = false;
        bool isSelected = false;
        bool isDiscardArmed = false;
    };
    struct Callbacks {
        ViewCallback<void()> onSelect;
        ViewCallback<void(bool)> onDragging;
        // None: no trash button.
        ViewCallback<void()> onDiscard;
        // A double click: opens the image in its default application.
        ViewCallback<void()> onOpen{};
    };

    // The trash button's tooltip shows through `tooltip`.
    SoleImageView(Environment environment, HUDTooltip& tooltip, QWidget* parent = nullptr);

    void setContent(const Inputs& inputs, Callbacks callbacks);
    const Inputs& inputs() const { return m_inputs; }

    // The picture's frame and the trash button's circle, in the view.
    QRectF frameRect() const;
    QRectF trashRect() const;
    bool trashShows() const;
    // The line under the picture; empty while the file is there.
    QString missingLine() const;
    // Whether the picture can be dragged out and clicked now.
    bool takesPointer() const;
    AttachmentThumbnail* thumbnail() const { return m_thumbnail; }
    AttachmentOperationStatus* status() const { return m_status; }
    // The selection ring over the picture; hidden while not selected.
    QWidget* ring() const { return m_ring; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void place();
    double statusHeight() const;
    double missingHeight() const;

    Environment m_environment;
    Inputs m_inputs;
    Callbacks m_callbacks;
    AttachmentThumbnail* m_thumbnail;
    DragOutOverlay* m_dragOut = nullptr;
    AttachmentOperationStatus* m_status = nullptr;
    QWidget* m_trash = nullptr;
    QWidget* m_ring = nullptr;
    bool m_hovering = false;
    bool m_sourced = false;
};

} // namespace pelk
