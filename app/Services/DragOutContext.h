#pragma once

#include "core/Attachments/AttachmentLease.h"
#include "core/Model/StashAttachment.h"
#include "core/Platform/MainQueue.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

namespace pelk {

class AttachmentActivities;
class AttachmentStore;
class DragOutStarter;

// What every drag-out overlay shares: the activities that prepare large
// copies, the main queue, the drag starter, and the hooks the HUD sets when
// it is made. One per application, made by the composition root; main
// thread.
class DragOutContext {
public:
    // Takes a copy whose URL a receiver was given (the HUD holds it until it
    // lets its held files go).
    using Keeper = std::function<void(std::shared_ptr<AttachmentLease>)>;
    // The visible HUD panel's frame in global coordinates.
    using PanelFrame = std::function<QRect()>;
    // An attachment's thumbnail at a size in points if one is at hand
    // already (never decoded for the asking); a null image otherwise.
    using ThumbnailLookup = std::function<QImage(const StashAttachment&, QSize)>;

    DragOutContext(MainQueue& mainQueue, AttachmentActivities& activities, DragOutStarter& starter);
    DragOutContext(const DragOutContext&) = delete;
    DragOutContext& operator=(const DragOutContext&) = delete;

    void setKeepHandedOut(Keeper keep) { m_keepHandedOut = std::move(keep); }
    void setVisiblePanel(PanelFrame frame) { m_visiblePanel = std::move(frame); }
    void setThumbnails(ThumbnailLookup lookup) { m_thumbnails = std::move(lookup); }

    const Keeper& keepHandedOut() const { return m_keepHandedOut; }
    const PanelFrame& visiblePanel() const { return m_visiblePanel; }
    const ThumbnailLookup& thumbnails() const { return m_thumbnails; }

    MainQueue& mainQueue() { return m_mainQueue; }
    AttachmentActivities& activities() { return m_activities; }
    DragOutStarter& starter() { return m_starter; }

    // The copy a drag of `attachment` starts with, or none: one of up to
    // 16 MiB is decrypted here and now; a larger one is taken from its
    // finished preparation, or else its preparation starts and the drag
    // waits for it. A failed decryption gives none, silently.
    std::shared_ptr<AttachmentLease> leaseForDrag(const StashAttachment& attachment,
                                                  const std::shared_ptr<AttachmentStore>& store);

private:
    MainQueue& m_mainQueue;
    AttachmentActivities& m_activities;
    DragOutStarter& m_starter;
    Keeper m_keepHandedOut;
    PanelFrame m_visiblePanel;
    ThumbnailLookup m_thumbnails;
};

} // namespace pelk
