/*
 * Finds the attachment the selection stands for and obtains a readable copy of it, a lease, for
 * previewing, copying or opening. A request snapshots the session, the selected row and the
 * clipboard's change count on the main thread, has the copy made on the lease queue, and returns
 * through the main queue, where the snapshot is compared with the present before the copy is
 * handed over. One request is pending at a time, and a new one cancels the one before. A copy that
 * is not handed over is released.
 */
#include "app/HUD/Roles/ListController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"
#include "app/Model/PanelSession.h"
#include "app/Model/SessionCancellation.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/ClipboardService.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Attachments/AttachmentStore.h"
#include "core/Attachments/AttachmentWork.h"
#include "core/Platform/ScopeExit.h"

#include <QPointer>

#include <vector>

namespace pelk {

namespace {

// Passed to closeAfterCopy when a copy stands in for a drag; a plain copy passes copyCloseSeconds.
constexpr double dragCloseSeconds = 0.9;

} // namespace

// The edit screen answers from the draft's focus and the capture screen with nothing. Elsewhere
// the selected row decides, and the open card's sole image is the last resort.
std::optional<StashAttachment> ListController::selectedAttachment() const
{
    switch (m_state.screen()) {
    case HUDScreen::edit: {
        const std::optional<EditDraft>& draft = m_state.draft();
        if (!draft)
            return std::nullopt;
        if (draft->focus.kind() != EditFocus::Kind::attachment)
            return std::nullopt;
        for (const StashAttachment& attachment : draft->attachments) {
            if (attachment.id == draft->focus.id())
                return attachment;
        }
        return std::nullopt;
    }
    case HUDScreen::capture:
        return std::nullopt;
    default:
        break;
    }
    const std::optional<HUDRow> row = selectedRow();
    if (const auto* attachment = row ? row->as<HUDRow::Attachment>() : nullptr)
        return attachment->attachment;
    // A field that names a source attachment stands for that file. If its card is found but does
    // not list the file, the answer is empty rather than the open card's image; if the card is not
    // found, the open card is still tried.
    if (const auto* field = row ? row->as<HUDRow::Field>() : nullptr; field && field->field.sourceAttachmentID) {
        if (const SharedCard card = m_store.card(field->cardID)) {
            for (const StashAttachment& attachment : card->attachments) {
                if (attachment.id == *field->field.sourceAttachmentID)
                    return attachment;
            }
            return std::nullopt;
        }
    }
    if (const SharedCard card = m_panel.openCard())
        return card->soleImage();
    return std::nullopt;
}

// The completion runs on the main queue, and only when the copy was made and is still fresh; it
// then has to release the lease or pass it on. It is not called after a refusal, a failure or a
// cancellation, so a caller cannot count on it for cleanup.
void ListController::requestLease(const StashAttachment& attachment, AttachmentPurpose purpose,
                                  std::function<void(std::shared_ptr<AttachmentLease>)> completion)
{
    // Comes before admission, so even a request the store then refuses has ended the one before
    // it.
    cancelPendingLease();
    const std::shared_ptr<AttachmentStore> store = m_store.attachments();
    // A missing store is turned into the error of a closed one, so both reach the same message
    // below.
    Result<std::shared_ptr<AttachmentWork>> admitted =
        store
            ? store->beginWork(AttachmentWork::Kind::plaintext)
            : Result<std::shared_ptr<AttachmentWork>>(Error(AttachmentStoreError(AttachmentStoreError::Code::closed)));
    if (!admitted) {
        m_panel.flash(m_env.strings.say("couldNotReadFile"), false, flashSeconds);
        return;
    }
    std::shared_ptr<AttachmentWork> work = std::move(*admitted);

    const std::optional<HUDRow> row = selectedRow();
    // What delivery will compare against, taken before the work leaves this thread. A file of
    // exactly progressBytes shows no progress; one byte more does.
    LeaseRequest request{.id = Uuid::random(),
                         .generation = m_env.session.generation(),
                         .cancellation = m_env.session.cancellation(),
                         .rowID = row ? std::optional(row->id()) : std::nullopt,
                         .changeCount = m_env.clipboard.changeCount(),
                         .showsProgress = attachment.byteSize > AttachmentLimits::progressBytes};
    // The id ties the later delivery to this request, and the shared work lets cancelPendingLease
    // stop it from this thread.
    m_pendingLease = PendingLease{request.id, attachment.id, work, purpose};

    AttachmentActivities& activities = m_env.activities;
    QPointer<ListController> self = this;
    activities.setOnDragAction([self](const Uuid& attachmentID) {
        if (self)
            self->dragActionStarted(attachmentID);
    });
    activities.cancelPreparingDrags();
    if (request.showsProgress)
        activities.insert(AttachmentActivities::makeActivity(request.id, attachment.id,
                                                             QString::fromStdString(attachment.fileName), std::nullopt,
                                                             attachment.byteSize, work));

    // Decryption never runs on this thread; its result comes back through
    // the main queue, where every check of freshness happens.
    MainQueue& queue = m_queue;
    AttachmentActivities* shown = request.showsProgress ? &activities : nullptr;
    // The lambda shares ownership of the store and the work, so both last until the copy is made
    // even if their other owners let go. The guarded pointer is merely carried along here and is
    // tested back on the main queue.
    activities.leaseQueue().start(
        [self, &queue, shown, store, attachment, purpose, work, request, completion = std::move(completion)]() mutable {
            auto made = store->lease(attachment, purpose, *work, [shown, id = request.id, work](std::int64_t bytes) {
                if (shown)
                    shown->progress(id, work, bytes);
            });
            queue.post([self, work, request, made = std::move(made), completion = std::move(completion)]() mutable {
                // With the controller gone, deliverLease cannot run, so the copy is released and
                // the work finished here instead.
                if (!self) {
                    if (made)
                        (*made)->release();
                    work->finish();
                    return;
                }
                self->deliverLease(request, work, std::move(made), completion);
            });
        });
}

void ListController::deliverLease(const LeaseRequest& request, const std::shared_ptr<AttachmentWork>& work,
                                  Result<std::shared_ptr<AttachmentLease>> made,
                                  const std::function<void(std::shared_ptr<AttachmentLease>)>& completion)
{
    // Finished last, whatever came of the request.
    const ScopeExit finished([&work] { work->finish(); });
    if (!m_pendingLease || m_pendingLease->id != request.id) {
        // Replaced or cancelled meanwhile: the copy goes unseen.
        if (made)
            (*made)->release();
        return;
    }
    const AttachmentPurpose purpose = m_pendingLease->purpose;
    // Cleared before the completion runs, so a new request made from inside it does not find this
    // one still pending and cancel its work.
    m_pendingLease.reset();
    if (request.showsProgress)
        m_env.activities.finish(request.id);
    // Freshness is tested before failure, so a cancelled or outdated request that also failed ends
    // without a message.
    const bool fresh = !work->isCancelled() && leaseIsFresh(request, purpose);
    if (!fresh) {
        if (made)
            (*made)->release();
    } else if (!made) {
        m_panel.flash(m_env.strings.say("couldNotReadFile"), false, flashSeconds);
    } else if (completion) {
        completion(std::move(*made));
    } else {
        (*made)->release();
    }
}

bool ListController::leaseIsFresh(const LeaseRequest& request, AttachmentPurpose purpose) const
{
    if (request.cancellation && request.cancellation->isCancelled())
        return false;
    if (m_env.session.generation() != request.generation)
        return false;
    switch (purpose) {
    case AttachmentPurpose::preview: {
        const std::optional<HUDRow> row = selectedRow();
        // No row at the request and no row now also counts as unchanged.
        return (row ? std::optional(row->id()) : std::nullopt) == request.rowID;
    }
    case AttachmentPurpose::clipboard:
        // Whatever was copied meanwhile is kept: a count of 7 at the request and 8 at delivery
        // drops this copy.
        return m_env.clipboard.changeCount() == request.changeCount;
    case AttachmentPurpose::openInApp:
    case AttachmentPurpose::dragOut:
        return true;
    }
    return true;
}

void ListController::cancelPendingLease()
{
    if (!m_pendingLease)
        return;
    const std::shared_ptr<AttachmentWork> work = m_pendingLease->work;
    // Cleared along with the cancellation because the worker may already have queued its delivery;
    // that delivery then finds no matching id and releases its copy itself.
    m_pendingLease.reset();
    work->cancel();
    // The ids are gathered first, so that finish is not called on the activities while their items
    // are being walked.
    std::vector<Uuid> shown;
    for (const auto& [id, activity] : m_env.activities.items()) {
        if (activity.work == work)
            shown.push_back(id);
    }
    for (const Uuid& id : shown)
        m_env.activities.finish(id);
}

void ListController::dragActionStarted(const Uuid& attachmentID)
{
    // A drag of the very file a copy is being made for needs that copy too.
    if (m_pendingLease && m_pendingLease->attachmentID == attachmentID
        && m_pendingLease->purpose != AttachmentPurpose::preview)
        return;
    cancelPendingLease();
}

void ListController::openSelectionInDefaultApp()
{
    const std::optional<StashAttachment> attachment = selectedAttachment();
    if (!attachment)
        return;
    QPointer<ListController> self = this;
    requestLease(*attachment, AttachmentPurpose::openInApp, [self](std::shared_ptr<AttachmentLease> lease) {
        if (!self) {
            lease->release();
            return;
        }
        const std::filesystem::path file = lease->url();
        // The callback shares the lease, so the copy stays available until the outcome of the
        // opening is known.
        self->openFileThen(file, [self, lease](std::optional<QString> problem) mutable {
            if (!self) {
                lease->release();
                return;
            }
            // The panel stays open to say why nothing opened.
            if (problem) {
                lease->release();
                self->m_panel.flash(*problem, false, flashSeconds);
                return;
            }
            // The other application reads the copy until the drawer locks.
            self->m_heldLeases.push_back(std::move(lease));
            self->m_panel.dismiss(false, false);
        });
    });
}

void ListController::dragOutSelection()
{
    const std::optional<StashAttachment> attachment = selectedAttachment();
    if (!attachment)
        return;
    QPointer<ListController> self = this;
    // Asks with the clipboard purpose, not dragOut: the file is put on the clipboard, so the
    // delivery depends on the clipboard's change count staying the same.
    requestLease(*attachment, AttachmentPurpose::clipboard, [self](std::shared_ptr<AttachmentLease> lease) {
        if (self)
            self->copyAttachment(std::move(lease), true);
        else
            lease->release();
    });
}

void ListController::copyAttachment(std::shared_ptr<AttachmentLease> lease, bool drag)
{
    // The lease passes to the clipboard service here; nothing in this method releases it
    // afterwards.
    m_env.clipboard.copyFile(std::move(lease));
    m_panel.flash(m_env.strings.say(drag ? "fileOnClipboard" : "copiedFile"), false, flashSeconds);
    m_panel.closeAfterCopy(drag ? dragCloseSeconds : copyCloseSeconds);
}

} // namespace pelk
