/*
 * Gives a drag its lease on an attachment: a small file is leased from the store on the spot,
 * while a large one must have been prepared beforehand by the activities.
 */
#include "app/Services/DragOutContext.h"

#include "app/Services/AttachmentActivities.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Attachments/AttachmentStore.h"

namespace pelk {

DragOutContext::DragOutContext(MainQueue& mainQueue, AttachmentActivities& activities, DragOutStarter& starter)
    : m_mainQueue(mainQueue), m_activities(activities), m_starter(starter)
{
}

std::shared_ptr<AttachmentLease> DragOutContext::leaseForDrag(const StashAttachment& attachment,
                                                              const std::shared_ptr<AttachmentStore>& store)
{
    if (!store)
        return nullptr;
    if (attachment.byteSize > AttachmentLimits::progressBytes) {
        // Large copies are only ever made on the lease queue, with progress.
        auto prepared = m_activities.takePrepared(attachment.id);
        // The first drag of a large attachment gets null and only asks for the preparation; a
        // later one can take the finished lease.
        if (!prepared)
            m_activities.prepareDrag(attachment, store);
        return prepared;
    }
    auto leased = store->lease(attachment, AttachmentPurpose::dragOut);
    if (!leased)
        return nullptr;
    return std::move(leased).value();
}

} // namespace pelk
