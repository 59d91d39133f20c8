/*
 * Lets a test script a pending drop and see what was asked of it. Queries return the public
 * fields, which the test fills in; operations only append their name, and in some cases an
 * argument, to the call record. The bases are virtual, so several such doubles joined in one
 * object share a single record.
 */
#pragma once

#include "app/HUD/State/DropActions.h"
#include "tests/doubles/app/CallRecord.h"

namespace pelk::test {

// A pending drop answering from public fields, recording every operation.
class RecordingDropActions : public virtual DropActions, public virtual CallRecord {
public:
    // Empty until the test sets them: no query, no choices, no destination and no scratch chip.
    std::optional<QString> dropCardQueryValue;
    std::vector<int> dropChoicesValue;
    std::optional<int> dropDestinationIndexValue;
    std::vector<int> dropChipOrderValue;
    std::optional<int> scratchChipIndexValue;

    std::optional<QString> dropCardQuery() const override { return dropCardQueryValue; }
    void clearPendingDrop() override { record("clearPendingDrop"); }
    void setDropQuery(const QString& query) override { record("setDropQuery", query); }
    void createCardFromDrop() override { record("createCardFromDrop"); }
    void saveDropToScratch() override { record("saveDropToScratch"); }
    void removeLastPendingItem() override { record("removeLastPendingItem"); }
    std::vector<int> dropChoices() const override { return dropChoicesValue; }
    std::optional<int> dropDestinationIndex() const override { return dropDestinationIndexValue; }
    bool dropDestinationIsGone() const override { return false; }
    // Only logged: `dropDestinationIndex` keeps its answer until the test changes the field.
    void selectDropDestination(int chip) override { record("selectDropDestination", chip); }
    void saveDrop() override { record("saveDrop"); }
    void removePendingFile(const PendingAttachment& file) override
    {
        // The file name stands for the whole attachment in the record, so files with equal names
        // look alike there.
        record("removePendingFile", QString::fromStdString(file.fileName));
    }
    void removePendingText() override { record("removePendingText"); }
    std::vector<int> dropChipOrder() const override { return dropChipOrderValue; }
    std::optional<int> scratchChipIndex() const override { return scratchChipIndexValue; }
};

} // namespace pelk::test
