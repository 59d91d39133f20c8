#pragma once

#include "app/Services/DragOutGesture.h"

#ifndef Q_MOC_RUN
#include "core/Model/StashAttachment.h"
#endif

#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pelk {

class AttachmentStore;
class DragOutContext;
class PromisedFile;

// A transparent widget laid over an attachment (a row, a card's large
// image) that lets the user drag it out to another program as a file: the
// copy is decrypted when the drag starts, or ahead of it for a large
// attachment, and given to the receiver only when it asks. A click without
// movement is the row's click; in a row that can be reordered, dragging up
// and down inside the panel reorders, and leaving the panel drags out.
// The views hide it while the attachment's copy is still being prepared.
// Main thread.
class DragOutOverlay final : public QWidget {
    Q_OBJECT
public:
    struct Config {
        StashAttachment attachment{};
        // None while no drawer is open: nothing can be dragged.
        std::shared_ptr<AttachmentStore> store{};
        // True just before a drag begins, false when it has ended.
        std::function<void(bool dragging)> onDragging{};
        std::function<void()> onClick{};
        // None: a double click is two clicks.
        std::function<void()> onDoubleClick{};
        std::optional<DragReorder> reorder{};
    };

    explicit DragOutOverlay(DragOutContext& context, QWidget* parent = nullptr);
    ~DragOutOverlay() override;

    // Replaces what the overlay drags and whom it tells.
    void configure(Config config);
    const Config& config() const { return m_config; }

    // The promised file of the drag running now, if any.
    const std::shared_ptr<PromisedFile>& inFlight() const { return m_inFlight; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void beginDragOut(QPointF localPoint);
    bool insidePanel(QPointF globalPoint) const;

    DragOutContext& m_context;
    Config m_config;
    DragOutGesture m_gesture;
    std::shared_ptr<PromisedFile> m_inFlight;
    // The release that ends a double click is not a click of its own.
    bool m_afterDoubleClick = false;
};

} // namespace pelk
