/*
 * Exercises the swap of a live drawer for a staged one: the commit, the refusals that leave
 * everything in place, the later upgrade or rollback, the making of stagings and the clean-up of
 * replaced drawers. The Drawer helper holds one folder, keychain, clock and connection registry,
 * and hands out new Vault objects over them, much as separate runs of the program would. A typical
 * test creates a drawer marked "old", stages one marked "new", commits, and then reads the markers
 * to see which folder stands where. Queues are shut before a commit, because an open drawer is
 * refused.
 */
#include "core/Archive/VaultArchive.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Database/SourceConnections.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Platform/SystemError.h"
#include "core/Restore/StagedRestore.h"
#include "core/Restore/VaultRestore.h"
#include "core/Vault/RestoreJournal.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultSchema.h"
#include "tests/core/Restore/RestoreTestSupport.h"
#include "tests/doubles/ManualClock.h"

#include <sys/stat.h>

namespace restoreCommitTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

// The state shared by the vaults of one test. Members are built in this order: the drawer path
// needs the temporary folder and the key manager needs the keychain. The clock stands still unless
// moved, so a test can work out the stamp a commit will use.
struct Drawer {
    TempDir temp;
    fs::path drawer = temp / "pelk";
    MemoryKeychain keychain;
    KeyManager keys{keychain};
    test::ManualClock clock{Date{1'710'000'000}};
    SourceConnections::Registry connections;

    // Makes a separate Vault at each call, so anything a later one knows about an earlier restore
    // was read from the folder, the keychain or the shared registry.
    std::unique_ptr<Vault> vault(VaultSchema::Plan plan = VaultSchema::Plan::current(pelk::test::systemClock()),
                                 RestoreHooks hooks = {})
    {
        return std::make_unique<Vault>(drawer, keys, std::move(plan), connections, clock, std::move(hooks));
    }

    // Opens (creating) the drawer with its baseline schema and marks it.
    void create(const std::string& which = "old")
    {
        auto v = vault();
        auto queue = v->open();
        ASSERT_OK(queue);
        // `open` leaves the schema to its caller, so the migration is run here. The queue is then
        // shut, or a later commit would find the drawer open.
        ASSERT_OK(VaultSchema::Plan::current(pelk::test::systemClock()).migrator.migrate(*queue->queue()));
        (void)queue->shut();
        // The marker is a plain file inside the folder. It moves along when the folder is renamed,
        // which is how tests tell the drawers apart.
        writeFile(drawer / "which", which);
    }

    std::shared_ptr<StagedRestore> stageEmpty(const std::string& which = "new")
    {
        // The vault is a temporary that is gone after this statement; the staging lives on through
        // the shared pointer.
        auto staged = VaultRestore(*vault()).prepareEmpty();
        EXPECT_OK(staged);
        if (!staged)
            return nullptr;
        writeFile((*staged)->directory() / "which", which);
        return *staged;
    }

    // Opens and shuts the drawer before reading its marker, so the answer also proves that the
    // root key fits the database. A failure comes back as text, which makes a failed comparison
    // show its cause.
    std::string reopen()
    {
        auto v = vault();
        auto queue = v->open();
        if (!queue)
            return "failed: " + queue.error().description();
        (void)queue->shut();
        return drawerAt(drawer);
    }

    // The visible names in the parent folder, the drawer's own included. Names starting with a dot
    // are left out, so tests that care about work or retention records list the folder themselves.
    std::set<std::string> besides() const
    {
        std::set<std::string> names;
        for (const std::string& name : namesIn(temp.path()))
            if (!name.starts_with("."))
                names.insert(name);
        return names;
    }
};

bool isVaultError(const Error& e, VaultError::Code code) { return e.is<VaultError>(code); }

} // namespace

// MARK: - Commit

TEST(RestoreCommitTest, CommitSwapsDrawersAndKeysAndReportsTheSwap)
{
    Drawer d;
    d.create();
    // Copied before the commit, because the keychain's root key is a different one afterwards.
    const SecretBytes oldKey = *d.keys.rootKey().value();
    auto staged = d.stageEmpty();
    CheckpointRecorder recorder;
    auto v = d.vault(VaultSchema::Plan::current(pelk::test::systemClock()), RestoreHooks{recorder.hook(), {}});
    auto report = VaultRestore(*v).commit(staged);
    ASSERT_OK(report);

    // One suffix names both halves of the replaced drawer: its folder, "pelk-" plus the suffix,
    // and its key set aside in the keychain. Without the matching key the old folder could not be
    // decrypted.
    const std::string suffix = "replaced-" + Vault::stamp(d.clock.now());
    EXPECT_EQ(report->replaced, d.temp / ("pelk-" + suffix));
    EXPECT_TRUE(report->replacedKeyKept);
    // The commit ran with its default arguments; tests that pass false as the second one expect
    // true here.
    EXPECT_FALSE(report->replacedPreserved);
    EXPECT_FALSE(report->cleanupPending);
    EXPECT_EQ(report->cardCount, 0);
    EXPECT_EQ(drawerAt(d.drawer), "new");
    EXPECT_EQ(drawerAt(d.temp / ("pelk-" + suffix)), "old");
    EXPECT_EQ(d.keys.setAsideKey(suffix).value(), oldKey);
    EXPECT_NE(d.keys.rootKey().value(), oldKey);
    EXPECT_FALSE(fs::exists(RestoreIntent::location(d.drawer).value()));
    EXPECT_EQ(staged->state(), StagedRestore::State::spent);
    // New connections are admitted again once the swap is done.
    EXPECT_TRUE(d.connections.forFolder(d.drawer)->isOpen());
    // The order is what makes an interruption recoverable. The pending journal is renamed and
    // synced before step4 renames anything, so a half-done swap can be recognised. The committed
    // journal is synced before cleanup.beforeDelete, so the journal goes only after the outcome is
    // on disk. A new checkpoint in the commit has to be added here at its exact place.
    const std::vector<std::string> expected = {"step1",
                                               "intent.pending.renamed",
                                               "intent.pending.synced",
                                               "step2",
                                               "step3",
                                               "step4.before",
                                               "step4.renamed",
                                               "step4",
                                               "step5.before",
                                               "step5.renamed",
                                               "step5",
                                               "step6.before",
                                               "step6",
                                               "step7.before",
                                               "intent.committed.renamed",
                                               "intent.committed.synced",
                                               "step7",
                                               "cleanup.beforeReceipt",
                                               "step8",
                                               "cleanup.beforeDelete",
                                               "cleanup.removed",
                                               "step9"};
    EXPECT_EQ(recorder.passed, expected);
    EXPECT_EQ(d.reopen(), "new");
    // The staging's work record went with it: only the drawers and the
    // retention record of the replaced one are left.
    for (const std::string& name : namesIn(d.temp.path()))
        EXPECT_FALSE(name.starts_with(".pelk-work-")) << name;
}

TEST(RestoreCommitTest, ASpentStagingIsNeverCommittedAgainNorDiscardedOverTheLiveDrawer)
{
    Drawer d;
    d.create();
    auto staged = d.stageEmpty();
    const fs::path stagingPath = staged->directory();
    ASSERT_OK(VaultRestore(*d.vault()).commit(staged));

    auto again = VaultRestore(*d.vault()).commit(staged);
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(isVaultError(again.error(), VaultError::Code::restoreAlreadyUsed));

    // Even with a folder standing at the old staging path again, a discard
    // of the spent staging touches nothing.
    makeDrawer(stagingPath, "bystander");
    // Both ways of letting go are tried: the explicit discard, then the release of the last
    // reference.
    staged->discard();
    staged.reset();
    EXPECT_EQ(drawerAt(d.drawer), "new");
    EXPECT_EQ(drawerAt(stagingPath), "bystander");
    EXPECT_EQ(d.reopen(), "new");
}

TEST(RestoreCommitTest, OpenDrawerOrUsedStagingIsRefusedWithNothingChanged)
{
    Drawer d;
    d.create();
    auto staged = d.stageEmpty();

    auto open = d.vault();
    auto queue = open->open();
    ASSERT_OK(queue);
    // The same vault that holds the drawer open is asked to replace it.
    auto refused = VaultRestore(*open).commit(staged);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isVaultError(refused.error(), VaultError::Code::openDuringRestore));
    (void)queue->shut();
    // A refusal does not use the staging up; it could still be committed after the drawer is shut.
    EXPECT_EQ(staged->state(), StagedRestore::State::live);

    staged->discard();
    EXPECT_FALSE(fs::exists(staged->directory()));
    // A discarded staging is refused with the same code as one already committed.
    auto discarded = VaultRestore(*d.vault()).commit(staged);
    ASSERT_FALSE(discarded.ok());
    EXPECT_TRUE(isVaultError(discarded.error(), VaultError::Code::restoreAlreadyUsed));
    EXPECT_EQ(d.besides(), std::set<std::string>{"pelk"});
    EXPECT_EQ(d.reopen(), "old");
}

TEST(RestoreCommitTest, AConnectionOutlastingTheDrainPostponesTheCommit)
{
    Drawer d;
    d.create();
    auto staged = d.stageEmpty();
    auto connections = d.connections.forFolder(d.drawer);
    // The admission plays the part of a connection that is still open, without any database behind
    // it. The registry is shared with the vault below, so the commit has to wait for it.
    auto admission = connections->admit();
    ASSERT_TRUE(admission);

    // The small third argument limits the wait, so the test does not sit through the default one.
    auto postponed = VaultRestore(*d.vault()).commit(staged, true, 0.05);
    ASSERT_FALSE(postponed.ok());
    ASSERT_TRUE(isVaultError(postponed.error(), VaultError::Code::restorePostponed));
    EXPECT_EQ(postponed.error().as<VaultError>()->openConnections, 1);
    // Admissions are closed while the commit drains; giving up must open them again, or the drawer
    // would stay unusable.
    EXPECT_TRUE(connections->isOpen());
    EXPECT_EQ(staged->state(), StagedRestore::State::live);
    EXPECT_EQ(drawerAt(d.drawer), "old");

    admission->release();
    // The very same staging goes through once the admission is released.
    ASSERT_OK(VaultRestore(*d.vault()).commit(staged, true, 0.05));
    EXPECT_EQ(drawerAt(d.drawer), "new");
}

TEST(RestoreCommitTest, RefusalsBeforeTheJournalLeaveTheStagingLiveAndAdmissionsOpen)
{
    // `arrange` spoils one thing between staging and commit. A null `expected` accepts whichever
    // error comes, as long as the commit fails.
    struct Case {
        const char* name;
        std::function<void(Drawer&, StagedRestore&)> arrange;
        std::function<bool(const Error&)> expected;
    };
    const Case cases[] = {
        {"staging folder swapped for a link",
         [](Drawer& d, StagedRestore& s) {
             // The staged folder moves away and a link to it takes its place, so the path still
             // leads to the same content and just the kind of the entry has changed.
             fs::create_directories(d.temp / "elsewhere");
             fs::rename(s.directory(), d.temp / "elsewhere" / "x");
             fs::create_directory_symlink(d.temp / "elsewhere" / "x", s.directory());
             (void)d;
         },
         nullptr},
        {"leftover journal",
         [](Drawer& d, StagedRestore&) { writeFile(RestoreIntent::location(d.drawer).value(), "{}"); },
         [](const Error& e) { return isVaultError(e, VaultError::Code::restoreInterrupted); }},
        {"symbolic link in the staged tree",
         [](Drawer& d, StagedRestore& s) {
             // The link points at the live drawer's own database, a target that exists, so the
             // refusal is not about a dangling link.
             fs::create_directories(s.directory() / "attachments");
             fs::create_symlink(d.drawer / "vault.sqlite", s.directory() / "attachments" / "link");
         },
         [](const Error& e) { return e.is<FileError>(FileError::Code::fileReadCorruptFile); }},
        {"keychain locked", [](Drawer& d, StagedRestore&) { d.keychain.setLocked(true); },
         [](const Error& e) { return e.is<VaultKeyError>(); }},
        {"staged database not keyed with its key",
         [](Drawer& d, StagedRestore& s) {
             // The old drawer's database is encrypted under the old root key, while the staging
             // has a key of its own, so the two no longer fit.
             fs::copy_file(d.drawer / "vault.sqlite", s.directory() / "vault.sqlite",
                           fs::copy_options::overwrite_existing);
         },
         [](const Error& e) { return isVaultError(e, VaultError::Code::cannotDecrypt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawer d;
        d.create();
        auto staged = d.stageEmpty();
        c.arrange(d, *staged);
        auto result = VaultRestore(*d.vault()).commit(staged);
        // Unlocked again before the checks, since the reopening at the end needs the root key. For
        // the other cases this changes nothing.
        d.keychain.setLocked(false);
        ASSERT_FALSE(result.ok());
        if (c.expected) {
            EXPECT_TRUE(c.expected(result.error())) << result.error().description();
        }
        EXPECT_EQ(staged->state(), StagedRestore::State::live);
        EXPECT_TRUE(d.connections.forFolder(d.drawer)->isOpen());
        EXPECT_EQ(drawerAt(d.drawer), "old");
        // Takes away the journal that one case planted, so that the reopening sees an ordinary
        // drawer. Where there is none, remove does nothing.
        fs::remove(RestoreIntent::location(d.drawer).value());
        EXPECT_EQ(d.reopen(), "old");
    }
}

TEST(RestoreCommitTest, LeftoverJournalNamesTheUnknownAside)
{
    Drawer d;
    d.create();
    auto staged = d.stageEmpty();
    // An empty object says nothing about where a replaced drawer went, so the error falls back to
    // a name ending in "unknown".
    writeFile(RestoreIntent::location(d.drawer).value(), "{}");
    auto result = VaultRestore(*d.vault()).commit(staged);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().as<VaultError>()->url, d.temp / "pelk-replaced-unknown");
}

TEST(RestoreCommitTest, StagingBesideAnotherFolderIsAnInvalidFileName)
{
    Drawer d;
    d.create();
    TempDir other;
    Drawer elsewhere;
    // A staging made for a drawer in another parent folder, though with the same keys. The lambda
    // ends the foreign vault before the commit, leaving the location as the thing that does not
    // fit.
    auto foreign = [&] {
        Vault foreignVault(other / "pelk", d.keys, VaultSchema::Plan::current(pelk::test::systemClock()), d.connections,
                           d.clock);
        return VaultRestore(foreignVault).prepareEmpty();
    }();
    ASSERT_OK(foreign);
    auto result = VaultRestore(*d.vault()).commit(*foreign);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is<FileError>(FileError::Code::fileWriteInvalidFileName));
    EXPECT_EQ((*foreign)->state(), StagedRestore::State::live);
    EXPECT_TRUE(d.connections.forFolder(d.drawer)->isOpen());
}

TEST(RestoreCommitTest, TwoCommitsInOneSecondTakeTheNextStamp)
{
    Drawer d;
    d.create();
    // The clock stays at 1,710,000,000 throughout, so this commit takes that second's stamp for
    // the old drawer.
    ASSERT_OK(VaultRestore(*d.vault()).commit(d.stageEmpty("first")));
    // A key left under the next second's suffix moves the stamp on as well.
    ASSERT_OK(d.keys.setAsideRootKey(keyOf(5), "replaced-" + Vault::stamp(d.clock.now().addingSeconds(1))));
    // The second's own stamp is taken by a folder and the next one by a key, so the stamp moves on
    // twice, to 1,710,000,002. A suffix must be free in both places, or a folder and a key that do
    // not belong together would share a name.
    auto second = VaultRestore(*d.vault()).commit(d.stageEmpty("second"));
    ASSERT_OK(second);
    EXPECT_EQ(second->replaced, d.temp / ("pelk-replaced-" + Vault::stamp(d.clock.now().addingSeconds(2))));
    EXPECT_EQ(drawerAt(d.temp / ("pelk-replaced-" + Vault::stamp(d.clock.now()))), "old");
    EXPECT_EQ(drawerAt(*second->replaced), "first");
    EXPECT_EQ(drawerAt(d.drawer), "second");
}

TEST(RestoreCommitTest, NothingToReplaceMovesNothingAsideAndKeepsNoKey)
{
    Drawer d;
    // Nothing was created first, so there is neither a drawer folder nor a root key to set aside.
    auto staged = d.stageEmpty();
    CheckpointRecorder recorder;
    auto v = d.vault(VaultSchema::Plan::current(pelk::test::systemClock()), RestoreHooks{recorder.hook(), {}});
    auto report = VaultRestore(*v).commit(staged);
    ASSERT_OK(report);
    EXPECT_FALSE(report->replaced.has_value());
    EXPECT_FALSE(report->replacedKeyKept);
    // With no old folder the rename in step 4 is skipped, and step 8, which comes between the
    // receipt and the deletion, has no replaced drawer to record.
    EXPECT_EQ(std::count(recorder.passed.begin(), recorder.passed.end(), "step4.renamed"), 0);
    EXPECT_EQ(std::count(recorder.passed.begin(), recorder.passed.end(), "step8"), 0);
    EXPECT_EQ(d.besides(), std::set<std::string>{"pelk"});
    EXPECT_EQ(d.reopen(), "new");
}

TEST(RestoreCommitTest, ADrawerWithoutKeySetsNothingAside)
{
    Drawer d;
    d.create();
    ASSERT_OK(d.keys.deleteRootKey());
    // The folder is still moved aside without a key; the report must then not claim that a key was
    // kept.
    auto report = VaultRestore(*d.vault()).commit(d.stageEmpty(), false);
    ASSERT_OK(report);
    EXPECT_FALSE(report->replacedKeyKept);
    EXPECT_TRUE(report->replacedPreserved);
    EXPECT_TRUE(report->replaced.has_value());
    EXPECT_EQ(d.reopen(), "new");
}

TEST(RestoreCommitTest, AReplacedDrawerThatWasNotOpenIsPreservedWithoutRecord)
{
    Drawer d;
    d.create();
    auto report = VaultRestore(*d.vault()).commit(d.stageEmpty(), false);
    ASSERT_OK(report);
    EXPECT_TRUE(report->replacedPreserved);
    EXPECT_TRUE(report->replacedKeyKept);
    // Listed with the hidden names, because a retention record starts with a dot and `besides`
    // would miss it.
    for (const std::string& name : namesIn(d.temp.path()))
        EXPECT_FALSE(name.starts_with(".pelk-replaced-")) << name;

    // No sweep ever deletes it.
    auto v = d.vault();
    auto queue = v->open();
    ASSERT_OK(queue);
    // The sweep runs to its end, as the callback declines to cancel. In the last test the same
    // call deletes a replaced drawer; there the commit was made with the default arguments.
    queue->cleanupTask([] { return false; })();
    (void)queue->shut();
    EXPECT_EQ(drawerAt(*report->replaced), "old");
}

TEST(RestoreCommitTest, AnOlderStagedDrawerWaitsForItsUpgradedOpening)
{
    Drawer d;
    d.create();
    auto staged = d.stageEmpty();
    // This build knows a second schema step the staged drawer lacks.
    VaultSchema::Plan newer = VaultSchema::Plan::current(pelk::test::systemClock());
    newer.currentVersion = 2;
    // The migration also stamps the new version into the database, so that the schema and its
    // recorded version change together.
    newer.migrator.registerMigration("schema2", [](Database& db) -> Status {
        PELK_TRY(db.execute("CREATE TABLE extra (id INTEGER PRIMARY KEY)"));
        return VaultSchema::stamp(db, 2);
    });
    auto v = d.vault(newer);
    // The staged drawer is still at the first schema, so the swap is committed but the clean-up
    // waits: the old drawer is needed until the upgrade is known to work.
    auto report = VaultRestore(*v).commit(staged);
    ASSERT_OK(report);
    EXPECT_TRUE(report->cleanupPending);
    auto journal = RestoreIntent::load(d.drawer, d.keys);
    ASSERT_OK(journal);
    ASSERT_TRUE(journal->has_value());
    EXPECT_EQ((*journal)->phase, RestoreIntent::Phase::committed);
    // The flag in the journal carries the wait over to whichever vault opens the drawer next.
    EXPECT_EQ((*journal)->validateUpgradeOnOpen, true);
    EXPECT_TRUE(v->awaitsSchemaOpening());

    // The upgraded opening succeeds: the clean-up runs.
    auto opener = d.vault(newer);
    auto queue = opener->open();
    ASSERT_OK(queue);
    ASSERT_TRUE(opener->restoreResolution().has_value());
    EXPECT_TRUE(opener->restoreResolution()->cleanupPending);
    // Migration comes first and confirmation second. Confirming ends the chance to go back,
    // because it finishes the clean-up and removes the journal.
    ASSERT_OK(newer.migrator.migrate(*queue->queue()));
    opener->confirmSchemaOpening();
    EXPECT_FALSE(opener->restoreResolution()->cleanupPending);
    EXPECT_FALSE(fs::exists(RestoreIntent::location(d.drawer).value()));
    (void)queue->shut();
}

TEST(RestoreCommitTest, AFailedUpgradeBringsTheOldDrawerAndKeyBack)
{
    Drawer d;
    d.create();
    const SecretBytes oldKey = *d.keys.rootKey().value();
    VaultSchema::Plan newer = VaultSchema::Plan::current(pelk::test::systemClock());
    newer.currentVersion = 2;
    // Fails without touching the database, which stands for any upgrade that cannot be completed.
    newer.migrator.registerMigration("schema2", [](Database&) -> Status { return GenericError("no"); });
    ASSERT_OK(VaultRestore(*d.vault(newer)).commit(d.stageEmpty()));

    auto opener = d.vault(newer);
    auto queue = opener->open();
    ASSERT_OK(queue);
    Status migrated = newer.migrator.migrate(*queue->queue());
    ASSERT_FALSE(migrated.ok());
    (void)queue->shut();
    // Called after the queue is shut, since the rollback moves the folder the database lies in. It
    // is given the migration's error as the reason.
    auto reported = opener->rollbackSchemaOpening(migrated.error());
    ASSERT_OK(reported);
    ASSERT_TRUE(opener->restoreResolution().has_value());
    EXPECT_FALSE(opener->restoreResolution()->completed);
    EXPECT_EQ(drawerAt(d.drawer), "old");
    EXPECT_EQ(d.keys.rootKey().value(), oldKey);
    // The drawer that could not be upgraded is not thrown away: it has to be found beside the old
    // one, under a name of its own and with its marker intact.
    bool keptFailed = false;
    for (const std::string& name : d.besides())
        keptFailed = keptFailed || (name.starts_with("pelk-upgrade-failed-") && drawerAt(d.temp / name) == "new");
    EXPECT_TRUE(keptFailed);
    EXPECT_EQ(d.reopen(), "old");
}

// MARK: - Staging

TEST(RestoreCommitTest, EmptyStagingIsAPrivateBaselineDrawer)
{
    Drawer d;
    // A known umask makes the mode check mean something: with 022, a folder made with the usual
    // 0777 would end up as 0755, so 0700 shows that the staging asks for private access itself.
    // The old mask is restored straight after, as it belongs to the whole process.
    const mode_t previous = ::umask(022);
    auto staged = VaultRestore(*d.vault()).prepareEmpty();
    ::umask(previous);
    ASSERT_OK(staged);
    const fs::path dir = (*staged)->directory();
    // The staging lies beside the drawer, so a rename within one parent folder can put it in
    // place.
    EXPECT_EQ(dir.parent_path(), d.temp.path());
    EXPECT_TRUE(dir.filename().string().starts_with("vuzi-vozerer-"));
    struct stat info { };
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the staged folder becomes the drawer and keeps its mode";
    EXPECT_EQ((*staged)->cardCount(), 0);
    EXPECT_EQ((*staged)->created(), d.clock.now());
    EXPECT_GT((*staged)->stagingBytes(), 0);

    // Dropping it removes the folder and its work record.
    staged->reset();
    // This list includes hidden names, so an empty one also shows that the work record is gone.
    EXPECT_TRUE(namesIn(d.temp.path()).empty());
}

TEST(RestoreCommitTest, ArchiveStagingCountsLiveCardsAndRemovesItselfOnEveryFailure)
{
    Drawer d;
    d.create();
    // A whole-drawer archive of the old drawer with one live and one
    // trashed card.
    {
        auto v = d.vault();
        auto queue = v->open();
        ASSERT_OK(queue);
        // Card B differs from card A in having a deletedAt, which makes it trashed. The staging
        // below must therefore count 1, not 2.
        ASSERT_OK(queue->queue()->write([](Database& db) -> Status {
            PELK_TRY(db.execute("INSERT INTO card (id, title, subtitle, isFavorite, position, createdAt, updatedAt) "
                                "VALUES ('A', 'a', '', 0, 0, 0, 0)"));
            return db.execute("INSERT INTO card (id, title, subtitle, isFavorite, position, createdAt, updatedAt, "
                              "deletedAt) VALUES ('B', 'b', '', 0, 1, 0, 0, 5)");
        }));
        (void)queue->shut();
    }
    const SecretBytes rootKey = *d.keys.rootKey().value();
    VaultArchive::Manifest manifest;
    manifest.format = VaultArchive::wholeDrawerFormat;
    // The 250 milliseconds at the end check that the creation moment is carried over without
    // rounding to a second.
    manifest.createdAt = 1'600'000'000'250;
    manifest.schemaVersion = 1;
    manifest.salt = Bytes(VaultArchive::saltBytes, 3);
    manifest.rounds = 100000;
    // Salt and rounds come from the manifest that goes into the archive, so a reader with the same
    // password can derive the same key.
    auto key = VaultArchive::derive("pw", manifest.salt, manifest.rounds);
    ASSERT_OK(key);
    TempDir out;
    const fs::path archive = out / "drawer.pelk";
    ASSERT_OK(VaultArchive::write({{"vault.sqlite", d.drawer / "vault.sqlite"}}, rootKey, manifest, *key,
                                  VaultArchive::neverCancelled, archive));

    auto staged = VaultRestore(*d.vault()).prepareRestore(archive, "pw");
    ASSERT_OK(staged);
    EXPECT_EQ((*staged)->cardCount(), 1);
    EXPECT_EQ((*staged)->created(), Date::fromMillis(1'600'000'000'250));
    staged->reset();
    EXPECT_EQ(d.besides(), std::set<std::string>{"pelk"});

    // Cancelled once unpacking is done: the reader's polls answer no, the
    // last poll (after unpacking) yes.
    int polls = 0;
    // A rehearsal that counts the polls: the counter is positive from the first call on, so the
    // answer is no each time and the restore succeeds.
    auto counted = VaultRestore(*d.vault()).prepareRestore(archive, "pw", {}, [&] { return ++polls < 0; });
    ASSERT_OK(counted);
    counted->reset();
    int calls = 0;
    // Says yes from the last counted poll on. Had the rehearsal counted 12, polls 1 to 11 would
    // answer no and the twelfth yes. This relies on both runs polling equally often for the same
    // archive.
    auto late = VaultRestore(*d.vault()).prepareRestore(archive, "pw", {}, [&] { return ++calls >= polls; });
    ASSERT_FALSE(late.ok());
    EXPECT_TRUE(isCancellation(late.error())) << late.error().description();
    EXPECT_EQ(d.besides(), std::set<std::string>{"pelk"});

    auto wrong = VaultRestore(*d.vault()).prepareRestore(archive, "not it");
    EXPECT_FALSE(wrong.ok());

    writeFile(out / "blob", "sealed");
    const fs::path empty = out / "empty.pelk";
    // Well formed and sealed under the right password, but holding one attachment and no database,
    // so the refusal comes from the content and not from the key.
    ASSERT_OK(VaultArchive::write({{"attachments/" + Uuid::random().upper(), out / "blob"}}, rootKey, manifest, *key,
                                  VaultArchive::neverCancelled, empty));
    auto noDatabase = VaultRestore(*d.vault()).prepareRestore(empty, "pw");
    ASSERT_FALSE(noDatabase.ok());
    EXPECT_EQ(noDatabase.error().description(), "that archive is damaged: there is no database in it");

    EXPECT_EQ(d.besides(), std::set<std::string>{"pelk"});
    // The stagings that failed must have removed their hidden work records too, which `besides`
    // does not show.
    for (const std::string& name : namesIn(d.temp.path()))
        EXPECT_FALSE(name.starts_with(".pelk-work-")) << name;
}

TEST(RestoreCommitTest, CleanupTaskExistsOnlyForAnOpenDrawerAndHonoursCancellation)
{
    Drawer d;
    d.create();
    // Committed with the default arguments, so the replaced drawer may be swept once the new one
    // is in use.
    ASSERT_OK(VaultRestore(*d.vault()).commit(d.stageEmpty()));
    const fs::path replaced = d.temp / ("pelk-replaced-" + Vault::stamp(d.clock.now()));
    ASSERT_TRUE(fs::exists(replaced));
    // A second staging, held by this variable during the sweep, to show that the sweep tells one
    // in use from something left behind.
    auto live = d.stageEmpty();

    auto v = d.vault();
    auto queue = v->open();
    ASSERT_OK(queue);
    // `cleanupTask` does no work itself; it returns a callable, which is empty when there is
    // nothing open to clean up for. The callback is asked whether to stop, and here it says so
    // from the beginning.
    auto cancelled = queue->cleanupTask([] { return true; });
    ASSERT_TRUE(cancelled);
    cancelled();
    EXPECT_TRUE(fs::exists(replaced));

    queue->cleanupTask([] { return false; })();
    EXPECT_FALSE(fs::exists(replaced)) << "the restored key is in use: the replaced drawer goes";
    EXPECT_TRUE(fs::exists(live->directory())) << "a live staging is never swept";
    (void)queue->shut();
    EXPECT_FALSE(queue->cleanupTask([] { return false; })) << "no clean-up once shut";
}

} // namespace restoreCommitTest
