/*
 * Builds automatic backup for one drawer and keeps the objects it runs on alive. The constructor
 * derives folder, ledger and keychain names from the drawer's path and account, then makes the
 * offsite backup, the two destination factories and the `AutomaticBackup` that takes them. Those
 * pieces refer to one another by reference or pointer, so they live together in a heap-allocated
 * `Parts` whose member order sets the order of teardown. After construction the methods mostly
 * forward to the scheduler inside `AutomaticBackup`.
 */
#include "app/App/BackupAssembly.h"

#include "app/Model/Preferences.h"
#include "app/Model/VaultSession.h"
#include "app/Platform/AppPaths.h"
#include "app/Platform/SessionEvents.h"
#include "app/Services/Backup/AutomaticBackup.h"
#include "app/Services/Backup/BackupFolderDestination.h"
#include "app/Services/Backup/OffsiteBackup.h"
#include "app/Services/Backup/QtBackupTicker.h"
#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupDestination.h"
#include "core/Backup/BackupFolder.h"
#include "core/Backup/BackupKeychain.h"
#include "core/Backup/BackupWriter.h"
#include "core/Platform/Volumes.h"
#include "core/Platform/WorkerPool.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/ProcessScratch.h"

namespace pelk::BackupAssembly {

std::filesystem::path backupsFolder(const std::filesystem::path& parent) { return parent / "pelk Backups"; }

std::filesystem::path ledgersFolder(const std::filesystem::path& parent) { return parent / "pelk Backup Ledgers"; }

// One ledger per writer, kept beside the backups folder and not in it: for the parent `/a` it is
// `/a/pelk Backup Ledgers/<writer in upper case>.json`.
std::filesystem::path ledger(const std::filesystem::path& parent, const Uuid& writer)
{
    return ledgersFolder(parent) / (writer.upper() + ".json");
}

// Derived from the drawer's account so that each account has its own entry: `main` gives
// `main.backup-writer-id`. A changed suffix would no longer find the id already stored.
std::string writerAccount(const std::string& account) { return account + ".backup-writer-id"; }

std::string keysAccount(const std::string& account) { return account + ".backup-keys"; }

std::string offsiteDefaultsKey(const std::string& account) { return account + ".offsite-backup"; }

} // namespace pelk::BackupAssembly

namespace pelk::BackupAssembly {

// Members are built from top to bottom and destroyed in reverse, so each one may refer only to
// those above it.
struct Automatic::Parts {
    explicit Parts(const Inputs& inputs)
        : registry(inputs.mainQueue)
        , scratch(inputs.paths.temporaryRoot)
        , calendar(IcuBackupCalendar::user())
        , source(inputs.session)
        , services{.clock = &inputs.clock,
                   .scratch = &scratch,
                   .calendar = calendar.get(),
                   .connections = inputs.connections,
                   .hooks = {}}
    {
    }

    SystemVolumes volumes;
    BackupDestination::Registry registry;
    ProcessScratch scratch;
    std::unique_ptr<IcuBackupCalendar> calendar;
    VaultSessionBackupSource source;
    // Holds the addresses of `scratch` and `calendar` above, so a `Parts` must not be moved or
    // copied once built.
    BackupJobs::Services services;
    QtBackupTicker ticker;
    // Null until the constructor of `Automatic` fills it, since it needs the writer id.
    std::unique_ptr<OffsiteBackup> offsite;
    // Joined before what their jobs touch goes (declared after it).
    WorkerPool jobs{2, "pelk.backup"};
    // A pool of its own, so that work done for a quit needn't wait for one of the two `jobs`
    // workers to come free.
    WorkerPool quit{1, "pelk.backup.quit"};
    std::unique_ptr<AutomaticBackup> automatic;
};

Automatic::Automatic(Inputs inputs) : m_parts(std::make_unique<Parts>(inputs)), m_strings(inputs.strings)
{
    Parts& parts = *m_parts;
    const std::filesystem::path drawer = inputs.paths.drawer;
    const std::filesystem::path parent = drawer.parent_path();
    // Made only to learn the account name that the other names are derived from.
    const KeyManager drawerKeys(inputs.keychain);
    const std::string account = drawerKeys.account();
    const KeyManager writerKeys(inputs.keychain, std::string(KeyManager::defaultService), writerAccount(account));

    // Without a writer id the offsite backup is there but unavailable.
    Result<Uuid> writerID = BackupWriter::id(writerKeys);
    parts.offsite = std::make_unique<OffsiteBackup>(OffsiteBackup::Services{.defaults = inputs.preferences.defaults(),
                                                                            .volumes = parts.volumes,
                                                                            .registry = parts.registry,
                                                                            .clock = inputs.clock},
                                                    inputs.strings, account, drawer,
                                                    writerID ? std::optional<Uuid>(*writerID) : std::nullopt);

    using Shared = std::shared_ptr<BackupScheduler::Destination>;
    OffsiteBackup& offsite = *parts.offsite;
    // The first function reads the writer id anew when called, so a failed read above doesn't
    // settle the matter for this computer's folder. `writerKeys` is captured by copy because it is
    // a local; `parts` may be captured by reference because it lives on the heap and outlasts the
    // `AutomaticBackup` that takes these functions.
    Destinations<BackupScheduler::Destination> destinations(
        [writerKeys] { return BackupWriter::id(writerKeys); },
        [&parts, parent](const Uuid& writer) -> Shared {
            auto destination = parts.registry.forFolder(BackupFolder(parent, writer), ledger(parent, writer));
            // This computer's folder lies beside the drawer: there whenever
            // the drawer is.
            destination->setAvailability([] { return true; });
            return std::make_shared<BackupFolderDestination>(destination, parts.services);
        },
        [&parts, &offsite]() -> Shared {
            auto destination = offsite.destination();
            // With no offsite destination the answer is null, not a wrapper around nothing.
            if (!destination)
                return nullptr;
            return std::make_shared<BackupFolderDestination>(destination, parts.services);
        });

    // Bound to the object itself, because the callback below outlives `inputs`, a parameter that
    // is gone when the constructor returns.
    Preferences& preferences = inputs.preferences;
    parts.automatic = std::make_unique<AutomaticBackup>(
        BackupScheduler::Services{.session = parts.source,
                                  .clock = inputs.clock,
                                  .mainQueue = inputs.mainQueue,
                                  .pool = parts.jobs,
                                  .ticker = parts.ticker,
                                  .quitPool = parts.quit,
                                  .failedBackups = inputs.paths.data / "Failed Backups.json"},
        inputs.strings, preferences.automaticBackupEnabled(),
        [&preferences](bool enabled) { preferences.setAutomaticBackupEnabled(enabled); },
        BackupKeychain(KeyManager(inputs.keychain, std::string(KeyManager::defaultService), keysAccount(account))),
        std::move(destinations), Policy{}, offsite);
    // A plain pointer into `m_parts`, which stays the owner; it dangles once the destructor has
    // reset `automatic`.
    m_automatic = parts.automatic.get();

    // `m_automatic` is also the connection's context, so Qt drops the connection when it is
    // destroyed and a later wake can't reach a dead scheduler.
    QObject::connect(&inputs.sessionEvents, &SessionEvents::woke, m_automatic,
                     [automatic = m_automatic] { automatic->scheduler().machineWoke(); });
    // With the setting off, the scheduler exists but isn't started here.
    if (m_automatic->isEnabled()) {
        m_automatic->scheduler().start();
        m_automatic->refresh();
    }
}

// Once the body has run, `m_parts` goes: first the two pools, then the offsite backup, the
// services and the registry that their jobs may still use.
Automatic::~Automatic()
{
    // The scheduler goes before the pools drain its last jobs.
    m_parts->automatic.reset();
}

// The text is made at each call from the current attention, and there is none when nothing needs
// attention.
std::optional<QString> Automatic::attentionMessage() const
{
    if (const auto& attention = m_automatic->attention())
        return attention->message(m_strings);
    return std::nullopt;
}

void Automatic::drawerWasRestored() { m_automatic->scheduler().drawerWasRestored(); }

void Automatic::finishBeforeQuit() { m_automatic->scheduler().finishBeforeQuit(); }

// The same registry serves both destinations. The reference is valid only as long as this object.
const BackupDestination::Registry& Automatic::registry() const { return m_parts->registry; }

} // namespace pelk::BackupAssembly
