#pragma once

#include "core/Model/PendingAttachment.h"

#include <QString>

#include <optional>
#include <vector>

namespace pelk {

// A pending drop of files or text and where it goes: the card query, the
// destinations offered as chips, saving and the remove buttons. Main thread
// only.
class DropActions {
public:
    virtual ~DropActions() = default;

    // The card query of the pending drop; none without a pending drop.
    virtual std::optional<QString> dropCardQuery() const = 0;
    virtual void clearPendingDrop() = 0;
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
};

} // namespace pelk
