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
        auto held = std::make_shared<ConnectionUse::Pass>(std::move(*pass));
        return [held] { held->leave(); };
    };
    return SyncLending{m_opened->queue(),    std::move(enter), std::move(blobs),
                       std::move(*wrapping), m_generation,     m_cancellation};
}

Result<std::shared_ptr<SessionCancellation>> VaultSession::beginPreparation()
{
    if (m_restorePreparation)
        return VaultError::restoreInProgress();
    m_restorePreparation = std::make_shared<SessionCancellation>();
    return m_restorePreparation;
}

Result<std::shared_ptr<StagedRestore>> VaultSession::endPreparation(const SessionCancellation& flag,
                                                                    Result<std::shared_ptr<StagedRestore>> staged)
{
    m_restorePreparation.reset();
    if (!staged)
        return staged;
    // A lock or purge meanwhile: what was staged is not wanted.
    if (flag.isCancelled()) {
        (*staged)->discard();
        return BackupError::cancelled();
    }
    return staged;
}

Result<std::shared_ptr<StagedRestore>> VaultSession::prepareRestore(const std::filesystem::path& archive,
                                                                    const std::string& password,
                                                                    const IsCancelled& isCancelled,
                                                                    const Progress& progress)
{
    PELK_TRY(VaultArchive::inspect(archive));
    PELK_TRY_ASSIGN(auto flag, beginPreparation());

    // Ids the restored drawer must not reuse while this one is open.
    std::set<Uuid> avoiding;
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

    auto vault = makeVault();
    auto staged = offMain<std::shared_ptr<StagedRestore>>([&]() -> Result<std::shared_ptr<StagedRestore>> {
        return VaultRestore(*vault, portableImport())
            .prepareRestore(archive, password, avoiding, stopTest(flag, isCancelled), progress);
    });
    return endPreparation(*flag, std::move(staged));
}

Result<std::shared_ptr<StagedRestore>> VaultSession::prepareRestoreFromSnapshot(const std::filesystem::path& snapshot,
                                                                                const std::string& password,
                                                                                const IsCancelled& isCancelled,
                                                                                const Progress& progress,
                                                                                const StageSnapshot& stage)
{
    PELK_TRY_ASSIGN(auto flag, beginPreparation());
    // Shared with the job, which may outlive this wait.
    auto vault = makeVault();
    IsCancelled stop = stopTest(flag, isCancelled);
    auto staged = offMain<std::shared_ptr<StagedRestore>>(
        stop, [](std::shared_ptr<StagedRestore> late) { late->discard(); },
        [vault, snapshot, password, stop, progress, stage]() {
            return stage(*vault, snapshot, password, stop, progress);
        });
    return endPreparation(*flag, std::move(staged));
}

Result<std::int64_t> VaultSession::exportTo(const std::filesystem::path& destination, const std::string& password,
                                            const IsCancelled& isCancelled, const ApproveLosses& approveLosses,
                                            const Progress& progress)
{
    auto lent = backupSource();
    if (!lent || !m_makeExportJob)
        return VaultError::notOpen();
    const auto generation = lent->generation;
    const auto flag = lent->cancellation;
    IsCancelled stop = stopTest(flag, isCancelled);
    auto ended = [&] { return stop() || m_generation != generation; };

    auto made = offMain<std::shared_ptr<PortableExportJob>>([&]() -> Result<std::shared_ptr<PortableExportJob>> {
        auto job = m_makeExportJob(lent->source, stop);
        if (!job)
            return std::move(job).error();
        return std::shared_ptr<PortableExportJob>(std::move(*job));
    });
    if (!made)
        return std::move(made).error();
    auto job = std::move(*made);

    std::set<Uuid> approved;
    std::optional<Error> unapproved; // the last write's refusal
    for (;;) {
        if (ended())
            return BackupError::cancelled();
        auto failures = job->failures();
        // A write refused over an attachment the user was not asked about,
        // or already approved, would be refused again without end.
        if (unapproved) {
            bool anyNew = false;
            for (const auto& failure : failures)
                anyNew = anyNew || !approved.contains(failure.id);
            if (!anyNew)
                return *unapproved;
        }
        if (!failures.empty()) {
            if (!approveLosses || !approveLosses(failures) || ended())
                return BackupError::cancelled();
            PELK_TRY(job->approveFailures(failures));
            for (const auto& failure : failures)
                approved.insert(failure.id);
        }
        auto written = offMain<void>([&]() -> Status { return job->write(destination, password, stop, progress); });
        if (written) {
            if (ended())
                return BackupError::cancelled();
            return job->missingCount();
        }
        if (!written.error().is<PortableAttachmentFailure>())
            return std::move(written).error();
        if (flag->isCancelled())
            return BackupError::cancelled();
        unapproved = written.error();
    }
}

} // namespace pelk
