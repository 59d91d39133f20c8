/*
 * Forwards the drawer's restore steps to a journal built afresh for each call from the vault's own
 * folder, keys, connections, clock and hooks. No journal object is kept between calls, so the one
 * thing remembered here is the last resolution. Opening the drawer sets it first, and the confirm
 * and rollback steps may then replace it.
 */
#include "core/Vault/Vault.h"

#include "core/Vault/RestoreJournal.h"

namespace pelk {

namespace fs = std::filesystem;

RestoreJournal Vault::restoreJournal() const
{
    return RestoreJournal(m_directory, m_keys, m_connections, *m_clock, m_hooks);
}

Result<fs::path> Vault::restoreIntentURL() const { return RestoreIntent::location(m_directory); }

Result<std::optional<RestoreResolution>> Vault::resolveRestore() { return restoreJournal().resolve(); }

Result<std::optional<SecretBytes>> Vault::readRestoreRootKey() const { return restoreJournal().readRootKey(); }

Status Vault::finishRestore(const RestoreIntent& intent) const { return restoreJournal().finish(intent); }

Status Vault::removeIntent(const std::optional<RestoreIntent>& intent) const
{
    return restoreJournal().removeIntent(intent);
}

bool Vault::awaitsSchemaOpening() const { return restoreJournal().awaitsSchemaOpening(); }

void Vault::confirmSchemaOpening()
{
    if (std::optional<RestoreResolution> resolution = restoreJournal().confirmSchemaOpening())
        m_restoreResolution = std::move(resolution);
}

Result<ReportedError> Vault::rollbackSchemaOpening(const Error& error)
{
    std::optional<RestoreResolution> resolution;
    Result<ReportedError> reported = restoreJournal().rollbackSchemaOpening(error, resolution);
    // The journal fills this in only when it has a new outcome; otherwise the resolution from the
    // opening stays.
    if (resolution)
        m_restoreResolution = std::move(resolution);
    return reported;
}

Status Vault::restoreLegacyAside(const fs::path& aside) const { return restoreJournal().restoreLegacyAside(aside); }

} // namespace pelk
