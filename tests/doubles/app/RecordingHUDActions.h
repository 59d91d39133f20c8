#pragma once

#include "app/HUD/HUDActions.h"
#include "app/HUD/QueryFieldEditor.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pelk::test {

// A controller that answers from public fields and writes down every
// operation run on it, in order, as text: "moveSection(-1)",
// "dismiss(true,false)", "flash(Held,sticky)". Noting activity is counted
// apart, since every key handler does it first.
class RecordingHUDActions final : public HUDActions {
public:
    // --- What the queries answer
    HUDScreen screenValue = HUDScreen::search;
    QString queryValue;
    int selectedIndexValue = 0;
    std::optional<HUDRow> selectedRowValue;
    std::optional<QString> armedFooterValue;
    bool locked = false;
    std::optional<QString> dropCardQueryValue;
    std::vector<int> dropChoicesValue;
    std::optional<int> dropDestinationIndexValue;
    std::vector<int> dropChipOrderValue;
    std::optional<int> scratchChipIndexValue;
    bool focusOnAttachment = false;
    QString captureValue;
    HUDScreen templatesCameFromValue = HUDScreen::search;
    std::optional<OnboardingStep> onboardingStepValue;
    std::optional<StashAttachment> selectedAttachmentValue;
    std::optional<RowRange> favoriteRowsValue;
    std::optional<RowRange> scratchRowsValue;
    ClipboardClearing clearingValue;
    bool scratchItemMoves = false;
    SharedCard openCardValue;
    std::uint64_t dismissGenerationValue = 0;
    bool previewVisible = false;
    QueryFieldEditor* editor = nullptr;
    double onboardingHeightValue = 0;
    bool arrowsWork = false;
    bool lockCanBeEnabled = false;
    bool pinned = false;
    bool delivering = false;
    bool hovered = false;
    bool interacted = false;
    // What the answering operations answer.
    bool fileIsThere = true;
    bool fileOpens = true;
    bool onboardingShortcutActs = false;
    bool onboardingCommandActs = false;
    bool onboardingMoves = false;
    bool keyHandled = true;

    // --- What happened
    std::vector<std::string> calls;
    bool editFieldCommandHandled = false;
    bool languageModelAvailableValue = false;
    int activityNotes = 0;
    // Runs after `select` is recorded (a test may move its state there).
    std::function<void(int)> onSelect;
    // Runs after `copyText` is recorded (a test may hand it to a clipboard).
    std::function<void(const QString&, bool)> onCopyText;
    // The completion of the last lease requested.
    std::function<void(std::shared_ptr<AttachmentLease>)> leaseCompletion;

    static std::string name(HUDScreen screen)
    {
        static const char* const names[] = {"idle", "locked", "search", "allCards", "card",
                                            "drop", "edit",   "capture", "trash",   "templates"};
        return names[static_cast<int>(screen)];
    }

    HUDScreen screen() const override { return screenValue; }
    QString query() const override { return queryValue; }
    int selectedIndex() const override { return selectedIndexValue; }
    std::optional<HUDRow> selectedRow() const override { return selectedRowValue; }
    std::optional<QString> armedFooter() const override { return armedFooterValue; }
    bool isLocked() const override { return locked; }
    std::optional<QString> dropCardQuery() const override { return dropCardQueryValue; }
    bool editFocusIsAttachment() const override { return focusOnAttachment; }
    QString capture() const override { return captureValue; }
    HUDScreen templatesCameFrom() const override { return templatesCameFromValue; }
    std::optional<OnboardingStep> onboardingStep() const override { return onboardingStepValue; }
    std::optional<StashAttachment> selectedAttachment() const override { return selectedAttachmentValue; }
    std::optional<RowRange> favoriteRows() const override { return favoriteRowsValue; }
    std::optional<RowRange> scratchSectionRows() const override { return scratchRowsValue; }
    ClipboardClearing clipboardClearing() const override { return clearingValue; }
    QImage externalFileIcon(const RecentFile&) const override { return QImage(); }
    bool canMoveSelectedScratchItem() const override { return scratchItemMoves; }
    SharedCard openCard() const override { return openCardValue; }
    std::uint64_t dismissGeneration() const override { return dismissGenerationValue; }
    bool previewIsVisible() const override { return previewVisible; }
    QueryFieldEditor* queryFieldEditor() override { return editor; }
    double onboardingHeight() const override { return onboardingHeightValue; }
    bool onboardingArrowsWork() const override { return arrowsWork; }
    bool canEnableOnboardingLock() const override { return lockCanBeEnabled; }

    bool isPinned() const override { return pinned; }
    void setPinned(bool on) override
    {
        pinned = on;
        record("setPinned", on);
    }
    bool deliveringClick() const override { return delivering; }
    void setDeliveringClick(bool on) override { delivering = on; }
    bool openedByHover() const override { return hovered; }
    bool userInteracted() const override { return interacted; }
    void setUserInteracted(bool on) override
    {
        interacted = on;
        record("setUserInteracted", on);
    }

    void setScreen(HUDScreen screen) override
    {
        screenValue = screen;
        calls.push_back("setScreen(" + name(screen) + ")");
    }
    void setQuery(const QString& query) override
    {
        queryValue = query;
        record("setQuery", query);
    }
    void clearFooterMessage() override { record("clearFooterMessage"); }
    void clearOpenCard() override { record("clearOpenCard"); }
    void clearPendingDrop() override { record("clearPendingDrop"); }
    void resetSearchRows() override { record("resetSearchRows"); }

    bool handleKeyDown(const KeyPress& key) override
    {
        record("handleKeyDown", key.characters, delivering ? "clicked" : "typed");
        return keyHandled;
    }
    bool handleKeyEquivalent(const KeyPress& key) override
    {
        record("handleKeyEquivalent", key.characters, delivering ? "clicked" : "typed");
        return keyHandled;
    }
    bool handleQueryFieldCommand(const FieldCommand&) override
    {
        record("handleQueryFieldCommand");
        return keyHandled;
    }
    bool handleDropFieldCommand(const FieldCommand&) override
    {
        record("handleDropFieldCommand");
        return keyHandled;
    }
    void beginTypingInQueryField(const std::optional<KeyPress>& key) override
    {
        record("beginTypingInQueryField", key ? key->characters : QStringLiteral("none"));
    }

    void noteActivity() override { ++activityNotes; }
    void stopHoverWatch() override { record("stopHoverWatch"); }
    void beep() override { record("beep"); }
    void lockNow() override { record("lockNow"); }
    void beginUnlock() override { record("beginUnlock"); }
    void recoverFromLockScreen() override { record("recoverFromLockScreen"); }
    void openSettings() override { record("openSettings"); }
    void openBackupSettings() override { record("openBackupSettings"); }
    void openScratchpad() override { record("openScratchpad"); }
    void openKeymap() override { record("openKeymap"); }
    void setPanelContentHeight(double height) override { record("setPanelContentHeight", height); }
    void dismiss(bool restoreFocus, bool preservePendingDrop) override
    {
        record("dismiss", restoreFocus, preservePendingDrop);
    }
    void closeAfterCopy(double delay) override { record("closeAfterCopy", delay); }
    void flash(const QString& text, bool sticky, double seconds) override
    {
        if (sticky)
            record("flash", text, "sticky");
        else
            record("flash", text, seconds);
    }
    void refreshDefaultList() override { record("refreshDefaultList"); }

    void select(int index) override
    {
        record("select", index);
        if (onSelect)
            onSelect(index);
    }
    void moveSelection(int step) override { record("moveSelection", step); }
    void moveSection(int step) override { record("moveSection", step); }
    void activateSelection() override { record("activateSelection"); }
    void dragOutSelection() override { record("dragOutSelection"); }
    void openSelectedCard() override { record("openSelectedCard"); }
    void backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override
    {
        record("backToSearch", standingOn.value_or("none"), orOn.value_or("none"));
    }
    void showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override
    {
        record("showAllCards", standingOn.value_or("none"), orOn.value_or("none"));
    }
    void leaveCard() override { record("leaveCard"); }
    void showTrash() override { record("showTrash"); }
    void moveSelectedCard(int step) override { record("moveSelectedCard", step); }
    void moveFavorite(std::size_t from, std::size_t to) override { record("moveFavorite", from, to); }
    void moveCard(std::size_t from, std::size_t to) override { record("moveCard", from, to); }
    void restoreOverwritten(const Store::Overwritten& entry) override
    {
        record("restoreOverwritten", QString::fromStdString(entry.name), QString::fromStdString(entry.value));
    }
    void dismissOverwritten(const Store::Overwritten& entry) override
    {
        record("dismissOverwritten", QString::fromStdString(entry.name), QString::fromStdString(entry.value));
    }
    void moveSelectedScratchItem(int step) override { record("moveSelectedScratchItem", step); }
    void toggleFavoriteSelection(bool wholeCard) override { record("toggleFavoriteSelection", wholeCard); }
    void revealSelectedField() override { record("revealSelectedField"); }
    void popOutSelection() override { record("popOutSelection"); }
    void putSelectionInScratch() override { record("putSelectionInScratch"); }
    void keepScratchItemInCard() override { record("keepScratchItemInCard"); }
    void copyAllFields() override { record("copyAllFields"); }

    bool stillThere(const RecentFile& file) override
    {
        record("stillThere", file.url.string());
        return fileIsThere;
    }
    bool openFile(const std::filesystem::path& file) override
    {
        record("openFile", file.string());
        return fileOpens;
    }
    void openField(const StashField& field) override { record("openField", field.name); }
    void openSelectionInDefaultApp() override { record("openSelectionInDefaultApp"); }
    void copyExternalFile(const RecentFile& file) override { record("copyExternalFile", file.url.string()); }
    void copyExternalPath(const RecentFile& file) override { record("copyExternalPath", file.url.string()); }
    void copyText(const QString& text, bool sensitive) override
    {
        record("copyText", text, sensitive ? "sensitive" : "plain");
        if (onCopyText)
            onCopyText(text, sensitive);
    }
    void recordUse(const Uuid& fieldID) override { record("recordUse", fieldID.toString()); }
    void setDraggingOut(bool dragging) override { record("setDraggingOut", dragging); }
    void requestLease(const StashAttachment& attachment, AttachmentPurpose purpose,
                      std::function<void(std::shared_ptr<AttachmentLease>)> completion) override
    {
        record("requestLease", attachment.title, purpose == AttachmentPurpose::preview ? "preview" : "other");
        leaseCompletion = std::move(completion);
    }
    void presentPreview(const std::filesystem::path& file) override { record("presentPreview", file.string()); }
    void presentPreview(std::shared_ptr<AttachmentLease> lease) override
    {
        record("presentPreview", lease ? lease->url().string() : std::string("none"));
    }
    void dismissPreview() override { record("dismissPreview"); }

    void deleteSelectedCard() override { record("deleteSelectedCard"); }
    void deleteSelectedField() override { record("deleteSelectedField"); }
    void deleteSelectedAttachment() override { record("deleteSelectedAttachment"); }
    void purgeSelection() override { record("purgeSelection"); }
    void emptyTrash() override { record("emptyTrash"); }
    void restoreSelection() override { record("restoreSelection"); }

    void editSelectionOrNewCard() override { record("editSelectionOrNewCard"); }
    void beginEditingOpenCard() override { record("beginEditingOpenCard"); }
    void addFieldToOpenCard() override { record("addFieldToOpenCard"); }
    void addDraftField() override { record("addDraftField"); }
    void moveEditFocus(int step) override { record("moveEditFocus", step); }
    void moveDraftField(int step) override { record("moveDraftField", step); }
    void cycleDraftFieldType(int step) override { record("cycleDraftFieldType", step); }
    void toggleDraftSensitive() override { record("toggleDraftSensitive"); }
    void deleteAtEditFocus() override { record("deleteAtEditFocus"); }
    void cancelEdit() override { record("cancelEdit"); }
    void commitEdit() override { record("commitEdit"); }

    void beginNewCard() override { record("beginNewCard"); }
    void commitCapture() override { record("commitCapture"); }
    void commitCaptureToScratch() override { record("commitCaptureToScratch"); }
    void cancelCapture() override { record("cancelCapture"); }
    void structureCapture() override { record("structureCapture"); }
    void structureCaptureWithModel() override { record("structureCaptureWithModel"); }
    void showTemplates() override { record("showTemplates"); }
    void beginCard(const CardTemplate& cardTemplate) override { record("beginCard", cardTemplate.id); }

    void setEditFocus(const EditFocus& focus) override { record("setEditFocus", int(focus.kind()), focus.id().toString()); }
    bool handleEditFieldCommand(FieldCommand::Selector selector) override
    {
        record("handleEditFieldCommand", int(selector));
        return editFieldCommandHandled;
    }
    void moveDraftField(int from, int to) override { record("moveDraftField", from, to); }
    void deleteDraftAttachment(const Uuid& attachmentID) override { record("deleteDraftAttachment", attachmentID.toString()); }
    void removeWaitingFile(const PendingAttachment& file) override
    {
        record("removeWaitingFile", QString::fromStdString(file.fileName));
    }
    bool languageModelAvailable() const override { return languageModelAvailableValue; }

    void setDropQuery(const QString& query) override { record("setDropQuery", query); }
    void createCardFromDrop() override { record("createCardFromDrop"); }
    void saveDropToScratch() override { record("saveDropToScratch"); }
    std::vector<int> dropChoices() const override { return dropChoicesValue; }
    std::optional<int> dropDestinationIndex() const override { return dropDestinationIndexValue; }
    bool dropDestinationIsGone() const override { return false; }
    void selectDropDestination(int chip) override { record("selectDropDestination", chip); }
    void saveDrop() override { record("saveDrop"); }
    std::vector<int> dropChipOrder() const override { return dropChipOrderValue; }
    std::optional<int> scratchChipIndex() const override { return scratchChipIndexValue; }
    void removePendingFile(const PendingAttachment& file) override
    {
        record("removePendingFile", QString::fromStdString(file.fileName));
    }
    void removePendingText() override { record("removePendingText"); }
    void removeLastPendingItem() override { record("removeLastPendingItem"); }

    bool handleOnboardingShortcut(const QString& character, std::uint32_t) override
    {
        if (onboardingShortcutActs)
            record("handleOnboardingShortcut", character);
        return onboardingShortcutActs;
    }
    bool handleOnboardingCommand(const QString& character, std::uint32_t) override
    {
        if (onboardingCommandActs)
            record("handleOnboardingCommand", character);
        return onboardingCommandActs;
    }
    bool moveOnboarding(bool forward, std::uint32_t) override
    {
        if (onboardingMoves)
            record("moveOnboarding", forward);
        return onboardingMoves;
    }
    void enableOnboardingLock() override { record("enableOnboardingLock"); }
    void trashOnboardingSamples() override { record("trashOnboardingSamples"); }

private:
    static std::string text(const std::string& value) { return value; }
    static std::string text(const char* value) { return value; }
    static std::string text(const QString& value) { return value.toStdString(); }
    static std::string text(bool value) { return value ? "true" : "false"; }
    static std::string text(int value) { return std::to_string(value); }
    static std::string text(std::size_t value) { return std::to_string(value); }
    static std::string text(double value) { return QString::number(value).toStdString(); }

    template <class... Args> void record(const char* operation, const Args&... args)
    {
        std::string line = operation;
        if constexpr (sizeof...(Args) > 0) {
            line += '(';
            bool first = true;
            ((line += (first ? "" : ","), line += text(args), first = false), ...);
            line += ')';
        }
        calls.push_back(std::move(line));
    }
};

} // namespace pelk::test
