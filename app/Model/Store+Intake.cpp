#include "app/Model/Store.h"

#include "app/Design/Strings.h"
#include "app/Model/StoreError.h"
#include "app/Model/StoreLists.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Attachments/AttachmentStore.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Repository/CardRepository.h"

#include <QPointer>

#include <algorithm>

namespace pelk {

// One call of `attachWithResult`: what its files settle into. Touched on the
// main thread only; the intake queue never holds it.
struct Store::IntakeCall {
    ValidityCheck stillValid;
    Uuid cardID;
    IntakeCompletion completion;
    AttachmentIntakeResult result;
    int running = 0; // admitted files not yet settled
};

// One admitted file, from its admission until it settles. The intake queue
// sets `prepared`; the main thread reads it only once the job has posted.
struct Store::IntakeFile {
    PendingAttachment pending;
    Uuid id; // the intake id: not the id the kept attachment gets
    // The attachment store that admitted the work: a blob prepared in one
    // drawer is never published into another.
    std::shared_ptr<AttachmentStore> attachments;
    std::shared_ptr<AttachmentWork> work;
    bool tracked = false; // shown as an activity, with progress
    std::optional<Result<PreparedAttachment>> prepared;
};

void Store::attachWithResult(const std::vector<PendingAttachment>& files, const Uuid& cardID,
                             bool removeEmptyCardOnClose, IntakeCompletion completion)
{
    auto call = std::make_shared<IntakeCall>();
    call->stillValid = captureSessionValidity();
    call->cardID = cardID;
    call->completion = std::move(completion);
    if (removeEmptyCardOnClose)
        m_provisionalCards.insert(cardID);

    for (const PendingAttachment& pending : files) {
        auto file = std::make_shared<IntakeFile>();
        file->pending = pending;
        if (std::optional<QString> refusal = admit(*file, cardID)) {
            call->result.failures.push_back(std::move(*refusal));
            continue;
        }
        ++call->running;
        MainQueue& mainQueue = *m_mainQueue;
        AttachmentActivityRegistry* activities = m_activities;
        // Only the copy runs on the intake queue. The job hands the call and
        // the file on to the main thread and keeps no reference of its own,
        // so neither is ever destroyed off the main thread while the store
        // lives.
        m_activities->intakeQueue().async([self = QPointer<Store>(this), call, file, &mainQueue, activities]() mutable {
            AttachmentProgress progress;
            if (file->tracked) {
                progress = [activities, id = file->id, work = file->work](std::int64_t bytes) {
                    activities->intakeProgress(id, work, bytes);
                };
            }
            file->prepared =
                file->attachments->prepare(file->pending, file->pending.suggestedTitle(), *file->work, progress);
            mainQueue.post([self = std::move(self), call = std::move(call), file = std::move(file)] {
                if (!self)
                    return;
                self->settle(*call, *file);
                if (--call->running == 0)
                    self->endIntakeCall(call);
            });
        });
    }
    if (call->running == 0)
        endIntakeCall(call);
}

std::optional<QString> Store::admit(IntakeFile& file, const Uuid& cardID)
{
    const std::int64_t size = file.pending.byteSize;
    if (size < 0)
        return m_strings.attachmentError(ChunkedBlobError::invalid());
    if (size > AttachmentLimits::singleBytes)
        return m_strings.say("attachmentTooLarge");
    // Files still copying count with their reservations, those of this very
    // call included, so intakes running side by side never overfill the
    // drawer.
    std::int64_t reserved = 0;
    for (const auto& [id, bytes] : m_reservations)
        reserved += bytes;
    if (m_attachmentBytes + reserved > AttachmentLimits::totalBytes - size)
        return m_strings.say("attachmentStorageFull");
    if (!card(cardID) || !m_attachments)
        return m_strings.attachmentError(AttachmentStoreError::closed());
    if (Status valid = AttachmentFileName::validate(file.pending.fileName); !valid)
        return m_strings.attachmentError(valid.error());
    auto work = m_attachments->beginWork(AttachmentWork::Kind::intake);
    if (!work)
        return m_strings.attachmentError(work.error());

    file.id = Uuid::random();
    file.attachments = m_attachments;
    file.work = std::move(*work);
    file.tracked = size > AttachmentLimits::progressBytes;
    const QString name = QString::fromStdString(file.pending.fileName);
    m_reservations[file.id] = size;
    m_intakeNames[file.id] = name;
    if (file.tracked) {
        m_activities->beginIntake(AttachmentActivityRegistry::Activity{.id = file.id,
                                                                       .attachmentID = std::nullopt,
                                                                       .name = name,
                                                                       .source = file.pending.sourceURL,
                                                                       .total = size,
                                                                       .completed = 0,
                                                                       .ready = false,
                                                                       .work = file.work});
    }
    return std::nullopt;
}

// Runs for every admitted file, also after a lock, so that every
// reservation, activity and work is released.
void Store::settle(IntakeCall& call, IntakeFile& file)
{
    if (call.stillValid()) {
        const QString name = QString::fromStdString(file.pending.fileName);
        // A cancelled work counts as cancelled whatever prepare returned.
        if (file.work->isCancelled() || !card(call.cardID)) {
            ++call.result.cancelled;
            call.result.cancelledFiles.push_back(name);
        } else if (!*file.prepared) {
            call.result.failures.push_back(m_strings.attachmentError(file.prepared->error()));
        } else {
            keep(call, file);
        }
    }
    // Released only now: a kept file's bytes are already in the total.
    m_reservations.erase(file.id);
    m_intakeNames.erase(file.id);
    if (file.tracked)
        m_activities->endIntake(file.id);
    // Deletes the sealed file of a blob prepared but not published.
    file.work->finish();
}

void Store::keep(IntakeCall& call, const IntakeFile& file)
{
    auto kept = file.attachments->publish(**file.prepared);
    if (!kept) {
        call.result.failures.push_back(m_strings.attachmentError(kept.error()));
        return;
    }
    const Status added = m_repository ? m_repository->append(*kept, call.cardID) : Status(StoreError::locked());
    if (!added) {
        // No row will ever name the blob.
        file.attachments->forget(kept->attachment.id);
        call.result.failures.push_back(m_strings.attachmentError(added.error()));
        return;
    }
    const std::size_t index = *liveIndexOf(call.cardID);
    StashCard updated = *(*m_liveCards)[index];
    updated.attachments.push_back(kept->attachment);
    replaceLiveCard(index, std::move(updated));
    if (call.cardID == StashCard::scratchID())
        m_scratchOrder.insert(m_scratchOrder.begin(), kept->attachment.id);
    m_provisionalCards.erase(call.cardID);
    ++call.result.kept;
}

void Store::endIntakeCall(const std::shared_ptr<IntakeCall>& call)
{
    m_mainQueue->post([self = QPointer<Store>(this), call] {
        // A drawer locked or replaced meanwhile gets no completion; its
        // close already dealt with the provisional card.
        if (!self || !call->stillValid())
            return;
        self->m_provisionalCards.erase(call->cardID);
        if (call->completion)
            call->completion(call->result);
    });
}

bool Store::removeIfStillEmpty(const Uuid& cardID)
{
    const SharedCard held = card(cardID);
    if (!held || !held->fields.empty() || !held->attachments.empty())
        return false;
    return deleteCard(cardID) && purge(cardID);
}

bool Store::detach(const Uuid& attachmentID, const Uuid& fromCardID)
{
    const auto index = liveIndexOf(fromCardID);
    if (!index)
        return false;
    StashCard updated = *(*m_liveCards)[*index];
    const auto held = std::find_if(updated.attachments.begin(), updated.attachments.end(),
                                   [&](const StashAttachment& a) { return a.id == attachmentID; });
    if (held == updated.attachments.end() || !m_repository
        || !storeWrote(m_repository->remove(attachmentID), "remove an attachment"))
        return false;
    updated.attachments.erase(held);
    // The drawer cleared these links in the same write; one publication
    // shows both changes.
    for (auto& field : updated.fields) {
        if (field.sourceAttachmentID == attachmentID)
            field.sourceAttachmentID.reset();
    }
    replaceLiveCard(*index, std::move(updated));
    forget({attachmentID});
    return true;
}

int Store::append(const std::vector<StashField>& fields, const Uuid& toCardID)
{
    const SharedCard held = card(toCardID);
    if (fields.empty() || !held)
        return 0;
    StashCard edited = *held;
    edited.fields.insert(edited.fields.end(), fields.begin(), fields.end());
    if (!save(edited))
        return 0;
    return static_cast<int>(fields.size());
}

} // namespace pelk
