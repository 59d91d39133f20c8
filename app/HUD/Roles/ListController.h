#pragma once

#include "app/HUD/State/FileActions.h"
#include "app/HUD/State/ListActions.h"
#include "app/HUD/State/PanelActions.h"
#include "app/HUD/State/PendingDrop.h"
#include "app/Model/HUDRowList.h"

#include "core/Attachments/AttachmentLease.h"
#include "core/Model/PendingAttachment.h"
#include "core/Platform/Error.h"
#include "app/Services/DesktopOpener.h"
#include "core/Platform/MainQueue.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QUrl;

namespace pelk {

class AppLock;
class AttachmentActivities;
class AttachmentWork;
class ClipboardService;
class DropActions;
class EditActions;
class HUDState;
class LockActions;
class HUDOnboarding;
class PanelActions;
class Preferences;
class PreviewBridge;
class RecentFileList;
class SessionCancellation;
class SecurityScopeRegistry;
class Store;
class PanelSession;
class Strings;
class WatchActions;

// The rows of the list screens and the files behind them: what the
// selection stands for and how it moves, copying, ordering, favourites, the
// scratch section, the two-press deletions and the trash, recently touched
// files, decrypted copies on lease and the preview. It keeps the pending
// lease and the copies other programs still read; the screens, the footer
// and the panel's closing belong to the rest of the panel, asked through
// its roles. Main thread only.
class ListController final : public QObject, public ListActions, public FileActions {
public:
    // What the list asks of the panel beyond PanelActions. The panel's
    // presenter answers.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual void showSearch(bool automatic) = 0;
        virtual void open(const StashCard& card) = 0;
        // The rows for the current query; the default list when it is blank.
        virtual HUDRowList searchRows() const = 0;
    };

    // What the list asks of the editor and the drops beyond their actions,
    // which the composer relays.
    class Peers {
    public:
        virtual ~Peers() = default;
        virtual void toggleDraftFavorite(bool wholeCard) = 0;
        // Shows a scratch item on the drop screen, to be saved into a card.
        virtual void keepScratchItem(PendingDrop::ScratchItem item) = 0;
        // Takes files into the scratch card; `then` runs first when the
        // intake is done with them.
        virtual void putInScratch(const std::vector<PendingAttachment>& files, const QString& name,
                                  std::function<void()> then) = 0;
    };

    // The rest of the panel, by role; one object may stand for all.
    struct Roles {
        PanelActions& panel;
        WatchActions& watch;
        LockActions& lock;
        EditActions& edit;
        DropActions& drop;
        Panel& host;
        Peers& peers;
    };

    // Desktop services; they outlive the controller.
    struct Services {
        const Strings& strings;
        SecurityScopeRegistry& securityScopes;
        AttachmentActivities& activities;
        PreviewBridge& preview;
        ClipboardService& clipboard;
        // The generation a lease is made for.
        PanelSession& session;
        RecentFileList& recentFiles;
    };

    // How a pop-out was refused; none when it opened.
    enum class PopOutRefusal { missing, alreadyOpen, locked };
    using PopOut = std::function<std::optional<PopOutRefusal>(const Uuid& cardID, const Uuid& fieldID)>;

    // References outlive the controller.
    ListController(Store& store, HUDState& state, AppLock& lock, HUDOnboarding& onboarding, MainQueue& queue,
                   Preferences& preferences, Services services, Roles roles);
    ~ListController() override;

    // Opens a file or a link in its default application; whether it did.
    // The desktop's opener unless replaced.
    void setOpenURL(std::function<bool(const QUrl&)> opener) { m_openURL = std::move(opener); }
    void setOnPopOut(PopOut hook) { m_onPopOut = std::move(hook); }

    // The drop destination Up or Down (`step`) moves to among `choices`,
    // from `current`: the first choice when `current` is none or not among
    // them, else one step on, held at both ends. None without choices.
    static std::optional<int> steppedDropChip(const std::vector<int>& choices, std::optional<int> current, int step);

    // The trash screen; with an empty trash only a flash says so.
    void showTrash();
    // Rows rebuilt after a row went: the selection stays at its index or
    // the new last row, stepping up past a header.
    void replaceRowsKeepingIndex(HUDRowList rows);
    void cancelPendingLease();
    // Gives back the copies other programs were reading.
    void releaseHeldFiles();
    bool isDraggingOut() const { return m_isDraggingOut; }

    // --- ListActions
    int selectedIndex() const override;
    std::optional<HUDRow> selectedRow() const override;
    std::optional<QString> armedFooter() const override;
    std::optional<StashAttachment> selectedAttachment() const override;
    std::optional<RowRange> favoriteRows() const override;
    bool canMoveSelectedScratchItem() const override;
    std::optional<RowRange> scratchSectionRows() const override;
    ClipboardClearing clipboardClearing() const override;
    QImage externalFileIcon(const RecentFile& file) const override;

    void select(int index) override;
    void moveSelection(int step) override;
    void moveSection(int step) override;
    void activateSelection() override;
    void dragOutSelection() override;
    void openSelectedAttachment() override { openSelectionInDefaultApp(); }
    void setDraggingOut(bool dragging) override { m_isDraggingOut = dragging; }
    void openSelectedCard() override;
    void moveSelectedCard(int step) override;
    void moveFavorite(std::size_t from, std::size_t to) override;
    void moveSelectedScratchItem(int step) override;
    void toggleFavoriteSelection(bool wholeCard) override;
    void revealSelectedField() override;
    void popOutSelection() override;
    void putSelectionInScratch() override;
    void keepScratchItemInCard() override;
    void copyAllFields() override;
    void moveCard(std::size_t from, std::size_t to) override { moveCard(int(from), int(to)); }
    void restoreOverwritten(const Store::Overwritten& entry) override;
    void dismissOverwritten(const Store::Overwritten& entry) override;

    void copyText(const QString& text, bool sensitive) override;
    void recordUse(const Uuid& fieldID) override;

    void deleteSelectedCard() override;
    void deleteSelectedField() override;
    void deleteSelectedAttachment() override;
    void purgeSelection() override;
    void emptyTrash() override;
    void restoreSelection() override;

    // --- FileActions
    bool stillThere(const RecentFile& file) override;
    bool openFile(const std::filesystem::path& file) override;
    // Opens `file` in its default application and answers with what went
    // wrong, or none (the replaced opener's false is the plain text).
    void openFileThen(const std::filesystem::path& file, std::function<void(std::optional<QString> problem)> then);
    void openField(const StashField& field) override;
    void openSelectionInDefaultApp() override;
    void copyExternalFile(const RecentFile& file) override;
    void copyExternalPath(const RecentFile& file) override;
    void requestLease(const StashAttachment& attachment, AttachmentPurpose purpose,
                      std::function<void(std::shared_ptr<AttachmentLease>)> completion) override;
    bool previewIsVisible() const override;
    void presentPreview(const std::filesystem::path& file) override;
    void presentPreview(std::shared_ptr<AttachmentLease> lease) override;
    void dismissPreview() override;

private:
    static constexpr double flashSeconds = PanelActions::flashSeconds;
    // How long the panel stays after a copy, so the flash is seen.
    static constexpr double copyCloseSeconds = 0.42;

    struct AttachmentContext {
        HUDScreen screen;
        std::optional<Uuid> cardID;
        QString query;
        friend bool operator==(const AttachmentContext&, const AttachmentContext&) = default;
    };
    struct PendingLease {
        Uuid id;
        Uuid attachmentID;
        std::shared_ptr<AttachmentWork> work;
        AttachmentPurpose purpose;
    };
    // What a lease request captured when it was made, to judge its result.
    struct LeaseRequest {
        Uuid id;
        std::int64_t generation = 0;
        std::shared_ptr<SessionCancellation> cancellation;
        std::optional<QString> rowID;
        std::uint64_t changeCount = 0;
        bool showsProgress = false;
    };

    void wire();
    // A new screen, card or searched query: the lease asked for the old
    // one and the drags prepared for it are dropped.
    void attachmentContextChanged();
    const std::vector<RecentFile>& recentFiles() const;
    void copyField(const HUDRow::Field& row);
    // Whether the file is at its path; says nothing.
    static bool fileExists(const RecentFile& file);
    bool queryIsBlank() const;
    // The drop screen's Up and Down step through its destinations.
    void moveDropDestination(int step);
    void deliverLease(const LeaseRequest& request, const std::shared_ptr<AttachmentWork>& work,
                      Result<std::shared_ptr<AttachmentLease>> made,
                      const std::function<void(std::shared_ptr<AttachmentLease>)>& completion);
    bool leaseIsFresh(const LeaseRequest& request, AttachmentPurpose purpose) const;
    void dragActionStarted(const Uuid& attachmentID);
    void copyAttachment(std::shared_ptr<AttachmentLease> lease, bool drag);
    SharedCard cardUnderSelection() const;
    std::optional<HUDRow::Field> fieldUnderSelection() const;
    bool selectionIsInScratch() const;
    void moveCard(int from, int to);
    void toggleFieldFavorite(const StashField& field, const Uuid& cardID);
    void rebuildAroundFavorite();
    void rebuildAfterRemoving(const Uuid& cardID);
    // Arms a two-press action: disarms, lets `arm` set its member, then
    // shows the warning until another message replaces it.
    void armWith(const QString& warning, const std::function<void()>& arm);
    void refreshTrash(const QString& message);

    Store& m_store;
    HUDState& m_state;
    AppLock& m_lock;
    HUDOnboarding& m_onboarding;
    MainQueue& m_queue;
    DesktopOpener m_opener{m_queue};
    Preferences& m_preferences;
    Services m_env;
    PanelActions& m_panel;
    WatchActions& m_watch;
    LockActions& m_lockActions;
    EditActions& m_edit;
    DropActions& m_drop;
    Panel& m_host;
    Peers& m_peers;

    std::function<bool(const QUrl&)> m_openURL;
    PopOut m_onPopOut;
    bool m_isDraggingOut = false;
    std::optional<PendingLease> m_pendingLease;
    std::vector<std::shared_ptr<AttachmentLease>> m_heldLeases;
    std::optional<AttachmentContext> m_attachmentContext;
};

} // namespace pelk
