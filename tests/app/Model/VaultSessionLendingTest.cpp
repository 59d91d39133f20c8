/*
 * Checks what a session lends out while its drawer is open: the sync and backup sources, the
 * connection gate that borrowers enter, the restore that replaces the drawer and the portable
 * export. Two doubles note approvals, writes and sheet calls in a vector owned by the test, so
 * their order is compared as a list of strings. The session answers through the manual main queue;
 * answerOf drains it until the continuation has run and hands the result back. Passes and promises
 * held by a test are let go in the order written, because the teardown and the workers wait for
 * them.
 */
#include "app/Model/RestoreError.h"

#include "core/Database/DatabaseQueue.h"
#include "core/Restore/VaultRestore.h"
#include "core/Vault/VaultError.h"

#include "tests/app/Model/VaultSessionFixture.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <string>
#include <vector>

namespace pelk::test::vaultSessionLendingTest {
namespace {

using VaultSessionLendingTest = VaultSessionFixture;

// An export job that records what it was asked into `log` (the session
// drops the job when the export ends) and fails its writes as told.
class ScriptedExport final : public PortableExportJob {
public:
    explicit ScriptedExport(std::vector<std::string>& journal) : log(journal) { }

    std::vector<PortableAttachmentFailure> failures() const override { return pending; }
    // Clears whatever is pending and counts the approved failures as missing: with scan.pdf alone
    // approved, `missing` goes from 0 to 1, the number a finished export then answers with.
    Status approveFailures(const std::vector<PortableAttachmentFailure>& approved) override
    {
        for (const auto& failure : approved)
            log.push_back("approve " + failure.fileName);
        pending.clear();
        missing += static_cast<std::int64_t>(approved.size());
        return success();
    }
    std::int64_t missingCount() const override { return missing; }
    // Logs before the script runs, so a script that counts "write" entries finds its own call
    // among them. Without a script the write succeeds and no file is made.
    Status write(const std::filesystem::path&, const std::string&, const IsCancelled&, const Progress&) override
    {
        log.push_back("write");
        if (onWrite)
            return onWrite(*this);
        return success();
    }

    std::vector<PortableAttachmentFailure> pending;
    std::int64_t missing = 0;
    std::vector<std::string>& log;
    // Gets the job itself, so that a script can change `pending` while the write is under way.
    std::function<Status(ScriptedExport&)> onWrite;
};

// A progress sheet that notes what it was told.
class RecordedProgress final : public DelayedProgress {
public:
    explicit RecordedProgress(std::vector<std::string>& journal) : log(journal) { }
    // to_string(0.4) gives "0.400000"; the first three characters leave "0.4" for the comparison.
    void showAfter(double seconds) override { log.push_back("show after " + std::to_string(seconds).substr(0, 3)); }
    void dismiss() override { log.push_back("dismiss"); }
    std::vector<std::string>& log;
};

// The id is random, so the tests know a failure by its file name, the part that reaches the
// journal.
PortableAttachmentFailure failure(const std::string& name)
{
    return PortableAttachmentFailure(Uuid::random(), name, "unreadable");
}

// What `begin` hands its continuation, the main queue drained until then.
template <class T, class Begin> Result<T> answerOf(ManualMainQueue& queue, Begin begin)
{
    // Shared with the continuation, which may still run after a timeout has ended this function; a
    // local slot would be gone by then. The optional is empty until the answer comes.
    auto answer = std::make_shared<std::optional<Result<T>>>();
    begin([answer](Result<T> outcome) { answer->emplace(std::move(outcome)); });
    // A missing answer becomes an ordinary error, so the caller's check fails instead of the run
    // hanging.
    if (!drainUntil(queue, [&] { return answer->has_value(); }))
        return GenericError("no answer within a minute");
    return std::move(**answer);
}

// An export of the drawer to `to`, run to its answer.
Result<std::int64_t> exportAnswer(VaultSession& session, ManualMainQueue& queue, const std::filesystem::path& to,
                                  const VaultSession::ApproveLosses& approve)
{
    return answerOf<std::int64_t>(queue, [&](VaultSession::Exported then) {
        session.exportTo(queue, to, "pw", {}, approve, {}, std::move(then));
    });
}

// A restore commit, run to its answer.
Result<RestoreReport> commitAnswer(VaultSession& session, ManualMainQueue& queue,
                                   const std::shared_ptr<StagedRestore>& staged, double drainTimeout,
                                   const VaultRestore::PrepareStaged& prepare)
{
    return answerOf<RestoreReport>(queue, [&](LockSession::Committed then) {
        session.commitRestore(queue, staged, drainTimeout, prepare, std::move(then));
    });
}

TEST_F(VaultSessionLendingTest, AnOldSyncLendingMeetsItsOwnClosedGate)
{
    // A locked drawer lends nothing: both sources come back empty.
    EXPECT_FALSE(session->syncSource());
    EXPECT_FALSE(session->backupSource());
    ASSERT_OK(session->unlock(true));
    auto lent = session->syncSource();
    ASSERT_TRUE(lent);
    EXPECT_EQ(lent->generation, 1);
    EXPECT_EQ(lent->blobs, store.attachments());
    auto backup = session->backupSource();
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->source.directory, dir / "pelk");

    // Entering returns the step that leaves again; until it is called this thread counts as a
    // borrower.
    auto leave = lent->enter();
    ASSERT_TRUE(leave);
    session->lock(LockReason::appLock); // returns with the borrower inside
    EXPECT_TRUE(lent->cancellation->isCancelled());
    // The gate is closed away from this thread, after lock has returned. Only once it is closing
    // does the open queue below show that the teardown waits for the borrower.
    while (!session->connectionUse()->isClosing())
        std::this_thread::yield();
    EXPECT_TRUE(lent->queue->isOpen());
    (*leave)();
    // Must come after the leave: this thread is the borrower the teardown waits for, so waiting
    // first would never end.
    session->waitUntilReleased();
    EXPECT_FALSE(lent->queue->isOpen());

    ASSERT_OK(session->unlock(true));
    EXPECT_FALSE(lent->enter()) << "the old lending stays shut in the next generation";
    EXPECT_TRUE(session->syncSource()->enter());
}

TEST_F(VaultSessionLendingTest, ACommitReplacesTheDrawerOpenOrClosed)
{
    for (bool unlockedFirst : {true, false}) {
        SCOPED_TRACE(unlockedFirst ? "unlocked" : "locked");
        ASSERT_OK(session->unlock(true));
        ASSERT_TRUE(store.createCard("before the restore"));
        // The vault lives only until the end of this statement; the staged restore has to stand
        // without it.
        auto staged =
            VaultRestore(*std::make_unique<Vault>(dir / "pelk", KeyManager(keychain),
                                                  VaultSchema::Plan::current(sharedClock(clock)), connections, clock))
                .prepareEmpty();
        ASSERT_OK(staged);
        if (!unlockedFirst)
            session->lock(LockReason::appLock);

        std::vector<std::string> order;
        session->setOnRestored([&] { order.push_back(session->isUnlocked() ? "restored(open)" : "restored(locked)"); });
        auto report = commitAnswer(*session, mainQueue, *staged, 5, {});
        ASSERT_OK(report);
        EXPECT_TRUE(session->isUnlocked());
        EXPECT_TRUE(store.cards()->empty());
        // Committed over an open drawer the report says false, over a locked one true.
        EXPECT_EQ(report->replacedPreserved, !unlockedFirst);
        EXPECT_EQ(order.size(), 1u);
        // The hook refers to `order`, which ends with this turn, so it is taken off first.
        session->setOnRestored({});
        session->lock(LockReason::termination);
    }
}

TEST_F(VaultSessionLendingTest, ACommitWaitsForNoBorrowerAndTheOldDrawerOpensAgain)
{
    ASSERT_OK(session->unlock(true));
    ASSERT_TRUE(store.createCard("kept"));
    auto staging = std::make_unique<Vault>(dir / "pelk", KeyManager(keychain),
                                           VaultSchema::Plan::current(sharedClock(clock)), connections, clock);
    auto staged = VaultRestore(*staging).prepareEmpty();
    ASSERT_OK(staged);
    // Held by this thread through the whole commit, so the gate can't drain within the 0.1 given
    // below and the commit is postponed.
    auto pass = session->connectionUse()->enter();
    ASSERT_TRUE(pass);

    std::vector<std::string> sheet;
    session->setMakeProgress([&](const QString& title, const QString&) {
        sheet.push_back(title.toStdString());
        return std::make_unique<RecordedProgress>(sheet);
    });
    auto postponed = commitAnswer(*session, mainQueue, *staged, 0.1, {});
    // One vector takes the title from the factory and the calls from the sheet, which shows their
    // order. The sheet is dismissed although the commit fails.
    EXPECT_EQ(sheet, (std::vector<std::string>{"Restoring your cards…", "show after 0.4", "dismiss"}));
    ASSERT_FALSE(postponed.ok());
    EXPECT_TRUE(postponed.error().is<VaultError>(VaultError::Code::restorePostponed));
    EXPECT_TRUE(session->isUnlocked());
    ASSERT_EQ(store.cards()->size(), 1u);
    EXPECT_EQ((*store.cards())[0]->title, "kept");
    // The teardown waits for borrowers, so the pass goes back before the fixture locks the
    // session.
    pass->leave();
}

TEST_F(VaultSessionLendingTest, ACommittedDrawerThatDoesNotOpenIsReportedAsSuch)
{
    ASSERT_OK(session->unlock(true));
    ASSERT_TRUE(store.createCard("before the restore"));
    auto staged =
        VaultRestore(*std::make_unique<Vault>(dir / "pelk", KeyManager(keychain),
                                              VaultSchema::Plan::current(sharedClock(clock)), connections, clock))
            .prepareEmpty();
    ASSERT_OK(staged);
    std::vector<std::string> sheet;
    session->setMakeProgress([&](const QString&, const QString&) { return std::make_unique<RecordedProgress>(sheet); });
    int restored = 0;
    session->setOnRestored([&] { ++restored; });

    // A drawer from a newer pelk: the replacement goes through, the opening
    // refuses it.
    auto committed = commitAnswer(*session, mainQueue, *staged, 5, [](DatabaseQueue& queue) -> Status {
        // Version 999 lies above what the current schema plan accepts, so opening the replaced
        // drawer fails with tooNew.
        return queue.write(
            [](Database& db) { return db.execute("UPDATE meta SET value = '999' WHERE key = 'schema_version'"); });
    });
    ASSERT_FALSE(committed.ok());
    const auto* error = committed.error().as<RestoreError>();
    ASSERT_NE(error, nullptr) << committed.error().description();
    EXPECT_EQ(error->code, RestoreError::Code::committedButNotOpened);
    ASSERT_TRUE(error->underlying);
    EXPECT_TRUE(error->underlying->is<VaultSchemaError>(VaultSchemaError::Code::tooNew));
    ASSERT_TRUE(error->replaced);
    EXPECT_TRUE(std::filesystem::exists(*error->replaced));
    EXPECT_NE(committed.error().description().find(error->replaced->string()), std::string::npos);
    EXPECT_FALSE(session->isUnlocked());
    // The replacement took place, so the hook runs although the session ends up locked.
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(sheet.back(), "dismiss");
}

TEST_F(VaultSessionLendingTest, ASnapshotStagedWhileTheDrawerLocksIsDiscarded)
{
    ASSERT_OK(session->unlock(true));
    // `release` holds the staging back until the lock is through; `late` carries out what the
    // staging made after its caller had its answer.
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<std::shared_ptr<StagedRestore>> late;
    auto lateStaging = late.get_future();
    std::optional<Result<std::shared_ptr<StagedRestore>>> staged;
    session->prepareRestoreFromSnapshot(
        mainQueue, dir / "snapshot", "password", {}, {},
        [&, released](Vault& vault, const std::filesystem::path&, const std::string&, const VaultSession::IsCancelled&,
                      const VaultSession::Progress&) {
            // Blocks a worker, not this thread, which still has to lock the session and set the
            // promise.
            released.wait();
            auto made = VaultRestore(vault).prepareEmpty();
            if (made)
                late.set_value(*made);
            return made;
        },
        [&staged](Result<std::shared_ptr<StagedRestore>> outcome) { staged.emplace(std::move(outcome)); });
    // Locks while the staging is held back. The cancellation has to arrive without the worker,
    // which is let go only afterwards.
    session->lock(LockReason::appLock);
    // The wait looks at its call-off every 20 ms and answers at once.
    mainQueue.advance(0.02);
    ASSERT_TRUE(staged);
    ASSERT_FALSE(staged->ok());
    EXPECT_TRUE(isCancellation(staged->error()));
    release.set_value();
    auto stagedLate = lateStaging.get();
    // The value is set inside the staging step, before the session discards it; waiting for the
    // pool makes the state and the directory final.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(stagedLate->state(), StagedRestore::State::spent);
    EXPECT_FALSE(std::filesystem::exists(stagedLate->directory()));

    // The preparation is over: a look into a backup may start.
    auto looked = answerOf<int>(mainQueue, [&](std::function<void(Result<int>)> then) {
        session->lookingIntoBackup<int>(
            [](const VaultSession::IsCancelled&, std::function<void(Result<int>)> answer) { answer(1); },
            std::move(then));
    });
    EXPECT_OK(looked);
}

TEST_F(VaultSessionLendingTest, AnExportAsksAboutEachNewLossOnce)
{
    std::vector<std::string> log;
    session->setPortableExporter(
        [&](const BackupSource&, const PortableExportJob::IsCancelled&) -> Result<std::unique_ptr<PortableExportJob>> {
            // Each export gets its own job with one loss already pending, so it has something to
            // ask about before its first write.
            auto made = std::make_unique<ScriptedExport>(log);
            made->pending = {failure("scan.pdf")};
            return std::unique_ptr<PortableExportJob>(std::move(made));
        });
    EXPECT_TRUE(
        exportAnswer(*session, mainQueue, dir / "out.pelk", {}).error().is<VaultError>(VaultError::Code::notOpen));
    ASSERT_OK(session->unlock(true));

    std::vector<std::size_t> asked;
    auto approveAll = [&](const std::vector<PortableAttachmentFailure>& list) {
        asked.push_back(list.size());
        return true;
    };

    // Declined: nothing is written.
    auto declined = exportAnswer(*session, mainQueue, dir / "out.pelk", [](const auto&) { return false; });
    ASSERT_FALSE(declined.ok());
    EXPECT_TRUE(isCancellation(declined.error()));
    EXPECT_TRUE(log.empty());

    // A write refused over a newly found loss asks about it, then writes.
    auto exported = exportAnswer(*session, mainQueue, dir / "out.pelk", approveAll);
    ASSERT_OK(exported);
    // scan.pdf was approved and nothing else was lost, so the count is 1.
    EXPECT_EQ(*exported, 1);

    struct Case {
        std::string name;
        std::function<Status(ScriptedExport&)> onWrite;
        std::vector<std::string> log;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"a new loss found by the write",
         [](ScriptedExport& e) -> Status {
             // The first write finds one "write" in the log, reports late.png and fails; after its
             // approval the second finds two and succeeds. That gives the four entries expected
             // below.
             if (std::count(e.log.begin(), e.log.end(), "write") > 1)
                 return success();
             e.pending = {failure("late.png")};
             return e.pending.front();
         },
         {"approve scan.pdf", "write", "approve late.png", "write"},
         true},
        {"a refusal that lists nothing new",
         [](ScriptedExport&) -> Status { return failure("never listed"); },
         {"approve scan.pdf", "write"},
         false},
        {"a refusal over an approved loss",
         [](ScriptedExport& e) -> Status {
             // With nothing pending there is nothing left to ask, so the failure ends the export
             // instead of starting another round.
             e.pending = {};
             return failure("scan.pdf");
         },
         {"approve scan.pdf", "write"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session->setPortableExporter(
            [&](const BackupSource&,
                const PortableExportJob::IsCancelled&) -> Result<std::unique_ptr<PortableExportJob>> {
                // Each job starts with an empty journal, so the comparison covers this export
                // alone.
                log.clear();
                auto made = std::make_unique<ScriptedExport>(log);
                made->pending = {failure("scan.pdf")};
                made->onWrite = c.onWrite;
                return std::unique_ptr<PortableExportJob>(std::move(made));
            });
        auto result = exportAnswer(*session, mainQueue, dir / "out.pelk", approveAll);
        EXPECT_EQ(result.ok(), c.ok);
        EXPECT_TRUE(result.ok() || result.error().is<PortableAttachmentFailure>());
        EXPECT_EQ(log, c.log);
    }

    // A lock during the write ends the export, although the write succeeded.
    session->setPortableExporter(
        [&](const BackupSource&, const PortableExportJob::IsCancelled&) -> Result<std::unique_ptr<PortableExportJob>> {
            auto made = std::make_unique<ScriptedExport>(log);
            made->onWrite = [this](ScriptedExport&) -> Status {
                std::promise<void> locked;
                auto done = locked.get_future();
                // The write runs on a worker, so the lock is queued to the store's thread. Waiting
                // for it makes sure that the write's success comes after the lock and still loses
                // to it.
                QMetaObject::invokeMethod(
                    &store,
                    [&] {
                        session->lock(LockReason::appLock);
                        locked.set_value();
                    },
                    Qt::QueuedConnection);
                done.wait();
                return success();
            };
            return std::unique_ptr<PortableExportJob>(std::move(made));
        });
    auto ended = exportAnswer(*session, mainQueue, dir / "out.pelk", approveAll);
    ASSERT_FALSE(ended.ok());
    EXPECT_TRUE(isCancellation(ended.error()));
}

TEST_F(VaultSessionLendingTest, AnExportAnswersFromTheMainQueueNeverInsideItsCallersFrame)
{
    std::vector<std::string> log;
    session->setPortableExporter(
        [&](const BackupSource&, const PortableExportJob::IsCancelled&) -> Result<std::unique_ptr<PortableExportJob>> {
            return std::unique_ptr<PortableExportJob>(std::make_unique<ScriptedExport>(log));
        });
    struct Case {
        std::string name;
        bool unlocked;
        bool ok;
    };
    // The locked case goes first, since the second leaves the drawer open.
    for (const Case& c : {Case{"refused, the drawer being locked", false, false}, Case{"written", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.unlocked)
            ASSERT_OK(session->unlock(true));
        std::optional<Result<std::int64_t>> answer;
        session->exportTo(mainQueue, dir / "out.pelk", "pw", {}, {}, {},
                          [&answer](Result<std::int64_t> outcome) { answer.emplace(std::move(outcome)); });
        // Every job is over, yet only the main queue hands the answer on.
        QThreadPool::globalInstance()->waitForDone();
        // An answer delivered by the pool or by a Qt event would be here by now; there must be
        // none until the main queue is drained.
        QCoreApplication::processEvents();
        EXPECT_FALSE(answer.has_value());
        ASSERT_TRUE(drainUntil(mainQueue, [&] { return answer.has_value(); }));
        EXPECT_EQ(answer->ok(), c.ok);
    }
    // Both cases share the log: its single write belongs to the second, so the refused export
    // never wrote.
    EXPECT_EQ(log, (std::vector<std::string>{"write"}));
}

} // namespace
} // namespace pelk::test::vaultSessionLendingTest
