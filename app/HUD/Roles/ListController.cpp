/*
 * Sets up the list and ties it to the rest of the panel. Hooks on the shared state and the store
 * cancel a pending lease when the screen, card, searched query or selection it was meant for
 * changes, or its attachment is removed. Leases held longer are kept separately until
 * releaseHeldFiles gives them back. The remaining methods are short reads and writes passed on to
 * the state, store, preferences, clipboard and preview.
 */
#include "app/HUD/Roles/ListController.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/PreviewBridge.h"
#include "app/Services/RecentFileList.h"

#include <algorithm>

namespace pelk {

ListController::ListController(Store& store, HUDState& state, AppLock& lock, HUDOnboarding& onboarding,
                               MainQueue& queue, Preferences& preferences, Services services, Roles roles)
    : m_store(store)
    , m_state(state)
    , m_lock(lock)
    , m_onboarding(onboarding)
    , m_queue(queue)
    , m_preferences(preferences)
    , m_env(services)
    , m_panel(roles.panel)
    , m_watch(roles.watch)
    , m_lockActions(roles.lock)
    , m_edit(roles.edit)
    , m_drop(roles.drop)
    , m_host(roles.host)
    , m_peers(roles.peers)
{
    // Comes last, when the members the hooks use are in place.
    wire();
}

// The store's signal needs no clearing: it is connected with this object as context, so Qt drops
// the connection along with it.
ListController::~ListController()
{
    // The state may outlive the list; its hooks must not call into it.
    m_state.setOnCardContextChange({});
    m_state.setOnSelectionChange({});
}

void ListController::wire()
{
    m_state.setOnCardContextChange([this] { attachmentContextChanged(); });
    connect(&m_store, &Store::attachmentsRemoved, this, [this](const std::vector<Uuid>& ids) {
        if (m_pendingLease && std::find(ids.begin(), ids.end(), m_pendingLease->attachmentID) != ids.end())
            cancelPendingLease();
    });
    // Only a preview follows the selection. A lease for the clipboard or a drag goes on when
    // another row is selected.
    m_state.setOnSelectionChange([this] {
        if (m_pendingLease && m_pendingLease->purpose == AttachmentPurpose::preview)
            cancelPendingLease();
    });
}

void ListController::attachmentContextChanged()
{
    // The query counts only on the search screen and is blank elsewhere, so a query changed on
    // another screen cancels nothing.
    AttachmentContext context{m_state.screen(), m_state.openCardID(),
                              m_state.screen() == HUDScreen::search ? m_state.query() : QString()};
    // An empty optional equals no context, so the first call goes on to the cleanup.
    if (m_attachmentContext == context)
        return;
    // Stored before the cleanup, so a further call with the same context stops at the check above.
    m_attachmentContext = std::move(context);
    cancelPendingLease();
    m_env.activities.releasePrepared();
}

const std::vector<RecentFile>& ListController::recentFiles() const { return m_env.recentFiles.files(); }

void ListController::releaseHeldFiles()
{
    // Released explicitly, since clearing the vector only drops this list's share of each pointer.
    for (const auto& lease : m_heldLeases)
        lease->release();
    m_heldLeases.clear();
    m_env.recentFiles.stop();
}

void ListController::popOutSelection()
{
    const std::optional<HUDRow> row = selectedRow();
    const HUDRow::Field* field = row ? row->as<HUDRow::Field>() : nullptr;
    if (!field)
        return;
    // Refused before the hook is asked, whether or not one is set.
    if (field->field.isSensitive) {
        m_panel.flash(m_env.strings.say("popOutSensitive"), false, 3);
        return;
    }
    if (!m_onPopOut)
        return;
    // An empty answer means the pop-out opened, and only then does the panel close.
    if (!m_onPopOut(field->cardID, field->field.id))
        m_panel.dismiss(false, false);
}

// --- Reads

int ListController::selectedIndex() const { return m_state.selectedIndex(); }
std::optional<HUDRow> ListController::selectedRow() const { return m_state.selectedRow(); }
std::optional<QString> ListController::armedFooter() const { return m_state.armedFooter(); }

ListActions::ClipboardClearing ListController::clipboardClearing() const
{
    // Read from the preferences at each call, so a changed setting shows at the next one.
    return {m_preferences.clipboardAutoClear(), m_preferences.clipboardAutoClearSeconds()};
}

// A file published without an icon has a null one, and its row draws its
// type's.
QImage ListController::externalFileIcon(const RecentFile& file) const { return m_env.recentFiles.icon(file); }

bool ListController::previewIsVisible() const { return !m_env.preview.items().empty(); }

// --- Writes

void ListController::copyText(const QString& text, bool sensitive) { m_env.clipboard.copy(text, sensitive); }

void ListController::recordUse(const Uuid& fieldID) { m_store.recordUse(fieldID); }
void ListController::restoreOverwritten(const Store::Overwritten& entry) { (void)m_store.restoreOverwritten(entry); }
void ListController::dismissOverwritten(const Store::Overwritten& entry) { m_store.dismissOverwritten(entry); }

void ListController::presentPreview(const std::filesystem::path& file) { m_env.preview.present(file); }

void ListController::presentPreview(std::shared_ptr<AttachmentLease> lease) { m_env.preview.present(std::move(lease)); }

void ListController::dismissPreview() { m_env.preview.dismiss(); }

} // namespace pelk
