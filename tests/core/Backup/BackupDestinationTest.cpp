/*
 * Checks how a backup destination is shared between callers and when it forgets what it recorded.
 * A registry hands out one object per folder and ledger; that object changes its ledger on a
 * serial queue and answers through the main queue, which the tests run by hand. A test therefore
 * waits for the serial queue first and runs the main one second. The last backup may be forgotten
 * only when its snapshot is surely gone, not when the disk is away or unreadable. For a disk that
 * is really unmounted, a forked child does the mounting and reports through its exit status.
 */
#include "core/Backup/BackupDestination.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Volumes.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/ScriptedCloudFiles.h"
#include "tests/doubles/TestSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace backupDestinationTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

const Uuid writer = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");

// Builds a ledger whose last backup names the given snapshot, or names none for nullopt. The other
// values are fixed, so two ledgers made with the same name compare equal.
VerificationLedger ledgerNaming(std::optional<std::string> snapshot)
{
    VerificationLedger ledger;
    ledger.lastBackup = VerificationLedger::Status{7, 1700000000000, 100, {}, {}, std::move(snapshot)};
    return ledger;
}

// Runs what the destination queued, then what it posted to the main thread.
void drain(BackupDestination& destination, ManualMainQueue& main)
{
    // An empty task run serially returns only after everything queued before it has finished.
    // Running the main queue first would miss answers that the serial queue had not posted yet.
    destination.serially([] {});
    main.runUntilIdle();
}

// The order of the members matters: the registry takes the main queue, and the destination is made
// from the registry, the folder and the ledger path. Neither "Disk" nor "ledgers" is created here;
// a test that needs the backup folders calls prepare() itself.
struct Fixture {
    TempDir tmp;
    ManualMainQueue main;
    BackupDestination::Registry registry{main};
    BackupFolder folder{tmp / "Disk", writer};
    fs::path ledgerURL = tmp / "ledgers/disk.json";
    std::shared_ptr<BackupDestination> destination = registry.forFolder(folder, ledgerURL);
};

} // namespace

TEST(BackupDestinationTest, RegistryGivesOneObjectPerStandardisedFolder)
{
    Fixture f;
    EXPECT_EQ(f.destination->queue().label(), "pelk.backup." + writer.upper());
    // "x" does not exist, so "x/../Disk/" can match "Disk" only by tidying the path's text, which
    // also drops the trailing slash.
    const BackupFolder spelledOtherwise(f.tmp / "x/../Disk/", writer);
    EXPECT_EQ(f.registry.forFolder(spelledOtherwise, f.tmp / "other.json"), f.destination);
    // Asking for renewal with the ledger path already in use changes nothing: the same object
    // comes back.
    EXPECT_EQ(f.registry.forFolder(f.folder, f.ledgerURL, true), f.destination);
    EXPECT_EQ(f.registry.existing(spelledOtherwise), f.destination);

    const BackupFolder never(f.tmp / "Never", writer);
    EXPECT_EQ(f.registry.existing(never), nullptr);
    // Asked twice on purpose: the first lookup must not have registered the folder as a side
    // effect.
    EXPECT_EQ(f.registry.existing(never), nullptr);
}

TEST(BackupDestinationTest, RenewedLedgerSharesTheQueue)
{
    Fixture f;
    // Renewal together with a different ledger path makes a new object, which from then on is the
    // one the registry finds for this folder.
    const auto renewed = f.registry.forFolder(f.folder, f.tmp / "renewed.json", true);
    ASSERT_NE(renewed, f.destination);
    EXPECT_EQ(renewed->ledgerURL(), f.tmp / "renewed.json");
    EXPECT_EQ(f.destination->ledgerURL(), f.ledgerURL); // the old object keeps working as it was
    // One queue for both objects keeps work on the folder in a single line, even while somebody
    // still holds the old object.
    EXPECT_EQ(&renewed->queue(), &f.destination->queue());
    EXPECT_EQ(f.registry.existing(f.folder), renewed);

    // From a task of the old object's queue the new one runs inline: no
    // wait on itself.
    const int answer = f.destination->serially([&] {
        EXPECT_TRUE(f.destination->queue().isCurrent());
        return renewed->serially([] { return 5; });
    });
    EXPECT_EQ(answer, 5);
    EXPECT_FALSE(f.destination->queue().isCurrent());
}

TEST(BackupDestinationTest, AvailabilityIsCalledOutsideItsLock)
{
    Fixture f;
    // Without a test set, the destination counts as available, although its folder has not been
    // created here.
    EXPECT_TRUE(f.destination->isAvailable());
    // A test that reads the availability itself would deadlock under the lock.
    f.destination->setAvailability([d = f.destination.get()] { return d->availability() != nullptr; });
    EXPECT_TRUE(f.destination->isAvailable());
    f.destination->setAvailability([] { return false; });
    EXPECT_FALSE(f.destination->isAvailable());

    EXPECT_EQ(f.destination->copiedBytes(), 0);
    // The count is fed from two threads and adds up to 10 + 5 = 15. The join comes first, so the
    // expected sum does not depend on timing.
    std::thread other([&] { f.destination->addCopiedBytes(10); });
    other.join();
    f.destination->addCopiedBytes(5);
    EXPECT_EQ(f.destination->copiedBytes(), 15);
    f.destination->resetCopiedBytes();
    EXPECT_EQ(f.destination->copiedBytes(), 0);
    EXPECT_EQ(f.destination->downloadTimeout(), 300.0);
}

TEST(BackupDestinationTest, IndexAndLedgerReads)
{
    Fixture f;
    ASSERT_OK(f.folder.prepare());
    const auto none = f.destination->index();
    ASSERT_OK(none);
    EXPECT_FALSE(*none);
    // JSON cut off in the middle. A damaged index is reported as an error that names the file,
    // whereas the missing index above is a success with no value.
    writeFile(f.folder.index(), R"({"currentGeneration":1,"format":1,"generat)");
    const auto damaged = f.destination->index();
    ASSERT_FALSE(damaged.ok());
    ASSERT_TRUE(damaged.error().is<BackupError>(BackupError::Code::damagedIndex));
    EXPECT_EQ(damaged.error().as<BackupError>()->url, f.folder.index());

    EXPECT_EQ(f.destination->ledger(), VerificationLedger{});
    fs::create_directories(f.ledgerURL.parent_path());
    // The ledger is more lenient than the index: missing or unreadable, it reads as an empty one,
    // and the next save replaces it.
    writeFile(f.ledgerURL, "not json");
    EXPECT_EQ(f.destination->ledger(), VerificationLedger{});
    ASSERT_OK(ledgerNaming("s.pelksnap").save(f.ledgerURL));
    EXPECT_EQ(f.destination->ledger(), ledgerNaming("s.pelksnap"));
}

TEST(BackupDestinationTest, ForgetOperationsRunLaterOnTheQueue)
{
    Fixture f;
    f.destination->forgetRecordedRevision();
    drain(*f.destination, f.main);
    // There was no ledger and not even a "ledgers" folder, yet the operation leaves an empty
    // ledger on disk, so both get created on the way.
    EXPECT_EQ(readFile(f.ledgerURL), R"({"blobs":{},"snapshots":{}})");

    VerificationLedger kept = ledgerNaming("s.pelksnap");
    // A value outside the last backup, to show that only the recorded backup is dropped:
    // afterwards the ledger holds the 3 and nothing else.
    kept.cycleStartedAt = 3;
    ASSERT_OK(kept.save(f.ledgerURL));
    f.destination->forgetRecordedRevision();
    drain(*f.destination, f.main);
    VerificationLedger expected;
    expected.cycleStartedAt = 3;
    EXPECT_EQ(VerificationLedger::load(f.ledgerURL), expected);

    f.destination->forgetLedger();
    drain(*f.destination, f.main);
    EXPECT_FALSE(fs::exists(f.ledgerURL));
}

TEST(BackupDestinationTest, ForgetsTheLastBackupOnlyWhenItsSnapshotIsGone)
{
    const std::string name = BackupFolder::snapshotName(Date{1.7e9}, writer);
    struct Case {
        const char* title;
        // nullopt means that no ledger file is written at all, which differs from a saved ledger
        // without a last backup.
        std::optional<VerificationLedger> ledger;
        std::function<void(Fixture&)> arrange;
        bool forgets;
        bool asRootSkips = false;
    };
    // Three of these cases forget: the named snapshot was deleted, or no name was recorded and the
    // snapshots folder is empty or missing. In the others the snapshot is there, there is nothing
    // to forget, or its absence proves nothing, as with a locked folder, an unavailable disk, or a
    // "pelk Backups" that is missing or a link.
    const std::vector<Case> cases = {
        {"no last backup", VerificationLedger{}, [](Fixture&) {}, false},
        {"no ledger at all", std::nullopt, [](Fixture&) {}, false},
        {"named snapshot there", ledgerNaming(name), [](Fixture&) {}, false},
        {"named snapshot deleted", ledgerNaming(name), [&](Fixture& f) { fs::remove(f.folder.snapshots() / name); },
         true},
        {"no name, snapshots empty", ledgerNaming(std::nullopt),
         [&](Fixture& f) { fs::remove(f.folder.snapshots() / name); }, true},
        {"no name, snapshots missing", ledgerNaming(std::nullopt),
         [](Fixture& f) { fs::remove_all(f.folder.snapshots()); }, true},
        {"no name, a snapshot there", ledgerNaming(std::nullopt), [](Fixture&) {}, false},
        {"permission denied", ledgerNaming(name),
         [](Fixture& f) { fs::permissions(f.folder.snapshots(), fs::perms::none); }, false, true},
        {"availability false", ledgerNaming(name),
         [&](Fixture& f) {
             // The snapshot really is deleted here, so only the availability answer holds the
             // forgetting back.
             fs::remove(f.folder.snapshots() / name);
             f.destination->setAvailability([] { return false; });
         },
         false},
        {"pelk Backups missing", ledgerNaming(name),
         [](Fixture& f) { fs::remove_all(f.folder.directory().parent_path()); }, false},
        {"pelk Backups is a link", ledgerNaming(name),
         [&](Fixture& f) {
             const fs::path root = f.folder.directory().parent_path();
             fs::rename(root, f.tmp / "moved");
             fs::create_directory_symlink(f.tmp / "moved", root);
             // Removes the file through the new link. The snapshot is gone, as in the case that
             // forgets; the link in place of the real folder makes the difference.
             fs::remove(f.folder.snapshots() / name);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.asRootSkips && ::geteuid() == 0)
            continue; // root reads through any mode
        // A new folder, ledger and destination for each case, since the arrangements delete, move
        // and lock things.
        Fixture f;
        ASSERT_OK(f.folder.prepare());
        writeFile(f.folder.snapshots() / name, "snapshot");
        if (c.ledger)
            ASSERT_OK(c.ledger->save(f.ledgerURL));
        c.arrange(f);

        std::optional<bool> answer;
        f.destination->forgetBackupIfSnapshotGone([&](bool forgot) { answer = forgot; });
        // Waits until the check has run on the serial queue. Its answer is then posted but not
        // delivered, which the next line relies on.
        f.destination->serially([] {});
        EXPECT_FALSE(answer); // only on the main thread
        f.main.runUntilIdle();
        std::error_code ignored;
        // Gives back the rights that the "permission denied" case took, before any assertion can
        // leave the loop, so that the temporary folder can be removed. Where the folder no longer
        // exists, the error is ignored.
        fs::permissions(f.folder.snapshots(), fs::perms::owner_all, fs::perm_options::replace, ignored);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.forgets);
        if (c.ledger) {
            const VerificationLedger after = VerificationLedger::load(f.ledgerURL);
            // A last backup remains only if there was one and the case does not forget: for "named
            // snapshot there" true and true, for "named snapshot deleted" true and false.
            EXPECT_EQ(after.lastBackup.has_value(), c.ledger->lastBackup.has_value() && !c.forgets);
        } else {
            EXPECT_FALSE(fs::exists(f.ledgerURL)); // nothing written when nothing was forgotten
        }
    }
}

TEST(BackupDestinationTest, CountsCloudOnlyFiles)
{
    Fixture f;
    ASSERT_OK(f.folder.prepare());
    const Uuid blob = Uuid::random();
    writeFile(f.folder.blobURL(blob), "b");
    writeFile(f.folder.blobURL(Uuid::random()), "b");
    const fs::path snapshot = f.folder.snapshots() / BackupFolder::snapshotName(Date{1.7e9}, writer);
    writeFile(snapshot, "s");
    EXPECT_EQ(f.destination->cloudOnlyCount(), 0);

    ScriptedCloudFiles cloud;
    BackupDestination::Registry scripted{f.main, cloud.cloud()};
    const auto destination = scripted.forFolder(f.folder, f.ledgerURL);
    cloud.markPlaceholder(f.folder.blobURL(blob));
    cloud.markPlaceholder(snapshot);
    // Three placeholders are marked but two are counted, because the count follows the listed
    // blobs and snapshots and this hidden name is neither.
    cloud.markPlaceholder(f.folder.blobs() / ".partial-not-listed");
    EXPECT_EQ(destination->cloudOnlyCount(), 2);
    EXPECT_EQ(f.destination->cloudOnlyCount(), 0); // another registry's cloud

    // With downloads held, the request succeeds but the file stays in the cloud and the count
    // stays at 2. Only the delivery brings it down to 1.
    cloud.holdDownloads(true);
    ASSERT_OK(destination->downloadSnapshot()(snapshot));
    EXPECT_EQ(destination->cloudOnlyCount(), 2);
    cloud.deliver(snapshot);
    EXPECT_TRUE(cloud.waitUntilLocal(snapshot, 5));
    EXPECT_EQ(destination->cloudOnlyCount(), 1);
    cloud.failDownloads(posixError(EIO, "download"));
    EXPECT_FALSE(destination->downloadSnapshot()(f.folder.blobURL(blob)).ok());
    // The failed download counts as a request too, so it did reach the cloud and was not turned
    // away earlier.
    EXPECT_EQ(cloud.requests().size(), 2u);
}

namespace {

// Has to differ from 0 and from the step numbers 10 to 18, and to fit into the eight bits of an
// exit status.
constexpr int namespacesOff = 77;

// In a forked child: a disk mounted over the destination, a backup recorded
// on it, then the disk unmounted. Answers 0, `namespacesOff`, or the step
// that went wrong.
int unmountedDiskCase(const fs::path& base)
{
    const fs::path disk = base / "Disk";
    if (!test::mountPrivateDisk(disk, "4m"))
        return namespacesOff;

    SystemVolumes volumes;
    if (!volumes.isMounted(disk))
        return 10;
    const BackupFolder folder(disk, writer);
    if (!folder.prepare())
        return 11;
    const std::string name = BackupFolder::snapshotName(Date{1.7e9}, writer);
    writeFile(folder.snapshots() / name, "snapshot");
    const fs::path ledgerURL = base / "ledger.json";
    if (!ledgerNaming(name).save(ledgerURL))
        return 12;

    ManualMainQueue main;
    BackupDestination::Registry registry(main);
    const auto destination = registry.forFolder(folder, ledgerURL);
    std::optional<bool> answer;
    destination->forgetBackupIfSnapshotGone([&](bool forgot) { answer = forgot; });
    drain(*destination, main);
    // True for an empty answer as well as for `true`: a callback that never ran is a failure too.
    if (answer != false)
        return 13;

    // Without flags the unmount fails while anything on the disk is in use, so a file the
    // destination left open would end in step 14.
    if (::umount2(disk.c_str(), 0) != 0)
        return 14;
    if (volumes.isMounted(disk))
        return 15;
    // The bare mount point answers "no such file" for the snapshot.
    if (FileTree::existsNoFollow(folder.snapshots() / name))
        return 16;
    // Cleared, or the `false` from the first round would pass for an answer to the second.
    answer.reset();
    destination->forgetBackupIfSnapshotGone([&](bool forgot) { answer = forgot; });
    drain(*destination, main);
    if (answer != false)
        return 17;
    if (!VerificationLedger::load(ledgerURL).lastBackup)
        return 18;
    return 0;
}

} // namespace

TEST(BackupDestinationTest, AnUnmountedDiskKeepsTheLastBackup)
{
    TempDir tmp;
    fs::create_directories(tmp / "Disk");
    // Empties the output buffers before the fork, so that the child holds no copy of pending text
    // that it could write a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(unmountedDiskCase(tmp.path()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Comes before the check for 0, so that a machine without the needed namespaces skips the test
    // instead of failing it.
    if (WEXITSTATUS(status) == namespacesOff)
        GTEST_SKIP() << "user and mount namespaces are not available here, so no disk can be mounted";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

} // namespace backupDestinationTest
