#pragma once

#include "app/HUD/State/EditFocus.h"
#include "app/HUD/State/FieldCommand.h"
#include "app/Model/CardTemplate.h"

#include "core/Model/PendingAttachment.h"

#include <QString>

namespace pelk {

// Writing cards: the editor over a draft (its fields, focus and files), the
// capture screen with its structuring, and new cards from templates. Main
// thread only.
class EditActions {
public:
    virtual ~EditActions() = default;

    // The edit draft's focus stands on one of its attachments.
    virtual bool editFocusIsAttachment() const = 0;
    // The capture screen's text.
    virtual QString capture() const = 0;
    // The on-device language model can structure a capture.
    virtual bool languageModelAvailable() const = 0;

    virtual void editSelectionOrNewCard() = 0;
    virtual void beginEditingOpenCard() = 0;
    virtual void addFieldToOpenCard() = 0;
    virtual void addDraftField() = 0;
    virtual void moveEditFocus(int step) = 0;
    virtual void moveDraftField(int step) = 0;
    // Moves the draft field at `from` to `to`; equal indices change nothing.
    virtual void moveDraftField(int from, int to) = 0;
    virtual void cycleDraftFieldType(int step) = 0;
    virtual void toggleDraftSensitive() = 0;
    virtual void deleteAtEditFocus() = 0;
    virtual void cancelEdit() = 0;
    virtual void commitEdit() = 0;
    virtual void setEditFocus(const EditFocus& focus) = 0;
    // A text command of an editor line; whether it was handled.
    virtual bool handleEditFieldCommand(FieldCommand::Selector selector) = 0;
    // The first press arms the deletion, the second performs it.
    virtual void deleteDraftAttachment(const Uuid& attachmentID) = 0;
    virtual void removeWaitingFile(const PendingAttachment& file) = 0;

    virtual void beginNewCard() = 0;
    virtual void commitCapture() = 0;
    virtual void commitCaptureToScratch() = 0;
    virtual void cancelCapture() = 0;
    virtual void structureCapture() = 0;
    virtual void structureCaptureWithModel() = 0;
    // Starts a new card from the template.
    virtual void beginCard(const CardTemplate& cardTemplate) = 0;
};

} // namespace pelk
