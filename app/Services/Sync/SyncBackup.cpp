/*
 * Forwards the sync service's backup questions to the application's automatic backup; apart from
 * the parent folder it holds no state of its own.
 */
#include "app/Services/Sync/SyncBackup.h"

#include "app/Services/Backup/AutomaticBackup.h"

namespace pelk {

bool AutomaticSyncBackup::isReady() const { return m_automatic.isEnabled() && m_automatic.keys().has_value(); }

bool AutomaticSyncBackup::isCurrentPassword(const std::string& password) const
{
    return m_automatic.isCurrentPassword(password);
}

Status AutomaticSyncBackup::checkPasswordChange() const { return m_automatic.checkPasswordChange(); }

Status AutomaticSyncBackup::changePassword(const std::string& password)
{
    // A failed preparation returns its error here, before changePassword() is reached.
    PELK_TRY_ASSIGN(auto prepared, m_automatic.preparePasswordChange(password));
    return m_automatic.changePassword(prepared);
}

void AutomaticSyncBackup::backUpNow(VaultArchive::SnapshotReason reason, std::function<void(bool)> then)
{
    m_automatic.scheduler().backUpNow(reason, std::move(then));
    m_automatic.refresh();
}

std::vector<std::filesystem::path> AutomaticSyncBackup::forbiddenPlaces() const
{
    // With no offsite part available, no folder is refused.
    if (!m_automatic.offsite().isAvailable())
        return {};
    return {m_backupsParent};
}

void AutomaticSyncBackup::setOnPasswordChanged(std::function<void(const std::string&)> handler)
{
    // There is one handler slot: setting a second replaces the first.
    m_automatic.onPasswordChanged = std::move(handler);
}

} // namespace pelk
