#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/AttachmentRowModel.h"
#include "app/HUD/HoverRow.h"
#include "app/Services/DragOutGesture.h"

#include <functional>
#include <memory>

class QThreadPool;

namespace pelk {

class AttachmentActivities;
class AttachmentOperationStatus;
class AttachmentStore;
class AttachmentThumbnail;
class AttachmentThumbnails;
struct HUDContext;
class DragOutContext;
class DragOutOverlay;
class MainQueue;
class RowTrashButton;

// One stored attachment of a card as a list row: thumbnail, file name,
// the card's line, the running operation's status, a hint and, under the
// pointer or while armed, a trash button. A click selects the row and a
// drag takes the attachment out to another program; while an operation
// runs the content takes no clicks, so its cancel stays reachable.
class AttachmentRowView : public HoverRow {
    Q_OBJECT
public:
    // Whether a drag takes the attachment out of the panel to another
    // program; a row that cannot be dragged out selects on a click alone.
    enum class Dragging { out, none };
    struct Environment {
        MainQueue& mainQueue;
        const Strings& strings;
        // The thumbnails load on it.
        QThreadPool& pool;
        AttachmentActivities& activities;
        DragOutContext& dragOut;
        Dragging dragging = Dragging::out;
        std::shared_ptr<AttachmentStore> store = {};           // none while locked
        std::shared_ptr<AttachmentThumbnails> thumbnails = {}; // none while locked
        std::function<bool()> syncIsOn = {};
    };
    struct Callbacks {
        ViewCallback<void()> onSelect;
        ViewCallback<void()> onDiscard; // none: no trash button
        // True when a drag out of the panel begins, false when it ends.
        ViewCallback<void(bool)> onDragging{};
        // None: dragging the row only takes the attachment out.
        std::optional<DragReorder> reorder{};
        // A double click: opens the attachment, as in every file list.
        ViewCallback<void()> onOpen{};
    };

    AttachmentRowView(Environment environment, QWidget* parent = nullptr);

    // What the panel's context gives the attachment views.
    static Environment environmentOf(const HUDContext& context);

    void setAttachment(const StashAttachment& attachment, const AttachmentRowInputs& inputs);
    void setCallbacks(Callbacks callbacks);

    AttachmentRowInputs inputs() const;
    AttachmentRowModel model() const;
    AttachmentThumbnail* thumbnail() const { return m_thumbnail; }
    RowTrashButton* trashButton() const { return m_trash; }
    AttachmentOperationStatus* status() const { return m_status; }
    // None when the row cannot be dragged out.
    DragOutOverlay* dragOutOverlay() const { return m_dragOut; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refresh();
    void layOut(const AttachmentRowModel& model);
    void select();
    void open();
    QRectF boxRect() const;

    Environment m_environment;
    StashAttachment m_attachment;
    AttachmentRowInputs m_inputs;
    Callbacks m_callbacks;
    AttachmentThumbnail* m_thumbnail;
    AttachmentOperationStatus* m_status;
    RowTrashButton* m_trash;
    DragOutOverlay* m_dragOut = nullptr;
    QRectF m_textColumn;
    QRectF m_hint;
};

} // namespace pelk
