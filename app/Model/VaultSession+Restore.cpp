/*
 * Replaces the drawer with a staged restore and reduces the result to one outcome for the caller.
 * The session is locked first, a worker commits through a fresh vault, and the completion reopens
 * the drawer through `unlock`, after a failed commit too. That unlock also settles what a
 * broken-off commit left behind, so the outcome is read from `m_lastRestoreResolution` together
 * with the commit's own result.
 */
#include "app/Model/VaultSession.h"

#include "app/Design/Strings.h"
#include "app/Model/RestoreError.h"

#include "core/Model/BackupError.h"
#include "core/Restore/VaultRestore.h"

namespace pelk {

namespace {

// Quick commits show no sheet at all.
constexpr double commitProgressDelay = 0.4;

bool isRestoreInterrupted(const Error& error) { return error.is<VaultError>(VaultError::Code::restoreInterrupted); }

} // namespace

void VaultSession::commitRestore(MainQueue& main, const std::shared_ptr<StagedRestore>& staged, double drainTimeout,
                                 const VaultRestore::PrepareStaged& prepare, Committed then)
{
    // Read before the lock, which clears the flag.
    const bool wasOpen = m_isUnlocked;
    lock(LockReason::replacement);
    auto vault = makeVault();

    std::shared_ptr<DelayedProgress> progress;
    if (m_makeProgress)
        progress = m_makeProgress(m_strings.say("restoreCommitTitle"), m_strings.say("restoreCommitDetail"));
    if (progress)
        progress->showAfter(commitProgressDelay);

    QPointer<VaultSession> self = this;
    OffMain<RestoreReport>::start(
        main, {}, {},
        [vault, staged, wasOpen, drainTimeout, prepare]() -> Result<RestoreReport> {
            return VaultRestore(*vault).commit(staged, wasOpen, drainTimeout, prepare);
        },
        [self, vault, progress, then = std::move(then)](Result<RestoreReport> committed) {
            // Never left on screen, whichever way the commit ends.
            if (progress)
                progress->dismiss();
            // With the session gone nothing reopens the drawer: a successful commit is reported as
            // cancelled, a failed one keeps its error.
            if (!self)
                return then(committed ? Result<RestoreReport>(BackupError::cancelled()) : std::move(committed));
            then(self->afterCommit(*vault, std::move(committed)));
        });
}

Result<RestoreReport> VaultSession::afterCommit(Vault& vault, Result<RestoreReport> committed)
{
    if (committed) {
        Status opened;
        // While the schema opening is awaited, the hook runs only once the unlock succeeds;
        // otherwise it runs first, even if the unlock then fails.
        if (vault.awaitsSchemaOpening()) {
            opened = unlock(false);
            if (opened && m_onRestored)
                m_onRestored();
        } else {
            if (m_onRestored)
                m_onRestored();
            opened = unlock(false);
        }
        const auto& resolution = m_lastRestoreResolution;
        if (opened) {
            RestoreReport report = std::move(*committed);
            if (resolution)
                report.cleanupPending = resolution->cleanupPending;
            return report;
        }
        Error failure = std::move(opened).error();
        if (isRestoreInterrupted(failure))
            return failure;
        // Without a resolution, or with a completed one, the restore stands and only the opening
        // failed.
        if (!resolution || resolution->completed)
            return RestoreError::committedButNotOpened(m_strings, committed->replaced, std::move(failure));
        // The opening rolled the restore back.
        return failure;
    }

    // A commit that failed after writing its intent leaves it for the next
    // opening to finish or undo.
    auto intentURL = vault.restoreIntentURL();
    std::error_code ignored;
    // Checked before the unlock, which may settle the intent. A check that fails counts as no
    // intent.
    const bool intentExisted = intentURL && std::filesystem::exists(*intentURL, ignored);
    // With false the unlock queues no rollback message; the returned error tells it instead.
    auto opened = unlock(false);
    const auto& resolution = m_lastRestoreResolution;
    if (!opened) {
        if (resolution && resolution->completed) {
            if (m_onRestored)
                m_onRestored();
            return RestoreError::committedButNotOpened(m_strings, resolution->report.replaced,
                                                       std::move(opened).error());
        }
        return intentExisted ? std::move(opened).error() : committed.error();
    }
    if (!intentExisted || !resolution)
        return committed.error(); // the old drawer is open again
    // The opening finished what the commit began: a failed `committed` with a completed resolution
    // yields a report, not an error.
    if (resolution->completed) {
        if (m_onRestored)
            m_onRestored();
        RestoreReport report = resolution->report;
        report.cleanupPending = resolution->cleanupPending;
        return report;
    }
    return RestoreError::rolledBack(m_strings);
}

} // namespace pelk
