#include "app/Model/VaultSession.h"

#include "app/Design/Strings.h"
#include "app/Model/AttachmentActivityRegistry.h"
#include "app/Model/GuardedKeyring.h"
#include "app/Model/PlaintextClipboard.h"
#include "app/Model/PortableExport.h"
#include "app/Model/SensitiveAlert.h"
#include "app/Model/Store.h"
#include "app/Platform/SessionEvents.h"

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Repository/CardRepository.h"

#include <QThreadPool>

namespace pelk {

VaultSession::VaultSession(Drawer drawer, const Clock& clock, const Strings& strings, Store& store,
                           PlaintextClipboard& clipboard, SessionEvents& events, AttachmentActivityRegistry* activities,
                           QObject* parent)
    : QObject(parent)
    , m_drawer(std::move(drawer))
    , m_clock(clock)
    , m_strings(strings)
    , m_store(store)
    , m_clipboard(clipboard)
    , m_events(&events)
    , m_activities(activities)
    , m_makeExportJob(makePortableExportJob(m_drawer.connections, clock, m_drawer.temporaryRoot))
{
    // Every way of walking away is handled alike: the app lock, when it is
    // there, locks; otherwise only plaintext goes and the drawer stays open.
    m_watching = connect(&events, &SessionEvents::walkAway, this, [this] {
        if (m_onWalkAway)
            m_onWalkAway();
        else
            purgePlaintext();
    });
}

VaultSession::~VaultSession()
{
    stopWatching();
    lock(LockReason::termination);
    waitUntilReleased();
}

std::shared_ptr<Vault> VaultSession::makeVault() const
{
    return std::make_shared<Vault>(m_drawer.directory, m_drawer.keys, m_drawer.schema, m_drawer.connections, m_clock);
}

Status VaultSession::unlock(bool reportRollback)
{
    if (m_isUnlocked)
        return success();

    auto vault = makeVault();
    m_lastRestoreResolution.reset();
    auto opening = vault->open();
    m_lastRestoreResolution = vault->restoreResolution();
    if (!opening)
        return std::move(opening).error();
    auto opened = std::make_shared<OpenedVault>(std::move(*opening));

    auto drafts = opened->draftStore();
    if (!drafts)
        return failOpening(*vault, *opened, drafts.error());
    auto repository = CardRepository::create(opened->queue(), m_drawer.schema,
                                             VaultMigration::Options{.now = m_clock.now(), .checkpoint = {}}, m_clock);
    if (!repository)
        return failOpening(*vault, *opened, repository.error());
    auto use = ConnectionUse::make();
    auto wrapping = opened->attachmentKey();
    if (!wrapping)
        return failOpening(*vault, *opened, wrapping.error());
    auto keyring = std::make_shared<GuardedKeyring>(*repository, use);
    auto attachments = VaultAttachmentStore::make(m_drawer.directory, m_drawer.connections, std::move(*wrapping),
                                                  keyring, m_drawer.temporaryRoot);
    // The gate is the new one from here, even when the load fails: nothing
    // of the last generation may enter it.
    m_connectionUse = use;
    if (auto loaded = m_store.load(*repository, attachments); !loaded) {
        m_store.close();
        return failOpening(*vault, *opened, loaded.error());
    }

    (*repository)->confirmOpening();
    vault->confirmSchemaOpening();
    m_lastRestoreResolution = vault->restoreResolution();

    m_vault = vault;
    m_opened = opened;
    ++m_generation;
    m_cancellation = std::make_shared<SessionCancellation>();
    m_drafts.emplace(std::move(*drafts));
    m_isUnlocked = true;

    if (const auto& resolution = m_lastRestoreResolution) {
        if (resolution->completed && resolution->cleanupPending)
            stashMessage(m_strings.say("restoreCleanupPending"));
        else if (!resolution->completed && reportRollback)
            stashMessage(m_strings.say("restoreRolledBack"));
    }
    if (m_stashFailed) {
        stashMessage(m_strings.say("draftStashFailed"));
        m_stashFailed = false;
    }
    if (auto cleanup = opened->cleanupTask([flag = m_cancellation] { return flag->isCancelled(); }))
        QThreadPool::globalInstance()->start(std::move(cleanup));
    installSessionValidity();
    return success();
}

Error VaultSession::failOpening(Vault& vault, OpenedVault& opened, const Error& error)
{
    (void)opened.shut();
    auto reported = vault.rollbackSchemaOpening(error);
    m_lastRestoreResolution = vault.restoreResolution();
    if (!reported)
        return std::move(reported).error();
    return reported->error;
}

void VaultSession::installSessionValidity()
{
    m_store.setCaptureSessionValidity([session = QPointer<VaultSession>(this)]() -> Store::ValidityCheck {
        if (!session)
            return [] { return false; };
        return [session, generation = session->m_generation, flag = session->m_cancellation] {
            return session && session->m_isUnlocked && session->m_generation == generation && !flag->isCancelled();
        };
    });
}

void VaultSession::lock(LockReason reason)
{
    dismissSensitiveAlerts();
    cancelRestorePreparation();
    if (!m_isUnlocked) {
        cancelPowerOffStash();
        return;
    }
    // The drawer is still wholly open while the work is saved. The stash
    // replaces the copies of a power-off that did not happen only once it
    // is written, so a failed write leaves them as the work's one copy.
    if (reason == LockReason::appLock) {
        stashWork(false);
        if (m_onCancelledPowerOff)
            m_onCancelledPowerOff();
    } else {
        cancelPowerOffStash();
    }

    // New work sees the drawer gone before anything closes.
    m_isUnlocked = false;
    ++m_generation;
    m_cancellation->cancel();

    purgePlaintext();
    if (m_activities)
        m_activities->purge();
    if (const auto& attachments = m_store.attachments())
        attachments->purge();
    if (m_onClose)
        m_onClose();
    m_store.close();

    m_drafts.reset();
    auto vault = std::move(m_vault);
    auto opened = std::move(m_opened);
    m_teardown.async([use = m_connectionUse, vault = std::move(vault), opened = std::move(opened)] {
        use->close();
        if (opened)
            (void)opened->shut();
    });
}

void VaultSession::purgePlaintext()
{
    dismissSensitiveAlerts();
    cancelRestorePreparation();
    if (m_activities)
        m_activities->releasePrepared();
    if (m_onPurge)
        m_onPurge();
    if (const auto& attachments = m_store.attachments())
        attachments->purgePlaintext();
    if (const auto& thumbnails = m_store.thumbnails())
        thumbnails->purge();
    m_clipboard.releaseFile();
    m_clipboard.purgeText();
}

void VaultSession::cancelRestorePreparation()
{
    if (m_restorePreparation)
        m_restorePreparation->cancel();
}

void VaultSession::waitUntilReleased()
{
    m_teardown.sync([] {});
}

void VaultSession::stopWatching() { disconnect(m_watching); }

void VaultSession::addSensitiveAlert(const Uuid& id, SensitiveAlert* alert) { m_sensitiveAlerts[id] = alert; }

void VaultSession::removeSensitiveAlert(const Uuid& id) { m_sensitiveAlerts.erase(id); }

void VaultSession::dismissSensitiveAlerts()
{
    // The one that added an alert removes it when its run returns.
    for (const auto& [id, alert] : m_sensitiveAlerts)
        alert->dismiss();
}

} // namespace pelk
