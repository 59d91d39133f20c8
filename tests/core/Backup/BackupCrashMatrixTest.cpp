// A forked child runs a backup, a clean-up or a repair and dies at a named
// instant; the parent then checks that the folder is usable and the ledger
// truthful, and that the next job leaves nothing behind. The child builds
// its own drawer, queues and destination after the fork: no thread of the
// parent is needed there.
#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupDestination.h"
#include "core/Backup/BackupJobs.h"
#include "core/Model/ContentType.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/Vault.h"
#include "tests/core/Backup/BackupJobsFixture.h"

#include <sys/wait.h>
#include <unistd.h>

namespace backupCrashMatrixTest {

using namespace pelk;
namespace fs = std::filesystem;
using Point = BackupJobHooks::Point;

namespace {

// Everything one process needs to run jobs on a drawer and a folder that
// live on disk under `root`.
struct World {
    // Members are built from top to bottom, and some take earlier ones: the registry needs the
    // main queue, and the jobs are handed raw pointers to the clock, the scratch area and the
    // calendar. Keep those above whatever uses them.
    SourceConnections::Registry connections;
    std::unique_ptr<Vault> vault;
    std::optional<OpenedVault> opened;
    std::shared_ptr<CardRepository> repository;
    std::shared_ptr<VaultAttachmentStore> store;
    test::ManualClock clock;
    ProcessScratch scratch;
    std::unique_ptr<IcuBackupCalendar> calendar = IcuBackupCalendar::make("Europe/Berlin", 2);
    test::ManualMainQueue mainQueue;
    BackupDestination::Registry registry{mainQueue};
    BackupFolder folder;
    std::shared_ptr<BackupDestination> destination;
    std::unique_ptr<BackupJobs> jobs;
    fs::path root;

    // Opens the drawer under `at` and wires the jobs to it. A later World with the same root,
    // keychain and writer meets the state an earlier one left on disk; that is how the parent
    // prepares, the child crashes and the parent checks. `seconds` is where the manual clock
    // starts.
    World(const fs::path& at, test::MemoryKeychain& keychain, const Uuid& writer, double seconds, BackupJobHooks hooks)
        : clock(Date{seconds}), scratch(at / "scratch"), folder(at / "disk", writer), root(at)
    {
        vault =
            std::make_unique<Vault>(at / "pelk", KeyManager(keychain), VaultSchema::Plan::current(test::systemClock()),
                                    connections, SystemClock::shared());
        opened.emplace(std::move(vault->open().value()));
        repository = test::makeRepository(opened->queue()).value();
        store = VaultAttachmentStore::make(at / "pelk", connections, opened->attachmentKey().value(), repository,
                                           at / "tmp");
        destination = registry.forFolder(folder, at / "ledger.json");
        jobs = std::make_unique<BackupJobs>(destination, BackupJobs::Services{.clock = &clock,
                                                                              .scratch = &scratch,
                                                                              .calendar = calendar.get(),
                                                                              .connections = connections,
                                                                              .hooks = std::move(hooks)});
    }
    ~World()
    {
        // The jobs go first, then the store, which was given the repository, then the repository,
        // which works on the opened drawer's queue; only then is the drawer shut. A child that
        // dies at its point skips all this, since _exit runs no destructors.
        jobs.reset();
        store.reset();
        repository.reset();
        (void)opened->shut();
    }

    BackupSource source() const { return BackupSource::make(*opened, store).value(); }
    Result<BackupOutcome> backUp() { return jobs->backUp(source(), test::backupKey(1), {}, std::nullopt); }

    // Keeps the text as an attachment, then inserts a card that refers to it, so that the next
    // backup has one more blob to copy. The wrapped key goes in with the card under the
    // attachment's id, which is returned because it also locates the blob in the backup folder.
    Uuid add(const std::string& text)
    {
        auto kept = store->keep(asBytes(text), "f.txt", ContentType::plainText(), "t").value();
        StashCard card;
        card.id = Uuid::random();
        card.title = text;
        card.attachments.push_back(kept.attachment);
        EXPECT_OK(repository->insert(card, {{kept.attachment.id, kept.wrappedKey}}));
        return kept.attachment.id;
    }
};

enum class Job { backup, cleanup, repair };

struct Case {
    Job job;
    Point point;
    int reached = 1; // dies the n-th time the point is reached
};

std::string name(const Case& c)
{
    // Both tables are indexed by enumerator value, so their order has to follow Job and Point
    // exactly. Backup, blobRenamed and 2 give "BackupAtBlobRenamedTime2"; a case that dies at the
    // first visit has no "Time" part.
    static const char* jobs[] = {"Backup", "Cleanup", "Repair"};
    static const char* points[] = {"BlobPartial",      "BlobRenamed",     "SnapshotPartial", "SnapshotMoved",
                                   "BeforeLedgerSave", "SnapshotRemoved", "BlobRemoved",     "BlobsCopied"};
    return std::string(jobs[static_cast<int>(c.job)]) + "At" + points[static_cast<int>(c.point)]
           + (c.reached > 1 ? "Time" + std::to_string(c.reached) : std::string());
}

// Looks for a name that begins with a dot, which this test takes as the mark of an unfinished
// copy. A folder that cannot be opened yields no entries and so answers false.
bool hidden(const fs::path& dir)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().front() == '.')
            return true;
    return false;
}

class BackupCrashMatrixTest : public ::testing::TestWithParam<Case> { };

} // namespace

TEST_P(BackupCrashMatrixTest, FolderStaysUsableAndTheLedgerTruthful)
{
    const Case c = GetParam();
    test::TempDir tmp;
    // Lives outside the Worlds: the child gets a copy of whatever the first World stored in it
    // through fork, and the parent keeps its own for the last World.
    test::MemoryKeychain keychain;
    const Uuid writer = Uuid::random();
    const double t0 = 1'700'000'000;

    // The state before the job, made and closed in this process.
    Uuid repaired;
    {
        World world(tmp.path(), keychain, writer, t0, {});
        repaired = world.add("first");
        world.add("second");
        ASSERT_OK(world.backUp());
        world.clock.advance(600);
        // The clean-up needs something to drop: a second snapshot, 600 seconds after the first,
        // and a blob file that no snapshot names.
        if (c.job == Job::cleanup) {
            ASSERT_OK(world.backUp());
            test::writeFile(world.folder.blobURL(Uuid::random()), "stray");
        }
        // Two new attachments rather than one, because the cases that die on the second visit to a
        // blob point need a second blob to copy.
        if (c.job == Job::backup) {
            world.add("third");
            world.add("fourth");
        }
        if (c.job == Job::repair) {
            Bytes bytes = test::readBytes(world.folder.blobURL(repaired));
            // Flipping the lowest bit of the last byte changes the digest but not the size, so a
            // look at the size alone would not reveal the damage.
            bytes.back() ^= 0x01;
            test::writeFile(world.folder.blobURL(repaired), std::string(bytes.begin(), bytes.end()));
        }
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BackupJobHooks hooks;
        int reached = 0;
        hooks.checkpoint = [&](Point point) {
            // The counter moves only when the point matches. With c.reached at 2, the first visit
            // makes it 1 and the job goes on; the second makes it 2 and the process ends there,
            // with no destructor run. What was already written stays visible to the parent, as
            // only the process dies and not the system.
            if (point == c.point && ++reached == c.reached)
                ::_exit(0);
        };
        // Starts later than the earlier backups at t0 and t0 + 600, so the child's snapshot is the
        // newest.
        World world(tmp.path(), keychain, writer, t0 + 1200, hooks);
        if (c.job == Job::backup)
            (void)world.backUp();
        else if (c.job == Job::cleanup)
            (void)world.backUp(); // its clean-up drops the middle snapshot and the stray blob
        else
            (void)world.jobs->verify(world.source(), {test::backupKey(1)}, 1 << 30);
        ::_exit(3); // the point was never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here, so a real crash is not mistaken for the planned end,
    // which is a normal exit with status 0.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the job never reached " << name(c);

    World world(tmp.path(), keychain, writer, t0 + 2400, {});
    // Every listed snapshot opens, and every blob it names is there intact.
    for (const fs::path& snapshot : world.folder.snapshotFiles()) {
        // The scan gets a throwaway ledger, which keeps its findings apart from the ledger on disk
        // that is judged further down.
        VerificationLedger scratchLedger;
        auto scanned = world.jobs->scan(snapshot, {test::backupKey(1)}, scratchLedger, world.clock.now(), {});
        ASSERT_OK(scanned);
        for (const SnapshotRefs::Blob& blob : scanned->refs.blobs) {
            // Without a target the blob is only read and hashed; nothing is written.
            auto streamed = BackupFiles::stream(world.folder.blobURL(blob.id), std::nullopt, {});
            ASSERT_OK(streamed);
            // The repair's blob was damaged on purpose; it is either still
            // damaged or repaired, never missing.
            if (c.job != Job::repair || blob.id != repaired) {
                EXPECT_EQ(BackupFiles::hex(streamed->digest), blob.digest);
            }
        }
    }
    // The ledger claims no file that is gone.
    const VerificationLedger ledger = VerificationLedger::load(world.destination->ledgerURL());
    for (const auto& [id, record] : ledger.blobs) {
        // Only records marked ok promise a file. A record in another state may name a blob that is
        // gone.
        if (record.state == VerificationLedger::State::ok) {
            EXPECT_TRUE(fs::exists(world.folder.blobs() / id)) << id;
        }
    }
    for (const auto& [file, record] : ledger.snapshots) {
        EXPECT_TRUE(fs::exists(world.folder.snapshots() / file)) << file;
    }
    if (ledger.lastBackup && ledger.lastBackup->snapshot) {
        EXPECT_TRUE(fs::exists(world.folder.snapshots() / *ledger.lastBackup->snapshot));
    }

    // The next job sweeps what the crash left.
    auto next = world.backUp();
    ASSERT_OK(next);
    EXPECT_FALSE(hidden(world.folder.blobs()));
    EXPECT_FALSE(hidden(world.folder.snapshots()));
}

// The second-visit cases belong to the backup job, whose setup adds two attachments. GoogleTest
// needs unique names made of letters, digits and underscores, which name() supplies as long as no
// two rows are equal.
INSTANTIATE_TEST_SUITE_P(
    Points, BackupCrashMatrixTest,
    ::testing::Values(Case{Job::backup, Point::blobPartialWritten}, Case{Job::backup, Point::blobRenamed},
                      Case{Job::backup, Point::blobPartialWritten, 2}, Case{Job::backup, Point::blobRenamed, 2},
                      Case{Job::backup, Point::blobsCopied}, Case{Job::backup, Point::snapshotPartialWritten},
                      Case{Job::backup, Point::snapshotMoved}, Case{Job::backup, Point::beforeLedgerSave},
                      Case{Job::cleanup, Point::snapshotRemoved}, Case{Job::cleanup, Point::blobRemoved},
                      Case{Job::cleanup, Point::beforeLedgerSave}, Case{Job::repair, Point::blobPartialWritten},
                      Case{Job::repair, Point::blobRenamed}, Case{Job::repair, Point::beforeLedgerSave}),
    [](const ::testing::TestParamInfo<Case>& param) { return name(param.param); });

} // namespace backupCrashMatrixTest
