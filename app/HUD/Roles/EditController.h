#pragma once

#include "app/HUD/State/EditActions.h"
#include "app/HUD/State/EditDraft.h"
#include "app/HUD/State/HUDScreen.h"
#include "app/HUD/State/PanelActions.h"
#include "app/HUD/State/ScratchEdit.h"

#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pelk {

class AppLock;
class DropController;
class HUDState;
class HUDWindow;
class LanguageModelProvider;
class ModelCaptureSession;
class HUDOnboarding;
class RecentFileList;
class SecurityScopeRegistry;
class Store;
class PanelSession;
class Strings;
class WatchActions;
struct StashCard;

// Writing cards: the editor over a draft, the capture screen with the
// on-device model's structuring and the scratch texts edited there, new
// cards from templates, the files waiting to go into a card, and the stash
// that keeps unsaved work over a closed drawer. The draft and the capture
// live in the panel's state; this keeps the cards made empty to take files,
// and the model's session. Main thread only.
class EditController final : public QObject, public EditActions {
public:
    // What writing asks of the panel that no role interface offers.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual bool isShown() const = 0;
        virtual void open(const StashCard& card) = 0;
        virtual void claimKeyboardFocus() = 0;
        // The rows again after the store changed under the panel.
        virtual void refreshAfterSync() = 0;
        // A failure of an intake that ended after the panel closed, for the
        // footer at the next opening.
        virtual void queueIntakeFailure(const QString& description) = 0;
        // A text of the draft stash for the footer at the next opening.
        virtual void queueDraftMessage(const QString& message) = 0;
        // Work came back from the stash: the panel counts as closed now, on
        // `screen` when there is one, so that its next opening resumes there.
        virtual void stashRestored(std::optional<HUDScreen> screen) = 0;
    };

    // What writing runs on. References outlive the controller.
    struct Desktop {
        MainQueue& queue;
        const Clock& clock;
        const Strings& strings;
        HUDWindow& window;
        // Grants to files taken in from a folder the user opened.
        SecurityScopeRegistry& securityScopes;
        // The on-device model; where the desktop has none, the one that
        // says so.
        LanguageModelProvider& languageModel;
        // Keeps the unsaved work over a lock.
        PanelSession& session;
        // The folder accesses under which recent files are taken.
        RecentFileList& recentFiles;
    };

    static constexpr double flashSeconds = PanelActions::flashSeconds;
    // How long after a save the search's index is brought up to date: past
    // the save's frame.
    static constexpr double indexCatchUpSeconds = 0.1;

    EditController(Store& store, AppLock& lock, HUDOnboarding& onboarding, HUDState& state, Desktop desktop,
                   PanelActions& panel, WatchActions& watch, DropController& drops, Panel& host,
                   QObject* parent = nullptr);
    ~EditController() override;

    // --- EditActions
    bool editFocusIsAttachment() const override;
    QString capture() const override;
    bool languageModelAvailable() const override;

    void editSelectionOrNewCard() override;
    void beginEditingOpenCard() override;
    void addFieldToOpenCard() override;
    void addDraftField() override;
    void moveEditFocus(int step) override;
    void moveDraftField(int step) override;
    void moveDraftField(int from, int to) override;
    void cycleDraftFieldType(int step) override;
    void toggleDraftSensitive() override;
    void deleteAtEditFocus() override;
    void cancelEdit() override;
    void commitEdit() override;
    void setEditFocus(const EditFocus& focus) override;
    bool handleEditFieldCommand(FieldCommand::Selector selector) override;
    void deleteDraftAttachment(const Uuid& attachmentID) override;
    void removeWaitingFile(const PendingAttachment& file) override;

    void beginNewCard() override;
    void commitCapture() override;
    void commitCaptureToScratch() override;
    void cancelCapture() override;
    void structureCapture() override;
    void structureCaptureWithModel() override;
    void beginCard(const CardTemplate& cardTemplate) override;

    // --- Editing (EditController+Editing.cpp, +DraftFields.cpp)
    void beginEditingOpenCard(const std::optional<EditFocus>& focus);
    void beginBlankCard();
    // Opens the editor on a new card made from dropped text, its title
    // focused for naming.
    void editNewCard(const StashCard& card) { editDraft(card, true, std::nullopt); }
    void discardEdit();
    void toggleDraftFavorite(bool wholeCard);
    // Cards made empty to take files whose draft decides when they go.
    const std::unordered_set<Uuid>& emptyCardsAwaitingDraft() const { return m_emptyCardsAwaitingDraft; }

    // --- Capture (EditController+Capture.cpp, +ModelCapture.cpp)
    void showTemplates();
    void discardCapture();
    void editScratchText();
    void commitScratchEdit();
    void addWaitingFiles(const std::vector<std::filesystem::path>& urls);
    void attachWaitingFiles(const std::vector<PendingAttachment>& files, const Uuid& cardID,
                            bool removeEmptyCardOnClose);
    bool isModelReading() const;
    std::uint64_t modelReadGeneration() const;
    QString modelUnavailableReason() const;
    // Stops the on-device model's reading; its late results are dropped.
    void stopModelRead();

    // --- The draft stash (EditController+DraftStash.cpp)
    // Unsaved work, for the quit question and the restore's warning.
    bool unsavedDraft() const;
    bool unsavedCapture() const;
    bool hasUnsavedWork() const;
    // One JSON document per piece of unsaved work; changes nothing.
    Result<std::vector<std::string>> stashedWork() const;
    // Takes one stashed item back; false leaves it stored for later.
    Result<bool> readStashedWork(std::string_view document);

private:
    void beginEditing(EditDraft draft);
    EditDraft takingCapturedFiles(EditDraft draft) const;
    void editDraft(const StashCard& card, bool naming, const std::optional<std::string>& capturedFrom);
    void removeDraftField(const Uuid& fieldID);
    void applyEditFocus();
    // Changes the field the focus names and shows what `change` says;
    // nothing happens for any other focus.
    void changeFocusedField(const std::function<QString(DraftField&)>& change);
    // Flashes the warning of a first press, sticky, as the armed footer.
    void arm(const QString& warning, const std::function<void()>& setArmed);
    void commitCapturedFiles(const std::vector<PendingAttachment>& files);
    // With a scratch edit open, saves it and answers true; else stops the
    // model's read.
    bool savedScratchEditInstead();
    void leaveScratchEdit(const ScratchEdit& edit);
    void installDraftStash();
    void installModelCapture();

    Store& m_store;
    AppLock& m_lock;
    HUDOnboarding& m_onboarding;
    HUDState& m_state;
    Desktop m_desktop;
    PanelActions& m_panel;
    WatchActions& m_watch;
    DropController& m_drops;
    Panel& m_host;

    std::unordered_set<Uuid> m_emptyCardsAwaitingDraft;
    // Brings the search's index up to the saved card after the save's frame.
    MainQueue::Pending m_indexCatchUp;
    std::unique_ptr<ModelCaptureSession> m_modelCapture;
};

} // namespace pelk
