#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which every core header reaches; it reads only the class
// below, and the code it generates includes this header whole.
#ifndef Q_MOC_RUN
#include "app/HUD/EditFocus.h"
#include "app/HUD/FieldCommand.h"
#include "app/HUD/HUDScreen.h"
#include "app/HUD/ShortcutChord.h"
#include "app/Model/CardList.h"
#include "app/Model/CardTemplate.h"
#include "app/Model/HUDRow.h"
#include "app/Model/OnboardingStep.h"
#include "app/Model/RecentFile.h"
#include "app/Model/Store.h"
#include "app/Platform/KeyPress.h"

#include "core/Attachments/AttachmentLease.h"
#include "core/Model/PendingAttachment.h"
#include "core/Model/StashAttachment.h"
#include "core/Model/StashField.h"

#include <filesystem>
#endif

namespace pelk {

class HUDOnboarding;
class QueryFieldEditor;

// Everything the panel's key tables, its deferred callbacks and its views
// ask of the panel's controller: what they read of its state and every
// operation they run. The controller implements it; the tables and the
// views hold only this, so that they are tested against a recording double
// and never see the controller's own wiring.
//
// A callback that may outlive the controller holds it as a
// QPointer<HUDActions> and does nothing once it is gone. Main thread only.
class HUDActions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~HUDActions() override = default;

    // How long a footer message that is not sticky stays.
    static constexpr double flashSeconds = 1.4;

    // A range of rows, from `lower` up to but not including `upper`.
    struct RowRange {
        std::size_t lower = 0;
        std::size_t upper = 0;
        friend bool operator==(const RowRange&, const RowRange&) = default;
    };

    // --- The state the tables and the views read

    virtual HUDScreen screen() const = 0;
    // The query as typed.
    virtual QString query() const = 0;
    virtual int selectedIndex() const = 0;
    // The row at the selected index; none when the index stands outside
    // the rows.
    virtual std::optional<HUDRow> selectedRow() const = 0;
    // The footer text of the armed two-press confirmation; none when none
    // is armed.
    virtual std::optional<QString> armedFooter() const = 0;
    // The drawer is locked by the app lock.
    virtual bool isLocked() const = 0;
    // The card query of the pending drop; none without a pending drop.
    virtual std::optional<QString> dropCardQuery() const = 0;
    // The edit draft's focus stands on one of its attachments.
    virtual bool editFocusIsAttachment() const = 0;
    // The capture screen's text.
    virtual QString capture() const = 0;
    // The screen the templates screen was opened from.
    virtual HUDScreen templatesCameFrom() const = 0;
    // The step of the in-panel lessons; none without lessons or step.
    virtual std::optional<OnboardingStep> onboardingStep() const = 0;
    // The attachment the selection or the editor's focus stands for.
    virtual std::optional<StashAttachment> selectedAttachment() const = 0;
    // The favourites section of the default list (blank query on the search
    // screen only).
    virtual std::optional<RowRange> favoriteRows() const = 0;
    // The selected row is a scratch item that may move: the list is the
    // blank-query default list, or the open card is the scratch card.
    virtual bool canMoveSelectedScratchItem() const = 0;
    // The run of rows holding the scratch card's items: in the blank-query
    // default list, or on the card screen of the scratch card.
    virtual std::optional<RowRange> scratchSectionRows() const = 0;
    // The clipboard's clearing of copied text, as the settings hold it.
    struct ClipboardClearing {
        bool enabled = false;
        double seconds = 0;
    };
    virtual ClipboardClearing clipboardClearing() const = 0;
    // The cached icon of a recently touched file; a null image when none is.
    virtual QImage externalFileIcon(const RecentFile& file) const = 0;
    // The card the card screen shows; null when none is open or it is gone.
    virtual SharedCard openCard() const = 0;
    // Counts openings and closings; a delayed close checks it.
    virtual std::uint64_t dismissGeneration() const = 0;
    // The preview window is open.
    virtual bool previewIsVisible() const = 0;
    // The panel's first text field and its editor, for the key replay; null
    // while the panel has no content.
    virtual QueryFieldEditor* queryFieldEditor() = 0;

    // The lessons' row: its reserved height, whether ⌘← and ⌘→ step the
    // lessons here, and whether the lessons may offer to turn the app lock on.
    virtual double onboardingHeight() const = 0;
    virtual bool onboardingArrowsWork() const = 0;
    virtual bool canEnableOnboardingLock() const = 0;

    // --- The controller's flags

    // The panel stays open when the focus leaves it.
    virtual bool isPinned() const = 0;
    virtual void setPinned(bool pinned) = 0;
    // A key made from a click on a key hint is being delivered.
    virtual bool deliveringClick() const = 0;
    virtual void setDeliveringClick(bool delivering) = 0;
    // The panel was opened by hovering at the top edge, and the user has
    // touched a key or a button since.
    virtual bool openedByHover() const = 0;
    virtual bool userInteracted() const = 0;
    virtual void setUserInteracted(bool interacted) = 0;

    // --- Writes to the state

    virtual void setScreen(HUDScreen screen) = 0;
    virtual void setQuery(const QString& query) = 0;
    virtual void clearFooterMessage() = 0;
    virtual void clearOpenCard() = 0;
    virtual void clearPendingDrop() = 0;
    // The rows for the current query (the default list when it is blank),
    // the selection on the first selectable row from the top, every
    // confirmation disarmed.
    virtual void resetSearchRows() = 0;

    // --- The keys, as the views hand them on

    virtual bool handleKeyDown(const KeyPress& key) = 0;
    virtual bool handleKeyEquivalent(const KeyPress& key) = 0;
    virtual bool handleQueryFieldCommand(const FieldCommand& command) = 0;
    virtual bool handleDropFieldCommand(const FieldCommand& command) = 0;
    // Moves typing that began on another screen into the query field,
    // replaying `key` there.
    virtual void beginTypingInQueryField(const std::optional<KeyPress>& key) = 0;

    // --- Activity, the lock, windows

    // Re-arms the app lock's idle timer.
    virtual void noteActivity() = 0;
    // Ends the watch that closes a panel opened by hovering when the pointer
    // leaves it.
    virtual void stopHoverWatch() = 0;
    virtual void beep() = 0;
    virtual void lockNow() = 0;
    virtual void beginUnlock() = 0;
    virtual void recoverFromLockScreen() = 0;
    virtual void openSettings() = 0;
    virtual void openBackupSettings() = 0;
    virtual void openScratchpad() = 0;
    virtual void openKeymap() = 0;
    virtual void setPanelContentHeight(double height) = 0;
    virtual void dismiss(bool restoreFocus, bool preservePendingDrop) = 0;
    // Closes the panel after `delay` seconds unless it was closed or opened
    // meanwhile.
    virtual void closeAfterCopy(double delay) = 0;
    // Shows `text` in the footer; a message that is not sticky goes after
    // `seconds`.
    virtual void flash(const QString& text, bool sticky, double seconds) = 0;
    virtual void refreshDefaultList() = 0;

    // --- Selection and the list screens

    // Puts the selection on `index`: notes activity, ends the hover watch;
    // ignores an index outside the rows or on a section header; a new index
    // disarms first.
    virtual void select(int index) = 0;
    virtual void moveSelection(int step) = 0;
    virtual void moveSection(int step) = 0;
    // Return: the current screen's main action for its selection.
    virtual void activateSelection() = 0;
    // Option-Return: drags the selected attachment out.
    virtual void dragOutSelection() = 0;
    virtual void openSelectedCard() = 0;
    virtual void backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) = 0;
    virtual void showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) = 0;
    virtual void leaveCard() = 0;
    // The trash screen; with an empty trash only a flash says so.
    virtual void showTrash() = 0;
    virtual void moveSelectedCard(int step) = 0;
    // Offsets within the favourites section.
    virtual void moveFavorite(std::size_t from, std::size_t to) = 0;
    virtual void moveSelectedScratchItem(int step) = 0;
    virtual void toggleFavoriteSelection(bool wholeCard) = 0;
    virtual void revealSelectedField() = 0;
    virtual void popOutSelection() = 0;
    virtual void putSelectionInScratch() = 0;
    virtual void keepScratchItemInCard() = 0;
    virtual void copyAllFields() = 0;
    // Moves the card at row `from` of the all-cards list to row `to`.
    virtual void moveCard(std::size_t from, std::size_t to) = 0;
    // A value a sync replaced, as the card screen notes it under its field:
    // put back (the note goes once the write succeeded), or forgotten.
    virtual void restoreOverwritten(const Store::Overwritten& entry) = 0;
    virtual void dismissOverwritten(const Store::Overwritten& entry) = 0;

    // --- Files and attachments

    // Whether the file is still at its path; when not, says so in the
    // footer and rebuilds the default list.
    virtual bool stillThere(const RecentFile& file) = 0;
    // Opens the file in its default application; whether it opened.
    virtual bool openFile(const std::filesystem::path& file) = 0;
    virtual void openField(const StashField& field) = 0;
    virtual void openSelectionInDefaultApp() = 0;
    virtual void copyExternalFile(const RecentFile& file) = 0;
    virtual void copyExternalPath(const RecentFile& file) = 0;
    // Puts text on the clipboard, marked for password managers when
    // sensitive.
    virtual void copyText(const QString& text, bool sensitive) = 0;
    // Counts a use of the field for the default list's recent cards.
    virtual void recordUse(const Uuid& fieldID) = 0;
    // An attachment is being dragged out of the panel: losing the focus
    // meanwhile does not close it.
    virtual void setDraggingOut(bool dragging) = 0;
    // Asks for a decrypted copy of the attachment; `completion` gets the
    // lease once it is ready.
    virtual void requestLease(const StashAttachment& attachment, AttachmentPurpose purpose,
                              std::function<void(std::shared_ptr<AttachmentLease>)> completion) = 0;
    virtual void presentPreview(const std::filesystem::path& file) = 0;
    // Shows the lease's copy and holds the lease until the preview closes.
    virtual void presentPreview(std::shared_ptr<AttachmentLease> lease) = 0;
    virtual void dismissPreview() = 0;

    // --- Two-press deletions: the first press arms, the second performs

    virtual void deleteSelectedCard() = 0;
    virtual void deleteSelectedField() = 0;
    virtual void deleteSelectedAttachment() = 0;
    virtual void purgeSelection() = 0;
    virtual void emptyTrash() = 0;
    virtual void restoreSelection() = 0;

    // --- Editing

    virtual void editSelectionOrNewCard() = 0;
    virtual void beginEditingOpenCard() = 0;
    virtual void addFieldToOpenCard() = 0;
    virtual void addDraftField() = 0;
    virtual void moveEditFocus(int step) = 0;
    virtual void moveDraftField(int step) = 0;
    virtual void cycleDraftFieldType(int step) = 0;
    virtual void toggleDraftSensitive() = 0;
    virtual void deleteAtEditFocus() = 0;
    virtual void cancelEdit() = 0;
    virtual void commitEdit() = 0;

    // --- Capture and templates

    virtual void beginNewCard() = 0;
    virtual void commitCapture() = 0;
    virtual void commitCaptureToScratch() = 0;
    virtual void cancelCapture() = 0;
    virtual void structureCapture() = 0;
    virtual void structureCaptureWithModel() = 0;
    virtual void showTemplates() = 0;
    // Starts a new card from the template.
    virtual void beginCard(const CardTemplate& cardTemplate) = 0;

    // --- The edit and capture screens

    virtual void setEditFocus(const EditFocus& focus) = 0;
    // A text command of an editor line; whether it was handled.
    virtual bool handleEditFieldCommand(FieldCommand::Selector selector) = 0;
    // Moves the draft field at `from` to `to`; equal indices change nothing.
    virtual void moveDraftField(int from, int to) = 0;
    // The first press arms the deletion, the second performs it.
    virtual void deleteDraftAttachment(const Uuid& attachmentID) = 0;
    virtual void removeWaitingFile(const PendingAttachment& file) = 0;
    // The on-device language model can structure a capture.
    virtual bool languageModelAvailable() const = 0;

    // --- Drops

    virtual void setDropQuery(const QString& query) = 0;
    virtual void createCardFromDrop() = 0;
    virtual void saveDropToScratch() = 0;
    virtual void removeLastPendingItem() = 0;
    // The destinations offered for the drop's filter, as chips (the store's
    // cards by position, n a new card, n + 1 the scratch section); never
    // empty. The chip of the chosen destination, none when there is none or
    // its card went; whether the chosen card went.
    virtual std::vector<int> dropChoices() const = 0;
    virtual std::optional<int> dropDestinationIndex() const = 0;
    virtual bool dropDestinationIsGone() const = 0;
    virtual void selectDropDestination(int chip) = 0;
    // Return on the drop screen: saves into the chosen destination.
    virtual void saveDrop() = 0;
    // The drop screen's remove buttons.
    virtual void removePendingFile(const PendingAttachment& file) = 0;
    virtual void removePendingText() = 0;
    // Every chip offered for the drop, unfiltered, in display order; the
    // scratch section's chip, none when it is not offered.
    virtual std::vector<int> dropChipOrder() const = 0;
    virtual std::optional<int> scratchChipIndex() const = 0;

    // --- The lessons' keys and buttons; each answers whether it acted

    virtual bool handleOnboardingShortcut(const QString& character, std::uint32_t modifiers) = 0;
    virtual bool handleOnboardingCommand(const QString& character, std::uint32_t modifiers) = 0;
    virtual bool moveOnboarding(bool forward, std::uint32_t modifiers) = 0;
    virtual void enableOnboardingLock() = 0;
    virtual void trashOnboardingSamples() = 0;

    // --- Rules over the operations above, shared by the tables and the views

    // What every key handler and every band button does first: notes
    // activity for the idle lock, and marks a panel opened by hovering as
    // used, so that it no longer closes when the pointer leaves it.
    void noteInteraction();
    // The screen is one of the lists the selection stands on.
    bool selectionIsOnScreen() const;
    // The selected row is a recently touched file, or the selection stands
    // for an attachment.
    bool selectionCanQuickLook() const;
    // Back from the templates screen: to the capture text it was opened
    // from, else to search.
    void leaveTemplates();
    // Replays a clicked chord through the key tables: with ⌘ as a key
    // equivalent, else as a key-down, with `deliveringClick` set meanwhile.
    void performShortcut(const ShortcutChord& chord);
    // Text selected in a row was copied. Taken from a field's value
    // (`valueOf`), it counts as a copy of the field: marked sensitive when
    // the field is, a recorded use, the lessons told; from a name or title
    // it is plain text. Either way "copied" shows and the panel stays.
    void copySelectedText(const QString& text, const StashField* valueOf, HUDOnboarding* onboarding);
};

} // namespace pelk
