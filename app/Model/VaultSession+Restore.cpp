#include "app/Model/VaultSession.h"

#include "core/Restore/VaultRestore.h"

namespace pelk {

Result<RestoreReport> VaultSession::commitRestore(const std::shared_ptr<StagedRestore>& staged, double drainTimeout,
                                                  const VaultRestore::PrepareStaged& prepare)
{
    const bool wasOpen = m_isUnlocked;
    lock(LockReason::replacement);
    auto vault = makeVault();
    auto committed = offMain<RestoreReport>([&]() -> Result<RestoreReport> {
        return VaultRestore(*vault).commit(staged, wasOpen, drainTimeout, prepare);
    });

    if (committed) {
        Status opened;
        if (vault->awaitsSchemaOpening()) {
            opened = unlock(false);
            if (opened && m_onRestored)
                m_onRestored();
        } else {
            if (m_onRestored)
                m_onRestored();
            opened = unlock(false);
        }
        if (!opened)
            return std::move(opened).error();
        RestoreReport report = std::move(*committed);
        if (m_lastRestoreResolution)
            report.cleanupPending = m_lastRestoreResolution->cleanupPending;
        return report;
    }

    // A commit that failed after writing its intent leaves it for the next
    // opening to finish or undo.
    auto intentURL = vault->restoreIntentURL();
    std::error_code ignored;
    const bool intentExisted = intentURL && std::filesystem::exists(*intentURL, ignored);
    auto opened = unlock(false);
    const auto& resolution = m_lastRestoreResolution;
    if (resolution && resolution->completed) {
        if (m_onRestored)
            m_onRestored();
        if (!opened)
            return std::move(opened).error();
        if (intentExisted) {
            RestoreReport report = resolution->report;
            report.cleanupPending = resolution->cleanupPending;
            return report;
        }
        return committed.error();
    }
    if (!opened)
        return intentExisted ? std::move(opened).error() : committed.error();
    return committed.error();
}

} // namespace pelk
