#include "app/App/BackupAssembly.h"

namespace pelk::BackupAssembly {

std::filesystem::path backupsFolder(const std::filesystem::path& parent) { return parent / "pelk Backups"; }

std::filesystem::path ledgersFolder(const std::filesystem::path& parent) { return parent / "pelk Backup Ledgers"; }

std::filesystem::path ledger(const std::filesystem::path& parent, const Uuid& writer)
{
    return ledgersFolder(parent) / (writer.upper() + ".json");
}

std::string writerAccount(const std::string& account) { return account + ".backup-writer-id"; }

std::string keysAccount(const std::string& account) { return account + ".backup-keys"; }

std::string offsiteDefaultsKey(const std::string& account) { return account + ".offsite-backup"; }

} // namespace pelk::BackupAssembly
