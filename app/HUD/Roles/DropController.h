#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which every core header reaches.
#ifndef Q_MOC_RUN
#include "app/HUD/Roles/DroppedItems.h"
#include "app/HUD/State/DropActions.h"
#include "app/HUD/State/HUDScreen.h"
#include "app/HUD/State/PendingDrop.h"
#include "app/Model/AttachmentIntakeResult.h"
#include "app/Platform/DropPanel.h"
#include "app/Platform/Screens.h"

#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#endif

namespace pelk {

class AppLock;
class DropCatcher;
class DropChoiceIndex;
class DropPanels;
class HUDState;
class HUDWindow;
class PanelActions;
class Preferences;
class RecentFileList;
class SecurityScopeRegistry;
class Store;
class Strings;
class TopEdgeTrigger;
class WatchActions;
struct StashCard;

// The panel's drops: files and text dragged onto the panel, onto the
// catcher laid over it or to the top edge of a screen, and text handed over
// from the scratchpad, become the drop screen's pending drop, which is saved
// into the scratch card, a new card or a chosen card. It owns the catcher
// and the top-edge windows, the wait for a drop that does not come, the
// screen to go back to when a drag leaves, and the texts still on their way
// into a card. The pending drop itself lives in the panel's state. Main
// thread only; every delay goes through the main queue.
class DropController final : public QObject, public DropActions {
    Q_OBJECT

public:
    // What a drop asks of the panel: its showing and placing. The panel's
    // presenter answers.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual bool isShown() const = 0;
        // The screen the panel is on, else the one under the pointer.
        virtual std::optional<ScreenInfo> panelScreen() const = 0;
        virtual QRectF visiblePanelRect() const = 0;
        // The screen the panel reopens on, as its last close left it.
        virtual std::optional<HUDScreen> resumePoint() const = 0;
        virtual void present(bool takeFocus) = 0;
        // Opens the panel on `screen`, taking the keyboard.
        virtual void presentOn(const ScreenInfo& screen) = 0;
        virtual void showSearch(bool automatic) = 0;
        virtual void claimKeyboardFocus() = 0;
        // A failure of an intake that ended after the panel closed, for the
        // footer at the next opening.
        virtual void queueIntakeFailure(const QString& description) = 0;
    };

    // What a drop asks of the roles made after it, which the composer
    // relays: the list's rows dragged out, the hover watch, and the
    // editor's open draft, which takes dropped files in place of the drop
    // screen.
    class Peers {
    public:
        virtual ~Peers() = default;
        // An attachment is being dragged out of the panel.
        virtual bool isDraggingOut() const = 0;
        // A drag came: the panel no longer counts as opened by hovering, so
        // the pointer leaving it does not close it.
        virtual void holdOpenForDrag() = 0;
        virtual bool takesFilesIntoDraft() const = 0;
        virtual void addWaitingFiles(const std::vector<std::filesystem::path>& files) = 0;
        // Opens the editor on a new card made from dropped text, its title
        // focused for naming.
        virtual void editNewCard(const StashCard& card) = 0;
    };

    // What the drops run on. References outlive the controller; where the
    // drop panels can make no window, drags reach only the panel itself.
    struct Desktop {
        MainQueue& queue;
        const Clock& clock;
        const Strings& strings;
        Preferences& preferences;
        HUDWindow& window;
        Screens& screens;
        // Grants to dropped files that came from a folder the user opened.
        SecurityScopeRegistry& securityScopes;
        DropPanels& dropPanels;
        // The folder accesses under which recent files are taken.
        RecentFileList& recentFiles;
        std::function<void(std::string_view)> log;
    };

    static constexpr double dropWaitSeconds = 6;
    static constexpr double dropCloseSeconds = 0.6;
    static constexpr double dragExitGraceSeconds = 0.1;

    DropController(Store& store, AppLock& lock, HUDState& state, Desktop desktop, PanelActions& panel,
                   WatchActions& watch, Panel& host, Peers& peers, QObject* parent = nullptr);
    ~DropController() override;

    // Makes the catcher and the top-edge windows; nothing without drop panels.
    void wire();

    // --- DropActions
    std::optional<QString> dropCardQuery() const override;
    void clearPendingDrop() override;
    void setDropQuery(const QString& query) override;
    void createCardFromDrop() override;
    void saveDropToScratch() override;
    void removeLastPendingItem() override;
    std::vector<int> dropChoices() const override;
    std::optional<int> dropDestinationIndex() const override;
    bool dropDestinationIsGone() const override;
    void selectDropDestination(int chip) override;
    void saveDrop() override;
    void removePendingFile(const PendingAttachment& file) override;
    void removePendingText() override;
    std::vector<int> dropChipOrder() const override;
    std::optional<int> scratchChipIndex() const override;

    // --- The intake
    // A carried drag reached the top edge of `screen` or entered the panel:
    // the drop screen shows there and waits 6 s for the drop.
    void prepareForDrop(const ScreenInfo& screen);
    // Dropped files and text, from the panel, the catcher or the top edge;
    // whether the drop was taken, which the drag's source is told. A drop
    // that is not taken says why, but for one of nothing at all (no files,
    // blank text), which only `DroppedItems` reports.
    bool receiveDrop(const std::vector<std::filesystem::path>& files);
    bool receiveDrop(const QString& text);
    bool receiveDrop(const DroppedItems& items);
    // Says why a drop gives nothing to take.
    void refuseDrop(DroppedItems::Refusal refusal);
    // Says the text is over the capture box's limit.
    void refuseTooLargeText();
    // Says why no drop is taken now (locked, or writing), where the drop
    // came without being read.
    void refuseDropNow();
    // An item of the scratch card, to be moved into a card from the drop
    // screen.
    void keepScratchItem(PendingDrop::ScratchItem item);
    // Text from the scratchpad window: shown on the drop screen, or put
    // straight into the scratch section; each first asks the app lock.
    void keepScratchpadText(const QString& text, const Uuid& handOver, std::function<void()> refused);
    void putScratchpadTextInScratch(const QString& text, std::function<void()> refused, std::function<void(bool)> done);
    // Takes files into the scratch card; `then` runs first when the intake
    // is done with them.
    void putInScratch(const std::vector<PendingAttachment>& files, const QString& name, std::function<void()> then);
    // A drag left the catcher: an empty drop screen gives way to the screen
    // the panel showed before the drag.
    void dragExited();
    // For the drop target around the panel's content: the catcher's rules
    // (the catcher is not shown where it would hide the panel), or, without
    // a catcher, plain drops.
    DropPanel::Handlers panelDropHandlers();
    // Not locked, not writing, not saving a drop, not dragging out.
    bool acceptsDrop() const;
    // A carried drag of files or text ended (the carry watch's finding):
    // the catcher lets it go.
    void carryEnded();

    // --- Destinations
    std::optional<int> dropChipIndex(const std::optional<PendingDrop::Destination>& destination) const;
    PendingDrop::Destination dropDestination(int chip) const;

    // --- The panel's life
    // Places the catcher over the shown panel.
    void placeDropCatcher();
    // The edit or capture screen the panel showed when the drag came: where
    // it reopens after a drop screen closed without its drop.
    std::optional<HUDScreen> dropResumePoint() const { return m_dropResumePoint; }
    void forgetDropResumePoint() { m_dropResumePoint.reset(); }
    // The panel finished closing: the catcher goes, the top edge watches
    // again.
    void panelClosed();
    // The drawer closed: every text held for a card and every wait goes.
    void releasePlaintext();

    // Dropped text on its way into a card, by drop id, with the card's title;
    // the stash of unsaved work writes it.
    struct UnappendedDrop {
        std::string text;
        std::string destination;
    };
    const std::unordered_map<Uuid, UnappendedDrop>& unappendedDrops() const { return m_unappendedDrops; }
    // Hand-overs from the scratchpad that reached a card, here or through
    // the editor; the scratchpad lets them go.
    void setOnScratchpadTextLanded(std::function<void(const std::vector<Uuid>&)> hook)
    {
        m_onScratchpadTextLanded = std::move(hook);
    }
    void scratchpadTextLanded(const std::vector<Uuid>& handOvers) const;
    DropCatcher* dropCatcher() const { return m_dropCatcher.get(); }

private:
    void armDropWaitTimeout();
    std::optional<PendingDrop> beginDrop();
    void keepWaiting(PendingDrop drop);
    void updatePendingDrop(PendingDrop drop);
    void updateDropResumePoint();
    // Records the text of a drop saved into a card and moves its scratch
    // file; whether the file moved.
    bool prepareSaveIntoCard(const PendingDrop& drop, const StashCard& card);
    void completeSaveIntoCard(const PendingDrop& drop, const Uuid& cardID, const QString& cardTitle,
                              std::uint64_t generation, bool moved, bool newCard, const AttachmentIntakeResult& result);
    void nameNewCardFromDroppedText(const std::string& text, const std::string& title,
                                    const std::optional<Uuid>& scratchFieldID, const std::vector<Uuid>& handOvers);
    void setDropSaving(const Uuid& dropID, bool saving);
    bool dropIsCurrent(const Uuid& dropID, std::uint64_t generation) const;
    const DropChoiceIndex& dropChoiceIndex() const;
    // Results of an intake that ended after the panel closed or moved on.
    void queueLateFailures(const AttachmentIntakeResult& result);

    Store& m_store;
    AppLock& m_lock;
    HUDState& m_state;
    Desktop m_desktop;
    PanelActions& m_panel;
    WatchActions& m_watch;
    Panel& m_host;
    Peers& m_peers;

    MainQueue::Pending m_dropWaitTimeout;
    MainQueue::Pending m_dragExit;
    std::optional<HUDScreen> m_dropResumePoint;
    std::optional<HUDScreen> m_screenBeforeDrop;
    std::optional<Uuid> m_cardBeforeDrop;
    std::unordered_map<Uuid, UnappendedDrop> m_unappendedDrops;
    std::function<void(const std::vector<Uuid>&)> m_onScratchpadTextLanded;
    mutable std::unique_ptr<DropChoiceIndex> m_dropChoiceIndex;
    std::unique_ptr<DropCatcher> m_dropCatcher;
};

} // namespace pelk
