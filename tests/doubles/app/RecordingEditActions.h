/*
 * Plays the editing role for a test: the const queries hand back public fields, and each operation
 * adds its name and most of its arguments to the log that comes with CallRecord. The two halves
 * are not linked, so a recorded cancelCapture leaves captureValue as it was and a test that needs
 * state to follow sets it by hand. Both bases are virtual, so a class that joins this double with
 * other roles holds one CallRecord and gets one log in call order.
 */
#pragma once

#include "app/HUD/State/EditActions.h"
#include "tests/doubles/app/CallRecord.h"

namespace pelk::test {

// The editor, the capture screen and the templates, answering from public
// fields and recording every operation.
class RecordingEditActions : public virtual EditActions, public virtual CallRecord {
public:
    bool focusOnAttachment = false;
    QString captureValue;
    bool languageModelAvailableValue = false;
    bool editFieldCommandHandled = false;

    bool editFocusIsAttachment() const override { return focusOnAttachment; }
    QString capture() const override { return captureValue; }
    bool languageModelAvailable() const override { return languageModelAvailableValue; }

    void editSelectionOrNewCard() override { record("editSelectionOrNewCard"); }
    void beginEditingOpenCard() override { record("beginEditingOpenCard"); }
    void addFieldToOpenCard() override { record("addFieldToOpenCard"); }
    void addDraftField() override { record("addDraftField"); }
    void moveEditFocus(int step) override { record("moveEditFocus", step); }
    void moveDraftField(int step) override { record("moveDraftField", step); }
    // Logs under the same name as the one-step overload, so only the number of arguments tells
    // them apart: one for a step of 2, two for a move from 0 to 2.
    void moveDraftField(int from, int to) override { record("moveDraftField", from, to); }
    void cycleDraftFieldType(int step) override { record("cycleDraftFieldType", step); }
    void toggleDraftSensitive() override { record("toggleDraftSensitive"); }
    void deleteAtEditFocus() override { record("deleteAtEditFocus"); }
    void cancelEdit() override { record("cancelEdit"); }
    void commitEdit() override { record("commitEdit"); }
    void setEditFocus(const EditFocus& focus) override
    {
        // The kind is logged as its number, so an expected entry changes if the values behind it
        // are reordered.
        record("setEditFocus", int(focus.kind()), focus.id().toString());
    }
    bool handleEditFieldCommand(FieldCommand::Selector selector) override
    {
        // Logged whether or not the command is then reported as handled; the answer is false until
        // the test sets it.
        record("handleEditFieldCommand", int(selector));
        return editFieldCommandHandled;
    }
    void deleteDraftAttachment(const Uuid& attachmentID) override
    {
        record("deleteDraftAttachment", attachmentID.toString());
    }
    void removeWaitingFile(const PendingAttachment& file) override
    {
        // Only the file name is kept, so two waiting files of the same name leave equal entries.
        record("removeWaitingFile", QString::fromStdString(file.fileName));
    }

    void beginNewCard() override { record("beginNewCard"); }
    void commitCapture() override { record("commitCapture"); }
    void commitCaptureToScratch() override { record("commitCaptureToScratch"); }
    void cancelCapture() override { record("cancelCapture"); }
    void structureCapture() override { record("structureCapture"); }
    void structureCaptureWithModel() override { record("structureCaptureWithModel"); }
    void beginCard(const CardTemplate& cardTemplate) override { record("beginCard", cardTemplate.id); }
};

} // namespace pelk::test
