#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Platform/Error.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pelk {

class AutomaticBackup;

// What sync asks of the automatic backup, whose password is the sync
// password: `AutomaticSyncBackup` in the application, a double in tests.
// Main thread only.
class SyncBackup {
public:
    virtual ~SyncBackup() = default;

    // On, with a current key.
    virtual bool isReady() const = 0;
    virtual bool isCurrentPassword(const std::string& password) const = 0;
    [[nodiscard]] virtual Status checkPasswordChange() const = 0;
    // Makes `password` the backup password.
    [[nodiscard]] virtual Status changePassword(const std::string& password) = 0;
    // A backup now; `then` is told whether it was made.
    virtual void backUpNow(VaultArchive::SnapshotReason reason, std::function<void(bool)> then) = 0;
    // Folders set-up refuses: the one holding the drawer and its backups.
    virtual std::vector<std::filesystem::path> forbiddenPlaces() const = 0;
    // Told the new password once a change is stored.
    virtual void setOnPasswordChanged(std::function<void(const std::string&)> handler) = 0;
};

// The application's automatic backup as sync sees it.
class AutomaticSyncBackup final : public SyncBackup {
public:
    // `backupsParent`: the folder holding the drawer and this computer's
    // own backups.
    AutomaticSyncBackup(AutomaticBackup& automatic, std::filesystem::path backupsParent)
        : m_automatic(automatic), m_backupsParent(std::move(backupsParent))
    {
    }

    bool isReady() const override;
    bool isCurrentPassword(const std::string& password) const override;
    Status checkPasswordChange() const override;
    Status changePassword(const std::string& password) override;
    void backUpNow(VaultArchive::SnapshotReason reason, std::function<void(bool)> then) override;
    std::vector<std::filesystem::path> forbiddenPlaces() const override;
    void setOnPasswordChanged(std::function<void(const std::string&)> handler) override;

private:
    AutomaticBackup& m_automatic;
    std::filesystem::path m_backupsParent;
};

} // namespace pelk
