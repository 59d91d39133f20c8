/*
 * Bundles what a backup reads from an opened vault, and refuses with notOpen when the root key or
 * the attachment store is absent.
 */
#include "core/Backup/BackupSource.h"

#include "core/Vault/VaultError.h"

namespace pelk {

Result<BackupSource> BackupSource::make(const OpenedVault& vault, std::shared_ptr<AttachmentStore> attachments)
{
    const auto& root = vault.rootKey();
    if (!root || !attachments)
        return VaultError::notOpen();
    return BackupSource{.directory = vault.directory(), .rootKey = *root, .attachments = std::move(attachments)};
}

} // namespace pelk
