#pragma once

#include "app/HUD/State/HUDScreen.h"
#include "app/Model/CardList.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace pelk {

class QueryFieldEditor;

// The panel as its presenter runs it: which screen it shows and the query
// it holds, the footer's messages, its size, its closing, and the windows it
// opens beside itself. Main thread only.
class PanelActions {
public:
    virtual ~PanelActions() = default;

    // How long a footer message that is not sticky stays.
    static constexpr double flashSeconds = 1.4;

    virtual HUDScreen screen() const = 0;
    // The query as typed.
    virtual QString query() const = 0;
    // The screen the templates screen was opened from.
    virtual HUDScreen templatesCameFrom() const = 0;
    // The card the card screen shows; null when none is open or it is gone.
    virtual SharedCard openCard() const = 0;
    // Counts openings and closings; a delayed close checks it.
    virtual std::uint64_t dismissGeneration() const = 0;
    // The panel's first text field and its editor, for the key replay; null
    // while the panel has no content.
    virtual QueryFieldEditor* queryFieldEditor() = 0;

    // The panel stays open when the focus leaves it.
    virtual bool isPinned() const = 0;
    virtual void setPinned(bool pinned) = 0;

    virtual void setScreen(HUDScreen screen) = 0;
    virtual void setQuery(const QString& query) = 0;
    virtual void clearFooterMessage() = 0;
    virtual void clearOpenCard() = 0;
    // The rows for the current query (the default list when it is blank),
    // the selection on the first selectable row from the top, every
    // confirmation disarmed.
    virtual void resetSearchRows() = 0;

    virtual void backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) = 0;
    virtual void showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) = 0;
    virtual void leaveCard() = 0;
    // The trash screen; with an empty trash only a flash says so.
    virtual void showTrash() = 0;
    virtual void showTemplates() = 0;

    virtual void beep() = 0;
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

    // The screen is one of the lists the selection stands on.
    bool selectionIsOnScreen() const;
    // Back from the templates screen: to the capture text it was opened
    // from, else to search.
    void leaveTemplates();
};

} // namespace pelk
