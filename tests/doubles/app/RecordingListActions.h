/*
 * Plays the list role for a test: queries return public fields and operations go to the log with
 * their arguments. No operation changes a field, so the selection, the row ranges and the clearing
 * state stay as the test set them even after a delete or a move. The two hooks, for select and
 * copyText, are where a test can make state follow a call.
 */
#pragma once

#include "app/HUD/State/ListActions.h"
#include "tests/doubles/app/CallRecord.h"

#include <QImage>

#include <functional>

namespace pelk::test {

// The list screens' operations, answering from public fields and recording
// every operation.
class RecordingListActions : public virtual ListActions, public virtual CallRecord {
public:
    int selectedIndexValue = 0;
    // The optionals start empty, so a fresh double reports no selected row, no armed footer, no
    // attachment and no favorite or scratch rows, while the selected index is already 0.
    std::optional<HUDRow> selectedRowValue;
    std::optional<QString> armedFooterValue;
    std::optional<StashAttachment> selectedAttachmentValue;
    std::optional<RowRange> favoriteRowsValue;
    std::optional<RowRange> scratchRowsValue;
    ClipboardClearing clearingValue;
    bool scratchItemMoves = false;
    // Runs after `select` is recorded (a test may move its state there).
    std::function<void(int)> onSelect;
    // Runs after `copyText` is recorded (a test may hand it to a clipboard).
    std::function<void(const QString&, bool)> onCopyText;

    int selectedIndex() const override { return selectedIndexValue; }
    std::optional<HUDRow> selectedRow() const override { return selectedRowValue; }
    std::optional<QString> armedFooter() const override { return armedFooterValue; }
    std::optional<StashAttachment> selectedAttachment() const override { return selectedAttachmentValue; }
    std::optional<RowRange> favoriteRows() const override { return favoriteRowsValue; }
    bool canMoveSelectedScratchItem() const override { return scratchItemMoves; }
    std::optional<RowRange> scratchSectionRows() const override { return scratchRowsValue; }
    ClipboardClearing clipboardClearing() const override { return clearingValue; }
    // A null image for every file, with no log entry.
    QImage externalFileIcon(const RecentFile&) const override { return QImage(); }

    void select(int index) override
    {
        // The index is logged but not stored: after select(3), selectedIndex() still gives 0
        // unless the hook writes selectedIndexValue. Logging comes first, so entries caused by the
        // hook follow this one.
        record("select", index);
        // The hook is optional, and calling an empty std::function would throw.
        if (onSelect)
            onSelect(index);
    }
    void moveSelection(int step) override { record("moveSelection", step); }
    void moveSection(int step) override { record("moveSection", step); }
    void activateSelection() override { record("activateSelection"); }
    void dragOutSelection() override { record("dragOutSelection"); }
    void openSelectedAttachment() override { record("openSelectedAttachment"); }
    void setDraggingOut(bool dragging) override { record("setDraggingOut", dragging); }
    void openSelectedCard() override { record("openSelectedCard"); }
    void moveSelectedCard(int step) override { record("moveSelectedCard", step); }
    void moveFavorite(std::size_t from, std::size_t to) override { record("moveFavorite", from, to); }
    // Logged even while canMoveSelectedScratchItem() answers false; the double doesn't enforce
    // that condition, so an entry here shows that the caller went ahead.
    void moveSelectedScratchItem(int step) override { record("moveSelectedScratchItem", step); }
    void toggleFavoriteSelection(bool wholeCard) override { record("toggleFavoriteSelection", wholeCard); }
    void revealSelectedField() override { record("revealSelectedField"); }
    void popOutSelection() override { record("popOutSelection"); }
    void putSelectionInScratch() override { record("putSelectionInScratch"); }
    void keepScratchItemInCard() override { record("keepScratchItemInCard"); }
    void copyAllFields() override { record("copyAllFields"); }
    void moveCard(std::size_t from, std::size_t to) override { record("moveCard", from, to); }
    void restoreOverwritten(const Store::Overwritten& entry) override
    {
        // The entry is identified by name and value only, so two overwritten entries that agree in
        // both can't be told apart in the log. The std::string contents are read as UTF-8.
        record("restoreOverwritten", QString::fromStdString(entry.name), QString::fromStdString(entry.value));
    }
    void dismissOverwritten(const Store::Overwritten& entry) override
    {
        record("dismissOverwritten", QString::fromStdString(entry.name), QString::fromStdString(entry.value));
    }

    void copyText(const QString& text, bool sensitive) override
    {
        // The flag is logged as a word, while the hook gets the bool itself. Without a hook the
        // text goes nowhere but the log.
        record("copyText", text, sensitive ? "sensitive" : "plain");
        if (onCopyText)
            onCopyText(text, sensitive);
    }
    void recordUse(const Uuid& fieldID) override { record("recordUse", fieldID.toString()); }

    void deleteSelectedCard() override { record("deleteSelectedCard"); }
    void deleteSelectedField() override { record("deleteSelectedField"); }
    void deleteSelectedAttachment() override { record("deleteSelectedAttachment"); }
    // Like the deletions above, this leaves selectedRowValue and the row ranges alone; a test that
    // checks what the screen shows afterwards must update them.
    void purgeSelection() override { record("purgeSelection"); }
    void emptyTrash() override { record("emptyTrash"); }
    void restoreSelection() override { record("restoreSelection"); }
};

} // namespace pelk::test
