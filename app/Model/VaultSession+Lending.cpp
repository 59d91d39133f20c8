/*
 * Lends the open drawer to backup, sync, restore and export work that outlasts the call. Each loan
 * carries the session's generation and cancellation flag, so a borrower can tell that its drawer
 * has closed. Restores claim the one preparation slot, stage away from the main queue and free the
 * slot in endPreparation before the caller hears the outcome. An export borrows a backup source,
 * makes a job, then alternates between asking about losses and writing until the write succeeds,
 * fails otherwise or is called off.
 */
#include "app/Model/VaultSession.h"

#include "app/Model/PortableExport.h"

#include "app/Model/Store.h"

#include "core/Archive/VaultArchive.h"
#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Restore/VaultRestore.h"

#include <set>

namespace pelk {
namespace {

// True once the flag is cancelled or the caller calls the work off.
VaultSession::IsCancelled stopTest(std::shared_ptr<SessionCancellation> flag, VaultSession::IsCancelled isCancelled)
{
    // Shares ownership of the flag, so the test stays usable after the session has let go of it.
    // An empty `isCancelled` is allowed and means that only the flag counts.
    return [flag = std::move(flag), isCancelled = std::move(isCancelled)] {
        return flag->isCancelled() || (isCancelled && isCancelled());
    };
}

} // namespace

std::optional<VaultSession::BackupLending> VaultSession::backupSource() const
{
    if (!m_isUnlocked || !m_opened || !m_store.attachments())
        return std::nullopt;
    auto source = BackupSource::make(*m_opened, m_store.attachments());
    if (!source)
        return std::nullopt;
    return BackupLending{std::move(*source), m_generation, m_cancellation};
}

std::optional<VaultSession::SyncLending> VaultSession::syncSource() const
{
    if (!m_isUnlocked || !m_opened)
        return std::nullopt;
    // The cast gives null both for no store and for a store of another kind; either way there is
    // nothing to lend.
    auto blobs = std::dynamic_pointer_cast<VaultAttachmentStore>(m_store.attachments());
    if (!blobs)
        return std::nullopt;
    auto wrapping = m_opened->attachmentKey();
    if (!wrapping)
        return std::nullopt;
    // The gate of the lending generation, taken now: a borrower kept past
    // the next unlock must meet its own closed gate, not the new one.
    EntryGate enter = [use = m_connectionUse]() -> std::optional<std::function<void()>> {
        auto pass = use->enter();
        if (!pass)
            return std::nullopt;
        // std::function needs a copyable callable, so the pass is held by a shared pointer: copies
        // of the returned function leave through the same pass.
        auto held = std::make_shared<ConnectionUse::Pass>(std::move(*pass));
        return [held] { held->leave(); };
    };
    return SyncLending{m_opened->queue(),    std::move(enter), std::move(blobs),
                       std::move(*wrapping), m_generation,     m_cancellation};
}

Result<std::shared_ptr<SessionCancellation>> VaultSession::beginPreparation()
{
    // The flag doubles as the mark that a preparation is running; a second one is refused until
    // endPreparation clears it.
    if (m_restorePreparation)
        return VaultError::restoreInProgress();
    m_restorePreparation = std::make_shared<SessionCancellation>();
    return m_restorePreparation;
}

Result<std::shared_ptr<StagedRestore>> VaultSession::endPreparation(const std::shared_ptr<SessionCancellation>& flag,
                                                                    Result<std::shared_ptr<StagedRestore>> staged)
{
    // Compared by pointer, so an ending that comes late leaves the flag of a newer preparation in
    // place.
    if (m_restorePreparation == flag)
        m_restorePreparation.reset();
    if (!staged)
        return staged;
    // A lock or purge meanwhile: what was staged is not wanted.
    if (flag->isCancelled()) {
        (*staged)->discard();
        return BackupError::cancelled();
    }
    return staged;
}

VaultSession::Staged VaultSession::endingPreparation(std::shared_ptr<SessionCancellation> flag, Staged then)
{
    // A session gone meanwhile gets nothing and the staging is discarded.
    return [session = QPointer<VaultSession>(this), flag = std::move(flag),
            then = std::move(then)](Result<std::shared_ptr<StagedRestore>> staged) {
        if (!session) {
            if (staged)
                (*staged)->discard();
            return then(BackupError::cancelled());
        }
        // endPreparation runs before `then` is called, so the slot is already free and the
        // callback may start another preparation.
        then(session->endPreparation(flag, std::move(staged)));
    };
}

void VaultSession::prepareRestore(MainQueue& main, const std::filesystem::path& archive, const std::string& password,
                                  const IsCancelled& isCancelled, const Progress& progress, Staged then)
{
    // Failures are posted, not answered from within this call. `fail` moves `then` away, so the
    // caller must return right after using it.
    auto fail = [&main, &then](Error error) {
        main.post([then = std::move(then), error = std::move(error)] { then(error); });
    };
    // Inspected before the slot is claimed: an archive that fails here leaves nothing to release.
    if (auto inspected = VaultArchive::inspect(archive); !inspected)
        return fail(std::move(inspected).error());
    auto flag = beginPreparation();
    if (!flag)
        return fail(std::move(flag).error());

    // Ids the restored drawer must not reuse while this one is open.
    std::set<Uuid> avoiding;
    // Gathered before the job starts and moved into it, so the job has no need to read the
    // session's lists. Trashed cards count too, since their ids are still in use.
    auto collect = [&avoiding](const StashCard& card) {
        avoiding.insert(card.id);
        for (const auto& field : card.fields)
            avoiding.insert(field.id);
        for (const auto& attachment : card.attachments)
            avoiding.insert(attachment.id);
    };
    if (m_isUnlocked) {
        if (const auto& live = m_store.liveCards())
            for (const auto& card : *live)
                collect(*card);
        if (const auto& trashed = m_store.trashed())
            for (const auto& entry : *trashed)
                collect(entry->card);
    }

    // The captures are evaluated here, so makeVault and portableImport run before the job starts
    // and the job holds no pointer to the session. The job polls `stop` itself; a restore staged
    // despite a cancelled flag is discarded in endPreparation.
    OffMain<std::shared_ptr<StagedRestore>>::start(
        main, {}, {},
        [vault = makeVault(), import = portableImport(), archive, password, avoiding = std::move(avoiding),
         stop = stopTest(*flag, isCancelled), progress]() -> Result<std::shared_ptr<StagedRestore>> {
            return VaultRestore(*vault, import).prepareRestore(archive, password, avoiding, stop, progress);
        },
        endingPreparation(*flag, std::move(then)));
}

void VaultSession::prepareRestoreFromSnapshot(MainQueue& main, const std::filesystem::path& snapshot,
                                              const std::string& password, const IsCancelled& isCancelled,
                                              const Progress& progress, const StageSnapshot& stage, Staged then)
{
    auto flag = beginPreparation();
    if (!flag) {
        main.post([then = std::move(then), error = std::move(flag).error()] { then(error); });
        return;
    }
    // Copied to the runner as well as to the job, unlike in prepareRestore, together with a
    // handler that discards the staging it is given.
    IsCancelled stop = stopTest(*flag, isCancelled);
    OffMain<std::shared_ptr<StagedRestore>>::start(
        main, stop, [](std::shared_ptr<StagedRestore> late) { late->discard(); },
        [vault = makeVault(), snapshot, password, stop, progress, stage]() {
            return stage(*vault, snapshot, password, stop, progress);
        },
        endingPreparation(*flag, std::move(then)));
}

namespace {

// One export between its steps: the job, what the user approved, and the
// answer still owed.
struct ExportRun {
    ExportRun(MainQueue& queue, VaultSession& owner) : main(queue), session(&owner) { }

    // Held by reference: the queue must outlive the run, which callbacks keep alive through shared
    // pointers.
    MainQueue& main;
    // Turns null when the session is destroyed, so a callback can notice that instead of reaching
    // a dead object.
    QPointer<VaultSession> session;
    std::filesystem::path destination;
    std::string password;
    std::int64_t generation = 0;
    std::shared_ptr<SessionCancellation> flag;
    VaultSession::IsCancelled stop;
    VaultSession::ApproveLosses approveLosses;
    VaultSession::Progress progress;
    std::shared_ptr<PortableExportJob> job;
    // Ids approved in earlier rounds, kept so that a repeated refusal over the same attachments
    // can be recognised.
    std::set<Uuid> approved;
    std::optional<Error> unapproved; // the last write's refusal
    VaultSession::Exported then;

    // The null test must precede the generation test. A run lent at generation 4 has ended once
    // the session reports 5, even if a drawer is open again.
    bool ended() const { return stop() || !session || session->generation() != generation; }
    void finish(Result<std::int64_t> outcome)
    {
        // `then` is emptied before it is called, so the answer is given at most once, even if the
        // call leads back here.
        if (auto call = std::exchange(then, {}))
            call(std::move(outcome));
    }
};

// Asks about the losses found so far, then writes; a write refused over a
// newly found loss comes back here.
void writeExport(const std::shared_ptr<ExportRun>& run)
{
    if (run->ended())
        return run->finish(BackupError::cancelled());
    auto failures = run->job->failures();
    // A write refused over an attachment the user was not asked about,
    // or already approved, would be refused again without end.
    if (run->unapproved) {
        // With A approved, a refusal that lists A and B asks again because of B; one that lists
        // just A ends with the stored refusal.
        bool anyNew = false;
        for (const auto& failure : failures)
            anyNew = anyNew || !run->approved.contains(failure.id);
        if (!anyNew)
            return run->finish(*run->unapproved);
    }
    if (!failures.empty()) {
        // Without an `approveLosses` callback, losses count as declined. The session may have
        // closed while the question was open, so the end is tested again after the answer.
        if (!run->approveLosses || !run->approveLosses(failures) || run->ended())
            return run->finish(BackupError::cancelled());
        // The job must accept the approval before the ids are recorded; if it refuses, its error
        // ends the export.
        if (Status approved = run->job->approveFailures(failures); !approved)
            return run->finish(std::move(approved).error());
        for (const auto& failure : failures)
            run->approved.insert(failure.id);
    }
    // The write works on copies and the shared job, leaving `run` to the callbacks.
    OffMain<void>::start(
        run->main, {}, {},
        [job = run->job, destination = run->destination, password = run->password, stop = run->stop,
         progress = run->progress]() -> Status { return job->write(destination, password, stop, progress); },
        [run](Status written) {
            if (written) {
                // A write that succeeded after the session ended is still answered as cancelled.
                // Otherwise the answer is the number of missing attachments, not a size.
                if (run->ended())
                    return run->finish(BackupError::cancelled());
                return run->finish(run->job->missingCount());
            }
            // An attachment failure is the one error that leads to another round; others are
            // final.
            if (!written.error().is<PortableAttachmentFailure>())
                return run->finish(std::move(written).error());
            if (run->flag->isCancelled())
                return run->finish(BackupError::cancelled());
            // Set before going round again, as it switches on the test for newly found losses.
            run->unapproved = written.error();
            writeExport(run);
        });
}

} // namespace

void VaultSession::exportTo(MainQueue& main, const std::filesystem::path& destination, const std::string& password,
                            const IsCancelled& isCancelled, const ApproveLosses& approveLosses,
                            const Progress& progress, Exported then)
{
    auto lent = backupSource();
    // A missing job factory is answered just like a closed drawer.
    if (!lent || !m_makeExportJob) {
        main.post([then = std::move(then)] { then(VaultError::notOpen()); });
        return;
    }
    auto run = std::make_shared<ExportRun>(main, *this);
    run->destination = destination;
    run->password = password;
    // Taken from the loan, not read from the session later, so the run stays tied to the drawer it
    // borrowed from.
    run->generation = lent->generation;
    run->flag = lent->cancellation;
    // Asked both by the jobs and by the callbacks between them, so the caller's `isCancelled` must
    // stand being called from either side.
    run->stop = stopTest(lent->cancellation, isCancelled);
    run->approveLosses = approveLosses;
    run->progress = progress;
    run->then = std::move(then);
    OffMain<std::shared_ptr<PortableExportJob>>::start(
        main, {}, {},
        [make = m_makeExportJob, source = std::move(lent->source),
         stop = run->stop]() -> Result<std::shared_ptr<PortableExportJob>> {
            auto job = make(source, stop);
            if (!job)
                return std::move(job).error();
            return std::shared_ptr<PortableExportJob>(std::move(*job));
        },
        [run](Result<std::shared_ptr<PortableExportJob>> made) {
            if (!made)
                return run->finish(std::move(made).error());
            // Must be in place before writeExport, which reads the job's failures without a null
            // test.
            run->job = std::move(*made);
            writeExport(run);
        });
}

} // namespace pelk
