/*
 * Turns unsaved work into documents the session can keep, and puts such documents back into the
 * editor. installDraftStash gives the session hooks that lead to stashedWork, readStashedWork and
 * hasUnsavedWork. The work comes from several places: the draft, the capture text, drops that were
 * not appended, and files still being taken in or waiting to be attached. Texts are stored whole,
 * but of the files just the names, so those come back as a message.
 */
#include "app/HUD/Roles/EditController.h"

#include "app/Design/Strings.h"
#include "app/HUD/Roles/DropController.h"
#include "app/HUD/State/DraftStashItem.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"
#include "app/Model/PanelSession.h"

#include <QPointer>

#include <algorithm>

namespace pelk {

// The hooks hold a QPointer, which turns null when the controller is destroyed, so a late call
// from the session does not reach a dead object.
void EditController::installDraftStash()
{
    PanelSession& session = m_desktop.session;
    // The session outlives no controller it needs: each hook answers as if
    // nothing were unsaved once the controller is gone.
    QPointer<EditController> self = this;
    session.setOnStash([self]() -> Result<std::vector<Bytes>> {
        std::vector<Bytes> items;
        if (!self)
            return items;
        PELK_TRY_ASSIGN(auto documents, self->stashedWork());
        for (const std::string& document : documents)
            items.emplace_back(document.begin(), document.end());
        return items;
    });
    session.setOnReadStash([self](const Bytes& item) -> Result<bool> {
        if (!self)
            return false;
        return self->readStashedWork(std::string_view(reinterpret_cast<const char*>(item.data()), item.size()));
    });
    session.setHasUnsavedWork([self] { return self && self->hasUnsavedWork(); });
    session.setOnStashMessage([self](const QString& message) {
        if (self)
            self->m_host.queueDraftMessage(message);
    });
}

bool EditController::unsavedDraft() const
{
    const std::optional<EditDraft>& draft = m_state.draft();
    // Waiting files count as unsaved even when nothing was typed; stashedWork then writes their
    // names without a draft.
    return draft && (draft->hasUnsavedTyping() || !draft->pendingAttachments.empty());
}

bool EditController::unsavedCapture() const
{
    return !m_state.capture().isEmpty() || !m_state.capturePending().empty() || !m_drops.unappendedDrops().empty();
}

bool EditController::hasUnsavedWork() const
{
    return unsavedDraft() || unsavedCapture() || !m_store.intakeNames().empty();
}

Result<std::vector<std::string>> EditController::stashedWork() const
{
    std::vector<DraftStashItem> items;
    std::optional<std::string> capture;
    if (!m_state.capture().isEmpty())
        capture = m_state.capture().toStdString();
    // An untouched scratch text is still in the scratch card.
    const std::optional<ScratchEdit>& scratchEdit = m_state.scratchEdit();
    if (capture && scratchEdit && *capture == scratchEdit->original)
        capture.reset();

    const std::optional<EditDraft>& draft = m_state.draft();
    if (draft && draft->hasUnsavedTyping()) {
        DraftStashItem item;
        item.draft = DraftStashItem::Draft(*draft);
        // When the draft was made from the text still in the capture, both go into one item. The
        // exchange empties capture, so the block below does not store the same text twice. If the
        // capture was changed since, the two become separate items.
        if (draft->capturedFrom && capture && *draft->capturedFrom == *capture)
            item.capture = std::exchange(capture, std::nullopt);
        items.push_back(std::move(item));
    }
    if (capture) {
        DraftStashItem item;
        item.capture = capture;
        if (scratchEdit)
            item.scratchEdit = DraftStashItem::ScratchEdit{.fieldID = scratchEdit->fieldID,
                                                           .original = scratchEdit->original,
                                                           .cameFromScratch = scratchEdit->cameFrom == HUDScreen::card};
        items.push_back(std::move(item));
    }
    // One item for each drop. On reading, the first one fills the capture, and the next gets false
    // for as long as text stands there.
    for (const auto& [id, drop] : m_drops.unappendedDrops()) {
        DraftStashItem item;
        item.capture = drop.text;
        item.destination = drop.destination;
        items.push_back(std::move(item));
    }
    if (!m_store.intakeNames().empty()) {
        DraftStashItem item;
        for (const auto& [id, name] : m_store.intakeNames())
            item.interruptedFiles.push_back(name.toStdString());
        // Sorted so that the list does not depend on the order in which the store holds its names.
        std::sort(item.interruptedFiles.begin(), item.interruptedFiles.end());
        items.push_back(std::move(item));
    }
    std::vector<std::string> waiting;
    // The draft and the capture can hold the same files, because a draft made from a capture
    // copies its list. Names are therefore merged: a, b in the draft and b, c in the capture give
    // a, b, c.
    auto note = [&waiting](const std::vector<PendingAttachment>& files) {
        for (const PendingAttachment& file : files)
            if (std::find(waiting.begin(), waiting.end(), file.fileName) == waiting.end())
                waiting.push_back(file.fileName);
    };
    if (draft)
        note(draft->pendingAttachments);
    note(m_state.capturePending());
    if (!waiting.empty())
        items.push_back(DraftStashItem{.interruptedFiles = std::move(waiting)});

    std::vector<std::string> documents;
    documents.reserve(items.size());
    for (const DraftStashItem& item : items)
        documents.push_back(item.document());
    return documents;
}

// False means that the place this document needs is taken, and that nothing was changed; an
// unreadable document comes back as an error.
Result<bool> EditController::readStashedWork(std::string_view document)
{
    PELK_TRY_ASSIGN(DraftStashItem item, DraftStashItem::fromDocument(document));
    // Both places are checked before anything changes.
    if (item.draft && m_state.draft())
        return false;
    if (item.capture && !m_state.capture().isEmpty())
        return false;
    if (item.draft)
        m_state.setDraft(item.draft->restored(m_store));
    if (item.capture) {
        m_state.setCapture(QString::fromStdString(*item.capture));
        std::optional<ScratchEdit> edit;
        if (item.scratchEdit) {
            const SharedCard scratch = m_store.scratch();
            const Uuid fieldID = item.scratchEdit->fieldID;
            // The scratch edit is restored only if its field still exists in the scratch card.
            // Otherwise the text comes back as an ordinary capture, and a null edit replaces
            // whatever was set before.
            if (scratch && std::any_of(scratch->fields.begin(), scratch->fields.end(), [&](const StashField& field) {
                    return field.id == fieldID;
                }))
                edit = ScratchEdit{fieldID, item.scratchEdit->original,
                                   item.scratchEdit->cameFromScratch ? HUDScreen::card : HUDScreen::search};
        }
        m_state.setScratchEdit(std::move(edit));
    }
    if (!item.interruptedFiles.empty()) {
        QStringList names;
        for (const std::string& name : item.interruptedFiles)
            names.push_back(QString::fromStdString(name));
        m_host.queueDraftMessage(m_desktop.strings.interruptedIntake(names));
    }
    std::optional<HUDScreen> resumeOn;
    // An open draft wins, even one that an earlier document restored: a document with just a
    // capture then still resumes on the editor. An item with nothing but file names leaves
    // resumeOn empty.
    if (item.draft || item.capture)
        resumeOn = m_state.draft() ? HUDScreen::edit : HUDScreen::capture;
    m_host.stashRestored(resumeOn);
    if (item.destination)
        m_host.queueDraftMessage(m_desktop.strings.say("unappendedDrop", QString::fromStdString(*item.destination)));
    return true;
}

} // namespace pelk
