#include "app/Model/Store.h"

#include "core/Attachments/AttachmentStore.h"

namespace pelk {

// The totals of each list are kept from its last assignment, so a change of
// one list does not walk the other.
void Store::refreshAttachmentBytes() { m_attachmentBytes = m_liveBytes + m_trashedBytes; }

void Store::forget(const std::vector<Uuid>& attachmentIDs)
{
    Q_EMIT attachmentsRemoved(attachmentIDs);
    for (const Uuid& id : attachmentIDs) {
        m_activities->cancelAttachment(id);
        if (m_attachments)
            m_attachments->forget(id);
    }
    if (m_thumbnails)
        m_thumbnails->forget(attachmentIDs);
}

} // namespace pelk
