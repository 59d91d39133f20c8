#include "app/Model/VaultSession.h"

#include "app/Design/Strings.h"
#include "app/Model/AttachmentActivityRegistry.h"
#include "app/Model/GuardedKeyring.h"
#include "app/Model/Landing.h"
#include "app/Model/PlaintextClipboard.h"
#include "app/Model/PortableExport.h"
#include "app/Model/SensitiveAlert.h"
#include "app/Model/Store.h"
#include "app/Platform/SessionEvents.h"

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Platform/DerivationAhead.h"
#include "core/Repository/CardRepository.h"

#include <QThreadPool>

#include <future>
#include <mutex>
#include <system_error>
#include <utility>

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

struct VaultSession::Opening {
    std::shared_ptr<Vault> vault;
    // What the vault's restore journal came to, as the opening left it.
    std::optional<RestoreResolution> resolution;
    std::shared_ptr<OpenedVault> opened;
    std::optional<VaultDrafts> drafts;
    std::shared_ptr<CardRepository> repository;
    std::shared_ptr<ConnectionUse> use;
    std::shared_ptr<AttachmentStore> attachments;
    // The error to report; a vault that opened is closed again.
    std::optional<Error> failure;
};

class VaultSession::PendingOpening {
public:
    // Opens the drawer on a thread of its own; std::system_error without
    // one. The thread has its own copy of what opens the drawer; the clock
    // outlives the session, which waits for the thread before it goes.
    PendingOpening(const Drawer& drawer, const Clock& clock)
        : m_opening(std::async(std::launch::async, [drawer, &clock, landing = m_landing] {
            Opening opening = open(drawer, clock, true);
            // Told before the return: a `take` after it waits for no more
            // than the opening's hand-over.
            landing->land();
            return opening;
        }))
    {
    }
    // Waits for the opening to end.
    Opening take() { return m_opening.get(); }
    bool hasLanded() const { return m_landing->hasLanded(); }
    // `landed` runs once, on the opening's thread when it ends, or now when
    // it has ended.
    void whenLanded(std::function<void()> landed) { m_landing->whenLanded(std::move(landed)); }

private:
    // Made before the thread that shares it.
    std::shared_ptr<Landing> m_landing = std::make_shared<Landing>();
    std::future<Opening> m_opening;
};

VaultSession::Opening VaultSession::open(const Drawer& drawer, const Clock& clock, bool readAhead)
{
    Opening opening;
    opening.vault = std::make_shared<Vault>(drawer.directory, drawer.keys, drawer.schema, drawer.connections, clock);
    auto vaultOpening = opening.vault->open();
    // The drawer's connection has its page key by now: one derived ahead
    // for it and not taken (a drawer changed meanwhile) is of no more use.
    DerivationAhead::drop();
    opening.resolution = opening.vault->restoreResolution();
    if (!vaultOpening) {
        opening.failure = std::move(vaultOpening).error();
        return opening;
    }
    opening.opened = std::make_shared<OpenedVault>(std::move(*vaultOpening));
    const auto fail = [&opening](const Error& error) {
        opening.failure = failOpening(*opening.vault, *opening.opened, error, opening.resolution);
        return std::move(opening);
    };

    auto drafts = opening.opened->draftStore();
    if (!drafts)
        return fail(drafts.error());
    auto repository = CardRepository::create(opening.opened->queue(), drawer.schema,
                                             VaultMigration::Options{.now = clock.now(), .checkpoint = {}}, clock);
    if (!repository)
        return fail(repository.error());
    auto use = ConnectionUse::make();
    auto wrapping = opening.opened->attachmentKey();
    if (!wrapping)
        return fail(wrapping.error());
    auto keyring = std::make_shared<GuardedKeyring>(*repository, use);
    opening.attachments = VaultAttachmentStore::make(drawer.directory, drawer.connections, std::move(*wrapping),
                                                     keyring, drawer.temporaryRoot);
    // A read that fails here fails again in the store's own read, which
    // reports it.
    if (readAhead)
        (void)(*repository)->readAhead();
    opening.drafts.emplace(std::move(*drafts));
    opening.repository = std::move(*repository);
    opening.use = std::move(use);
    return opening;
}

void VaultSession::beginUnlock()
{
    if (m_isUnlocked || m_pending)
        return;
    m_pending = beginOpening(m_drawer, m_clock);
    if (m_pending)
        Q_EMIT openingBegan();
}

std::shared_ptr<VaultSession::PendingOpening> VaultSession::beginOpening(const Drawer& drawer, const Clock& clock)
{
    try {
        return std::make_shared<PendingOpening>(drawer, clock);
    } catch (const std::system_error&) {
        // No thread to be had: the unlock opens the drawer itself.
        return nullptr;
    }
}

void VaultSession::takeOpening(std::shared_ptr<PendingOpening> opening)
{
    if (!opening)
        return;
    // One opening at a time, and none over an open drawer: the late one
    // is closed as a lock closes one.
    if (m_isUnlocked || m_pending)
        return abandon(std::move(*opening));
    m_pending = std::move(opening);
}

Status VaultSession::unlock(bool reportRollback)
{
    if (m_isUnlocked)
        return success();
    m_lastRestoreResolution.reset();
    if (m_pending) {
        Opening opening = m_pending->take();
        m_pending.reset();
        return finishUnlock(std::move(opening), reportRollback);
    }
    return finishUnlock(open(m_drawer, m_clock, false), reportRollback);
}

void VaultSession::unlockWhenOpened(MainQueue& main, bool reportRollback, std::function<void(Status)> then)
{
    // The session keeps `then`, and a lock drops it: what the queue holds
    // keeps nothing of the launch alive past the session.
    m_whenOpened = std::move(then);
    m_whenOpenedReportsRollback = reportRollback;
    QPointer<VaultSession> self = this;
    std::weak_ptr<PendingOpening> awaited = m_pending;
    auto landed = [self, awaited] {
        if (!self || !self->m_whenOpened || self->m_pending != awaited.lock())
            return;
        const auto then = std::exchange(self->m_whenOpened, {});
        then(self->unlock(self->m_whenOpenedReportsRollback));
    };
    if (!m_pending)
        return main.post(std::move(landed));
    m_pending->whenLanded([&main, landed = std::move(landed)] { main.post(landed); });
}

void VaultSession::unlockInBackground(MainQueue& main, bool reportRollback, std::function<void(Status)> then)
{
    beginUnlock();
    unlockWhenOpened(main, reportRollback, std::move(then));
}

bool VaultSession::isOpening() const { return m_pending && !m_pending->hasLanded(); }

Status VaultSession::finishUnlock(Opening opening, bool reportRollback)
{
    m_lastRestoreResolution = opening.resolution;
    if (opening.failure)
        return std::move(*opening.failure);
    // The gate is the new one from here, even when the load fails: nothing
    // of the last generation may enter it.
    m_connectionUse = opening.use;
    if (auto loaded = m_store.load(opening.repository, opening.attachments); !loaded) {
        m_store.close();
        return failOpening(*opening.vault, *opening.opened, loaded.error(), m_lastRestoreResolution);
    }

    opening.repository->confirmOpening();
    opening.vault->confirmSchemaOpening();
    m_lastRestoreResolution = opening.vault->restoreResolution();

    m_vault = opening.vault;
    m_opened = opening.opened;
    ++m_generation;
    m_cancellation = std::make_shared<SessionCancellation>();
    m_drafts = std::move(opening.drafts);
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
    if (auto cleanup = m_opened->cleanupTask([flag = m_cancellation] { return flag->isCancelled(); }))
        QThreadPool::globalInstance()->start(std::move(cleanup));
    installSessionValidity();
    return success();
}

void VaultSession::abandonOpening()
{
    if (!m_pending)
        return;
    auto pending = std::move(m_pending);
    abandon(std::move(*pending));
}

void VaultSession::abandon(PendingOpening&& pending)
{
    Opening opening = pending.take();
    if (opening.failure)
        return;
    // Nothing was loaded from it: it closes as an opening the process quit
    // before confirming, and the next opening resolves the drawer again.
    opening.attachments->close();
    m_teardown.async([use = std::move(opening.use), opened = std::move(opening.opened)] {
        use->close();
        (void)opened->shut();
    });
}

Error VaultSession::failOpening(Vault& vault, OpenedVault& opened, const Error& error,
                                std::optional<RestoreResolution>& resolution)
{
    (void)opened.shut();
    auto reported = vault.rollbackSchemaOpening(error);
    resolution = vault.restoreResolution();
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
    // What waited for the opening goes once the lock is over.
    const auto dropped = std::exchange(m_whenOpened, {});
    abandonOpening();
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
