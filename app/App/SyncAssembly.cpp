/*
 * Builds the sync service with the helpers it needs and offers it to the shell. The constructor
 * makes Parts, then the backup, then the environment that names them all, and starts the service
 * last. The remaining methods hand each call on to the service or read its state, and keep no copy
 * of their own.
 */
#include "app/App/SyncAssembly.h"

#include "app/Model/Preferences.h"
#include "app/Platform/AppPaths.h"
#include "app/Services/Sync/SessionSyncDrawer.h"
#include "app/Services/Sync/SyncBackup.h"
#include "app/Services/Sync/SyncService.h"

#include "core/Backup/BackupCloudFiles.h"
#include "core/Platform/Volumes.h"
#include "core/Vault/KeyManager.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>

namespace pelk {
namespace {

// The name other computers see: the pretty host name, else the host name;
// empty without either, for the sync service to name it in its own words.
std::string deviceName()
{
    // If the file is missing, cannot be opened or has no usable name, control falls through to the
    // host name.
    QFile info(QStringLiteral("/etc/machine-info"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("PRETTY_HOSTNAME=")) {
                // 16 is the length of "PRETTY_HOSTNAME=". A line PRETTY_HOSTNAME="Front Desk"
                // yields Front Desk once the quotes are taken off below.
                QByteArray value = line.mid(16).trimmed();
                if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')))
                    value = value.mid(1, value.size() - 2);
                // A pair of quotes with nothing between them counts as no name, and the search
                // goes on.
                if (!value.isEmpty())
                    return value.toStdString();
            }
        }
    }
    return QSysInfo::machineHostName().toStdString();
}

SyncReads::Cloud cloudFiles()
{
    SyncReads::Cloud cloud;
    cloud.isDataless = [](const std::filesystem::path& path) { return BackupCloudFiles::isDataless(path); };
    return cloud;
}

} // namespace

// Members are destroyed in reverse order, so the service goes first, while the backup, reads,
// volumes and drawer it was built with still exist. A new helper for the service belongs above it.
struct SyncAssembly::Parts {
    explicit Parts(const Inputs& inputs)
        : drawer(inputs.lock, inputs.session, inputs.store, inputs.paths.drawer, inputs.connections)
    {
    }
    SessionSyncDrawer drawer;
    SystemVolumes volumes;
    SyncReads reads{cloudFiles()};
    // This and the service stay null until the SyncAssembly constructor fills them; service()
    // dereferences without a test because that constructor has finished by then.
    std::unique_ptr<AutomaticSyncBackup> backup;
    std::unique_ptr<SyncService> service;
};

// Parts takes the inputs by reference and they are not moved from, since the body goes on reading
// them.
SyncAssembly::SyncAssembly(Inputs inputs) : m_parts(std::make_unique<Parts>(inputs))
{
    // This has to come before the environment, which dereferences the pointer.
    m_parts->backup = std::make_unique<AutomaticSyncBackup>(inputs.automatic, inputs.paths.data);
    // The values are matched by position, so their order must follow what Environment expects.
    SyncService::Environment environment{m_parts->drawer,
                                         inputs.mainQueue,
                                         inputs.clock,
                                         inputs.strings,
                                         inputs.keychain,
                                         inputs.preferences.defaults(),
                                         m_parts->volumes,
                                         m_parts->reads,
                                         *m_parts->backup,
                                         inputs.sessionEvents,
                                         std::string(KeyManager::defaultAccount),
                                         inputs.paths.temporaryRoot,
                                         inputs.paths.data,
                                         deviceName()};
    m_parts->service = std::make_unique<SyncService>(std::move(environment));
    m_parts->service->start();
}

// Defined here, where Parts is a complete type, because the unique_ptr must be able to delete it.
SyncAssembly::~SyncAssembly() = default;

SyncService& SyncAssembly::service() { return *m_parts->service; }

bool SyncAssembly::passwordChangedElsewhere() const
{
    // The problem list is searched on each call, so the answer follows the service's present
    // state.
    const auto& problems = m_parts->service->problems();
    return std::any_of(problems.begin(), problems.end(),
                       [](const SyncProblem& p) { return p.kind == SyncProblem::Kind::passwordChangedElsewhere; });
}

std::optional<SyncServiceRestoreNotice> SyncAssembly::restoreNotice() const
{
    return m_parts->service->restoreNotice();
}

void SyncAssembly::adoptPasswordInteractively() { m_parts->service->adoptPasswordInteractively(); }

void SyncAssembly::showRestoreNotice() { m_parts->service->showRestoreNotice(); }

} // namespace pelk
