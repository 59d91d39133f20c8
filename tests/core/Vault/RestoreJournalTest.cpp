/*
 * Tests the journal that lets an interrupted vault restore be finished or undone. The first group
 * covers the file itself: its location, coding, validation, permissions and report. The second
 * sets up drawers, a root key and a journal as an interruption would leave them, then calls
 * resolve(), which completes the restore or puts the old drawer back. The stored root key,
 * compared with the journal's two fingerprints, decides a pending case. Later tests cover the
 * upgrade that may follow a restore: confirmSchemaOpening ends the wait, rollbackSchemaOpening
 * undoes the restore.
 */
#include "core/Database/SourceConnections.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/RestoreJournal.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultMigration.h"
#include "tests/core/Restore/RestoreTestSupport.h"

#include <sys/stat.h>

namespace restoreJournalTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

const std::string suffix = "replaced-2024-03-05-101112";

// One drawer "pelk" in a fresh parent, with the keychain double behind it.
struct Scene {
    // Declaration order matters: the paths are built from temp, and keys holds on to keychain, so
    // both must exist first.
    TempDir temp;
    fs::path drawer = temp / "pelk";
    fs::path replaced = temp / ("pelk-" + suffix);
    MemoryKeychain keychain;
    KeyManager keys{keychain};
    SecretBytes oldKey = keyOf(1);
    SecretBytes newKey = keyOf(2);
    CheckpointRecorder checkpoints;
    std::optional<SecretBytes> fedKey; // fed through the root-key read hook when set
    bool feedKey = false;
    SourceConnections::Registry connections;

    // Each call builds a new journal object, so successive calls share only the disk, the
    // keychain, the connections and the recorded checkpoints, much as after a restart. The lambda
    // captures this, so the Scene must outlive the journal.
    RestoreJournal journal()
    {
        RestoreRootKeyRead read;
        if (feedKey)
            read = [this]() -> Result<std::optional<SecretBytes>> { return fedKey; };
        return RestoreJournal(drawer, keys, connections, SystemClock::shared(), RestoreHooks{checkpoints.hook(), read});
    }

    // Describes a swap from oldKey to newKey with an original drawer that was open. The fields
    // agree with each other, and load() depends on that: vault must be the standardised drawer
    // path, and replacedName must be the drawer's name, a hyphen and the suffix. Tests change
    // single fields from here.
    RestoreIntent intent(RestoreIntent::Phase phase = RestoreIntent::Phase::pending)
    {
        RestoreIntent i;
        i.phase = phase;
        i.vault = SourceConnections::standardizedPath(drawer);
        i.account = keys.account();
        i.replacedName = "pelk-" + suffix;
        i.suffix = suffix;
        i.previousKey = RestoreIntent::fingerprint(oldKey).value();
        i.restoredKey = RestoreIntent::fingerprint(newKey).value();
        i.replacedWasOpen = true;
        i.hadOriginal = true;
        i.created = Date::fromMillis(1'700'000'000'123);
        i.cardCount = 7;
        return i;
    }

    // Writes with an empty checkpoint hook, so preparing a journal adds nothing to the recorded
    // checkpoints that tests compare.
    void put(const RestoreIntent& i) { ASSERT_OK(i.write(drawer, {})); }
    bool hasJournal() const { return fs::exists(RestoreIntent::location(drawer).value()); }
    // valueOr turns a failed read into no key, so an empty result does not prove that the keychain
    // holds none.
    std::optional<SecretBytes> rootKey() { return keys.rootKey().valueOr(std::nullopt); }
    // The old root key that was set aside under the suffix, or nothing.
    std::optional<SecretBytes> copy() { return keys.setAsideKey(suffix).valueOr(std::nullopt); }
};

// The path matters as much as the code: it tells the user where the old drawer stands. When the
// journal cannot be loaded, the tests expect the name pelk-replaced-unknown instead.
bool isInterrupted(const Error& error, const fs::path& aside)
{
    const VaultError* e = error.as<VaultError>();
    return e && e->code == VaultError::Code::restoreInterrupted && e->url == aside;
}

} // namespace

// MARK: - The journal file

TEST(RestoreIntentTest, LocationIsBesideTheFolderAsWrittenAndNamedAfterItsStandardPath)
{
    // SHA-256("/srv/data/pelk") begins 94636831489e8ad326b05a41.
    const fs::path expected = "/srv/data/.vuzi-vozerer-intent-94636831489e8ad326b05a41.json";
    EXPECT_EQ(RestoreIntent::location("/srv/data/pelk").value(), expected);
    EXPECT_EQ(RestoreIntent::location("/srv/data/pelk/").value(), expected);
    // The name follows the standardised path; the folder stays as written.
    EXPECT_EQ(RestoreIntent::location("/srv/x/../data/pelk").value(),
              fs::path("/srv/x/../data/.vuzi-vozerer-intent-94636831489e8ad326b05a41.json"));
    // Only the file names are compared, since both journals lie in the same parent. A different
    // drawer must give a different digest.
    EXPECT_NE(RestoreIntent::location("/srv/data/pelk2").value().filename(), expected.filename());
}

TEST(RestoreIntentTest, CodingKeepsEveryFieldAndLeavesOutAbsentOnes)
{
    Scene s;
    RestoreIntent i = s.intent(RestoreIntent::Phase::committed);
    i.previousKey.reset();
    const std::string text = i.encode();
    EXPECT_EQ(text.find("previousKey"), std::string::npos);
    EXPECT_EQ(text.find("validateUpgradeOnOpen"), std::string::npos);
    EXPECT_EQ(text.find("failedUpgradeName"), std::string::npos);
    // 1,700,000,000.123 seconds since 1970 less the 978,307,200 seconds up to 2001 gives
    // 721,692,800.123. The tolerance is needed because doubles of this size lie about 0.0000001
    // apart.
    EXPECT_NEAR(Json::parse(text)["created"].get<double>(), 721692800.123, 1e-6); // seconds since 2001

    i.validateUpgradeOnOpen = true;
    i.failedUpgradeName = "pelk-upgrade-failed-" + Uuid::random().upper();
    auto back = RestoreIntent::decode(i.encode());
    ASSERT_OK(back);
    // Comparing the two encodings covers all encoded fields at once, including those not checked
    // singly below.
    EXPECT_EQ(back->encode(), i.encode());
    EXPECT_EQ(back->phase, RestoreIntent::Phase::committed);
    EXPECT_EQ(back->cardCount, 7);
    EXPECT_EQ(back->created.toMillis(), 1'700'000'000'123);
}

TEST(RestoreIntentTest, DecodingRefusesMissingOrMistypedKeysAndIgnoresUnknownOnes)
{
    Scene s;
    // All cases start from this valid encoding and change one key, so a refusal can be traced to
    // that key.
    const Json good = Json::parse(s.intent().encode());
    Json extra = good;
    extra["somethingNew"] = 3;
    EXPECT_OK(RestoreIntent::decode(extra.dump()));

    struct Case {
        const char* name;
        std::function<void(Json&)> change;
    };
    const Case cases[] = {
        {"missing phase", [](Json& j) { j.erase("phase"); }},
        {"unknown phase", [](Json& j) { j["phase"] = "done"; }},
        {"missing restoredKey", [](Json& j) { j.erase("restoredKey"); }},
        {"missing hadOriginal", [](Json& j) { j.erase("hadOriginal"); }},
        {"missing created", [](Json& j) { j.erase("created"); }},
        {"Boolean as number", [](Json& j) { j["replacedWasOpen"] = 1; }},
        {"count as fraction", [](Json& j) { j["cardCount"] = 1.5; }},
        {"created as text", [](Json& j) { j["created"] = "now"; }},
        {"optional of wrong type", [](Json& j) { j["validateUpgradeOnOpen"] = "yes"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json j = good;
        c.change(j);
        EXPECT_FALSE(RestoreIntent::decode(j.dump()).ok());
    }
    // Valid JSON that is not an object is refused as well as text that does not parse.
    EXPECT_FALSE(RestoreIntent::decode("[1]").ok());
    EXPECT_FALSE(RestoreIntent::decode("{").ok());
}

TEST(RestoreIntentTest, LoadRefusesAJournalOfAnotherDrawerOrBreakingANamingRule)
{
    Scene s;
    // A missing journal is a success with an empty value, not an error. Callers must tell it apart
    // from a journal that fails to load.
    EXPECT_FALSE(RestoreIntent::load(s.drawer, s.keys)->has_value());
    struct Case {
        const char* name;
        std::function<void(RestoreIntent&)> change;
    };
    const Case cases[] = {
        {"other drawer", [&](RestoreIntent& i) { i.vault = (s.temp / "other").string(); }},
        {"other account", [](RestoreIntent& i) { i.account = "someone-else"; }},
        {"replaced name not the suffix's",
         [](RestoreIntent& i) { i.replacedName = "pelk-replaced-2020-01-01-000000"; }},
        {"suffix off the pattern",
         [](RestoreIntent& i) {
             // The replaced name is changed along with the suffix so that both still agree. Only
             // the one-digit month breaks a rule.
             i.suffix = "replaced-2024-3-05-101112";
             i.replacedName = "pelk-" + i.suffix;
         }},
        {"failed name without UUID", [](RestoreIntent& i) { i.failedUpgradeName = "pelk-upgrade-failed-x"; }},
        {"failed name of another drawer",
         [](RestoreIntent& i) { i.failedUpgradeName = "other-upgrade-failed-" + Uuid::random().upper(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreIntent i = s.intent();
        c.change(i);
        // write() does not check these rules, so a bad journal reaches the disk and load() has to
        // catch it.
        s.put(i);
        auto loaded = RestoreIntent::load(s.drawer, s.keys);
        ASSERT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.error().is<FileError>(FileError::Code::fileReadCorruptFile));

        // resolve() reports the unknown name here, even where only the account is wrong, so it
        // takes no path from a journal that load() refused.
        auto resolved = s.journal().resolve();
        ASSERT_FALSE(resolved.ok());
        EXPECT_TRUE(isInterrupted(resolved.error(), s.temp / "pelk-replaced-unknown"));
    }
    RestoreIntent ok = s.intent();
    // The UUID is accepted in lower case too, although the other tests build it in upper case.
    ok.failedUpgradeName = "pelk-upgrade-failed-" + Uuid::random().lower();
    s.put(ok);
    EXPECT_OK(RestoreIntent::load(s.drawer, s.keys));
}

TEST(RestoreIntentTest, WriteIsPrivateAndPassesItsCheckpointsInOrder)
{
    Scene s;
    std::vector<std::string> passed;
    RestoreIntent i = s.intent(RestoreIntent::Phase::rollingBack);
    ASSERT_OK(i.write(s.drawer, [&](const std::string& name) -> Status {
        // By the rename checkpoint the new journal is already in place.
        if (name.ends_with(".renamed")) {
            EXPECT_TRUE(fs::exists(RestoreIntent::location(s.drawer).value()));
        }
        passed.push_back(name);
        return success();
    }));
    // The phase is part of the checkpoint name, so a test can stop at one particular write of the
    // journal.
    EXPECT_EQ(passed, (std::vector<std::string>{"intent.rollingBack.renamed", "intent.rollingBack.synced"}));
    struct stat info { };
    ASSERT_EQ(::stat(RestoreIntent::location(s.drawer).value().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(RestoreIntentTest, ReportDescribesTheSwap)
{
    Scene s;
    RestoreIntent i = s.intent();
    RestoreReport r = i.report();
    EXPECT_EQ(r.replaced, s.replaced);
    EXPECT_TRUE(r.replacedKeyKept);
    EXPECT_FALSE(r.replacedPreserved);
    EXPECT_FALSE(r.cleanupPending);
    EXPECT_EQ(r.cardCount, 7);

    // Each report field follows from one journal field: no original means no replaced path, no
    // previous key means none was kept, and a drawer that was not open is reported as preserved.
    i.hadOriginal = false;
    i.previousKey.reset();
    i.replacedWasOpen = false;
    r = i.report();
    EXPECT_FALSE(r.replaced.has_value());
    EXPECT_FALSE(r.replacedKeyKept);
    EXPECT_TRUE(r.replacedPreserved);
}

// MARK: - Resolution

TEST(RestoreJournalTest, NoJournalResolvesToNothing)
{
    Scene s;
    s.keychain.setLocked(true); // nothing but the existence check may run
    auto resolved = s.journal().resolve();
    ASSERT_OK(resolved);
    EXPECT_FALSE(resolved->has_value());
    EXPECT_FALSE(s.journal().awaitsSchemaOpening());
    EXPECT_FALSE(s.journal().confirmSchemaOpening().has_value());
    std::optional<RestoreResolution> resolution;
    // Without a journal there is no restore to undo, so the call succeeds and hands back the
    // opening error unchanged.
    auto reported = s.journal().rollbackSchemaOpening(GenericError("boom"), resolution);
    ASSERT_OK(reported);
    EXPECT_EQ(reported->error.description(), "boom");
    EXPECT_TRUE(s.checkpoints.passed.empty());
}

TEST(RestoreJournalTest, PendingJournalBeforeAnyMoveRollsBackAndDiscardsTheCopy)
{
    Scene s;
    // The labels let drawerAt tell later which drawer stands at a path. Here the old one has not
    // moved, the new one is still staged and the root key is the old one, so only the key copy and
    // the journal need clearing.
    makeDrawer(s.drawer, "old");
    makeDrawer(s.temp / "vuzi-vozerer-staged", "new");
    ASSERT_OK(s.keys.store(s.oldKey));
    ASSERT_OK(s.keys.setAsideRootKey(s.oldKey, suffix));
    s.put(s.intent());

    auto resolved = s.journal().resolve();
    ASSERT_OK(resolved);
    ASSERT_TRUE(resolved->has_value());
    EXPECT_FALSE((*resolved)->completed);
    EXPECT_EQ(drawerAt(s.drawer), "old");
    EXPECT_EQ(s.rootKey(), s.oldKey);
    EXPECT_FALSE(s.copy().has_value());
    EXPECT_FALSE(s.hasJournal());
    // The journal switches to rollingBack before anything is deleted. The removedNew and
    // restoredOld checkpoints are absent because no drawer had moved.
    const std::vector<std::string> expected = {
        "recovery.beforeSync",       "recovery.synced",      "rollback.beforePhase", "intent.rollingBack.renamed",
        "intent.rollingBack.synced", "cleanup.beforeDelete", "cleanup.removed",      "step9"};
    EXPECT_EQ(s.checkpoints.passed, expected);
}

TEST(RestoreJournalTest, PendingJournalAfterTheStagedMoveRemovesTheNewDrawerAndPutsTheOldBack)
{
    Scene s;
    // Both moves are done, but the root key is still the old one, so the swap never reached its
    // key change and has to be undone: the new drawer is deleted and the old one moves back.
    makeDrawer(s.drawer, "new");
    makeDrawer(s.replaced, "old");
    ASSERT_OK(s.keys.store(s.oldKey));
    ASSERT_OK(s.keys.setAsideRootKey(s.oldKey, suffix));
    s.put(s.intent());

    auto resolved = s.journal().resolve();
    ASSERT_OK(resolved);
    EXPECT_FALSE((*resolved)->completed);
    EXPECT_EQ(drawerAt(s.drawer), "old");
    EXPECT_FALSE(fs::exists(s.replaced));
    EXPECT_EQ(namesIn(s.temp.path()), (std::set<std::string>{"pelk"}));
    EXPECT_EQ(s.rootKey(), s.oldKey);
    EXPECT_FALSE(s.copy().has_value());
    auto& p = s.checkpoints.passed;
    EXPECT_NE(std::find(p.begin(), p.end(), "rollback.removedNew"), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), "rollback.restoredOld"), p.end());
}

TEST(RestoreJournalTest, PendingJournalWithTheRestoredKeyStoredCountsAsCommitted)
{
    Scene s;
    makeDrawer(s.drawer, "new");
    makeDrawer(s.replaced, "old");
    // Apart from this key the scene is the same as in the previous test. The stored key matches
    // restoredKey, which makes the restore count as committed although the phase still says
    // pending.
    ASSERT_OK(s.keys.store(s.newKey));
    ASSERT_OK(s.keys.setAsideRootKey(s.oldKey, suffix));
    s.put(s.intent());

    auto resolved = s.journal().resolve();
    ASSERT_OK(resolved);
    EXPECT_TRUE((*resolved)->completed);
    EXPECT_FALSE((*resolved)->cleanupPending);
    EXPECT_EQ(drawerAt(s.drawer), "new");
    EXPECT_EQ(drawerAt(s.replaced), "old"); // kept for the retention sweep
    EXPECT_EQ(s.copy(), s.oldKey);
    EXPECT_FALSE(s.hasJournal());
    EXPECT_EQ((*resolved)->report.replaced, s.replaced);

    // Awaiting its upgrade, the same state completes but keeps the journal.
    RestoreIntent waiting = s.intent();
    // With this flag set the restore is complete but can still be undone if the upgrade fails. The
    // journal therefore has to survive resolve(), and cleanupPending reports that it did.
    waiting.validateUpgradeOnOpen = true;
    s.put(waiting);
    resolved = s.journal().resolve();
    ASSERT_OK(resolved);
    EXPECT_TRUE((*resolved)->completed);
    EXPECT_TRUE((*resolved)->cleanupPending);
    EXPECT_TRUE(s.hasJournal());
    EXPECT_TRUE(s.journal().awaitsSchemaOpening());

    // Confirming ends the wait by removing the journal. From then on there is nothing left to roll
    // back from.
    auto confirmed = s.journal().confirmSchemaOpening();
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_TRUE(confirmed->completed);
    EXPECT_FALSE(confirmed->cleanupPending);
    EXPECT_FALSE(s.hasJournal());
    EXPECT_FALSE(s.journal().awaitsSchemaOpening());
}

TEST(RestoreJournalTest, SameKeyOnBothSidesIsAlwaysRolledBack)
{
    Scene s;
    makeDrawer(s.drawer, "new");
    makeDrawer(s.replaced, "old");
    ASSERT_OK(s.keys.store(s.oldKey));
    ASSERT_OK(s.keys.setAsideRootKey(s.oldKey, suffix));
    RestoreIntent i = s.intent();
    // With equal fingerprints the stored key matches both sides and cannot show whether the
    // restore was committed. Treating the match as committed would keep the new drawer; the rule
    // is to go back to the old one.
    i.restoredKey = *i.previousKey;
    s.put(i);

    auto resolved = s.journal().resolve();
    ASSERT_OK(resolved);
    EXPECT_FALSE((*resolved)->completed);
    EXPECT_EQ(drawerAt(s.drawer), "old");
    EXPECT_EQ(s.rootKey(), s.oldKey);
}

TEST(RestoreJournalTest, MalformedRootKeyCountsAsNoKeyAndRollsBack)
{
    Scene s;
    makeDrawer(s.drawer, "new");
    makeDrawer(s.replaced, "old");
    // storeData puts in bytes that are too short for a root key. They match neither fingerprint,
    // and no copy was set aside, yet the old drawer still returns.
    ASSERT_OK(s.keys.storeData(toBytes("short")));
    s.put(s.intent());

    auto resolved = s.journal().resolve();
    ASSERT_OK(resolved);
    EXPECT_FALSE((*resolved)->completed);
    EXPECT_EQ(drawerAt(s.drawer), "old");
}

TEST(RestoreJournalTest, UnresolvableStatesFailAsInterruptedAndKeepTheJournal)
{
    {
        SCOPED_TRACE("committed without a drawer");
        Scene s;
        // The journal says committed, but the new drawer is gone. The old one is left where it is
        // and named in the error instead of being moved back.
        makeDrawer(s.replaced, "old");
        ASSERT_OK(s.keys.store(s.newKey));
        s.put(s.intent(RestoreIntent::Phase::committed));
        auto resolved = s.journal().resolve();
        ASSERT_FALSE(resolved.ok());
        EXPECT_TRUE(isInterrupted(resolved.error(), s.replaced));
        EXPECT_TRUE(s.hasJournal());
        EXPECT_EQ(drawerAt(s.replaced), "old");
    }
    {
        SCOPED_TRACE("both drawers missing");
        Scene s;
        ASSERT_OK(s.keys.store(s.oldKey));
        // Neither place holds a drawer, so a rollback has nothing to put back. Keeping the journal
        // preserves what is known about the swap.
        s.put(s.intent(RestoreIntent::Phase::rollingBack));
        auto resolved = s.journal().resolve();
        ASSERT_FALSE(resolved.ok());
        EXPECT_TRUE(isInterrupted(resolved.error(), s.replaced));
        EXPECT_TRUE(s.hasJournal());
    }
    {
        SCOPED_TRACE("keychain locked");
        Scene s;
        makeDrawer(s.drawer, "old");
        s.put(s.intent());
        // A locked keychain differs from a missing key: the decision cannot be made at all, so no
        // drawer may be moved. The malformed key in the test above does allow a rollback.
        s.keychain.setLocked(true);
        auto resolved = s.journal().resolve();
        ASSERT_FALSE(resolved.ok());
        EXPECT_TRUE(isInterrupted(resolved.error(), s.replaced));
        EXPECT_TRUE(s.hasJournal());
        EXPECT_EQ(drawerAt(s.drawer), "old");
    }
    {
        SCOPED_TRACE("failed upgrade whose set-aside key is not the old one");
        Scene s;
        makeDrawer(s.drawer, "new");
        makeDrawer(s.replaced, "old");
        ASSERT_OK(s.keys.store(s.newKey));
        // keyOf(9) matches neither fingerprint. Undoing a failed upgrade has to bring back the old
        // root key, so the copy is checked first and both drawers and the stored key stay as they
        // were.
        ASSERT_OK(s.keys.setAsideRootKey(keyOf(9), suffix));
        RestoreIntent i = s.intent(RestoreIntent::Phase::rollingBack);
        i.failedUpgradeName = "pelk-upgrade-failed-" + Uuid::random().upper();
        s.put(i);
        auto resolved = s.journal().resolve();
        ASSERT_FALSE(resolved.ok());
        EXPECT_TRUE(isInterrupted(resolved.error(), s.replaced));
        EXPECT_EQ(s.rootKey(), s.newKey);
        EXPECT_EQ(drawerAt(s.drawer), "new");
        EXPECT_EQ(drawerAt(s.replaced), "old");
    }
}

TEST(RestoreJournalTest, RollingBackWithoutAnOriginalRemovesWhateverStandsThere)
{
    Scene s;
    makeDrawer(s.drawer, "new");
    RestoreIntent i = s.intent();
    // Without an original, undoing the restore means leaving the place empty. There is no previous
    // key either, so that fingerprint is cleared to keep the journal consistent.
    i.hadOriginal = false;
    i.previousKey.reset();
    s.put(i);

    auto resolved = s.journal().resolve();
    ASSERT_OK(resolved);
    EXPECT_FALSE((*resolved)->completed);
    EXPECT_FALSE(fs::exists(s.drawer));
    EXPECT_TRUE(namesIn(s.temp.path()).empty());
}

TEST(RestoreJournalTest, FinishWritesNoRetentionRecordForAPreservedDrawer)
{
    Scene s;
    makeDrawer(s.drawer, "new");
    makeDrawer(s.replaced, "old");
    RestoreIntent i = s.intent(RestoreIntent::Phase::committed);
    // A drawer that was not open is preserved, so finish() must not add a record that would let it
    // expire. The folder listing below would show one beside the drawers.
    i.replacedWasOpen = false;
    s.put(i);
    ASSERT_OK(s.journal().finish(i));
    EXPECT_EQ(s.checkpoints.passed, (std::vector<std::string>{"cleanup.beforeDelete", "cleanup.removed", "step9"}));
    EXPECT_EQ(namesIn(s.temp.path()), (std::set<std::string>{"pelk", "pelk-" + suffix}));
}

TEST(RestoreJournalTest, AFailureAfterTheJournalWasRemovedWritesItBack)
{
    Scene s;
    RestoreIntent i = s.intent(RestoreIntent::Phase::committed);
    s.put(i);
    // This checkpoint comes after the deletion, so its failure leaves no journal unless
    // removeIntent writes back the copy it was given. The caller then still gets the checkpoint's
    // error.
    s.checkpoints.failAt = "cleanup.removed";
    s.checkpoints.crash = false;
    Status removed = s.journal().removeIntent(i);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().description(), "checkpoint cleanup.removed refused");
    ASSERT_TRUE(s.hasJournal());
    EXPECT_EQ(RestoreIntent::load(s.drawer, s.keys).value()->encode(), i.encode());

    // Without a copy to write back the journal is simply gone.
    s.checkpoints.passed.clear();
    // The checkpoint is still set to fail, so this shows the same failure with nothing to write
    // back.
    Status bare = s.journal().removeIntent(std::nullopt);
    EXPECT_FALSE(bare.ok());
    EXPECT_FALSE(s.hasJournal());
}

TEST(RestoreJournalTest, FailedUpgradeUndoesTheRestoreAndKeepsTheFailedDrawerAside)
{
    Scene s;
    makeDrawer(s.drawer, "new");
    makeDrawer(s.replaced, "old");
    ASSERT_OK(s.keys.store(s.newKey));
    ASSERT_OK(s.keys.setAsideRootKey(s.oldKey, suffix));
    RestoreIntent i = s.intent(RestoreIntent::Phase::committed);
    i.validateUpgradeOnOpen = true;
    s.put(i);

    // The backup path lies inside the drawer, which the rollback is about to move. The error
    // handed back must therefore name the new place, or it would point into the old drawer.
    const VaultMigrationError failure(s.drawer / "pre-migration" / "copy-1.sqlite", GenericError("no space"),
                                      VaultMigrationError::Stage::receiptFailed, true);
    std::optional<RestoreResolution> resolution;
    auto reported = s.journal().rollbackSchemaOpening(failure, resolution);
    ASSERT_OK(reported);
    ASSERT_TRUE(resolution.has_value());
    EXPECT_FALSE(resolution->completed);

    EXPECT_EQ(drawerAt(s.drawer), "old");
    EXPECT_EQ(s.rootKey(), s.oldKey);
    EXPECT_FALSE(s.copy().has_value());
    EXPECT_FALSE(s.hasJournal());
    std::string failedName;
    // The failed drawer gets a random UUID in its name, so it can be found only by its prefix.
    for (const std::string& name : namesIn(s.temp.path())) {
        if (name.starts_with("pelk-upgrade-failed-"))
            failedName = name;
    }
    ASSERT_FALSE(failedName.empty());
    EXPECT_TRUE(Uuid::parse(failedName.substr(std::string("pelk-upgrade-failed-").size())).has_value());
    EXPECT_EQ(drawerAt(s.temp / failedName), "new");
    const VaultMigrationError* rebuilt = reported->error.as<VaultMigrationError>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->backup, s.temp / failedName / "pre-migration" / "copy-1.sqlite");
    EXPECT_EQ(rebuilt->preservedRestore, s.temp / failedName);
    EXPECT_TRUE(rebuilt->hadOriginalDrawer);
    EXPECT_EQ(rebuilt->stage, VaultMigrationError::Stage::receiptFailed);
    EXPECT_TRUE(rebuilt->previousStepsCompleted);
    EXPECT_EQ(rebuilt->underlying.description(), "no space");
    // Dropping the five characters of "pelk-" leaves upgrade-failed- and the UUID, the suffix
    // under which the new key was set aside. The failed drawer thus keeps a key that opens it.
    EXPECT_EQ(s.keys.setAsideKey(failedName.substr(5)).valueOr(std::nullopt), s.newKey);
    // The rollback must let connections in again once the old drawer is back.
    EXPECT_EQ(s.connections.forFolder(s.drawer)->isOpen(), true);
}

TEST(RestoreJournalTest, FailedUpgradeRollbackRefusesWhileConnectedOrWithAnotherKey)
{
    Scene s;
    makeDrawer(s.drawer, "new");
    makeDrawer(s.replaced, "old");
    ASSERT_OK(s.keys.store(s.newKey));
    RestoreIntent i = s.intent(RestoreIntent::Phase::committed);
    i.validateUpgradeOnOpen = true;
    s.put(i);

    // A held admission stands for a connection in use. Moving the drawer under it is refused with
    // restoreInProgress, and the gate must be open again afterwards.
    auto admission = s.connections.forFolder(s.drawer)->admit();
    ASSERT_TRUE(admission);
    std::optional<RestoreResolution> resolution;
    auto busy = s.journal().rollbackSchemaOpening(GenericError("x"), resolution);
    ASSERT_FALSE(busy.ok());
    EXPECT_TRUE(busy.error().is<VaultError>(VaultError::Code::restoreInProgress));
    admission->release();
    EXPECT_TRUE(s.connections.forFolder(s.drawer)->isOpen());

    // This key is not the restored one, so the drawer cannot be taken for the one this journal
    // restored. The refusal comes before any change: the phase is still committed, the drawer has
    // not moved and resolution stays empty.
    ASSERT_OK(s.keys.store(keyOf(9)));
    auto other = s.journal().rollbackSchemaOpening(GenericError("x"), resolution);
    ASSERT_FALSE(other.ok());
    EXPECT_TRUE(isInterrupted(other.error(), s.temp / "pelk-replaced-unknown"));
    EXPECT_TRUE(s.connections.forFolder(s.drawer)->isOpen());
    EXPECT_EQ(drawerAt(s.drawer), "new");
    EXPECT_EQ(RestoreIntent::load(s.drawer, s.keys).value()->phase, RestoreIntent::Phase::committed);
    EXPECT_FALSE(resolution.has_value());
}

TEST(RestoreJournalTest, LegacyAsideIsPutBackOnlyIntoAnEmptyPlace)
{
    Scene s;
    const fs::path aside = s.temp / "pelk-replaced-2023-01-01-000000";
    makeDrawer(aside, "old");
    makeDrawer(s.drawer, "current");
    // There is no journal here, only a folder named after the old pattern. With a drawer already
    // in place, the call must not overwrite it and leaves the aside folder alone.
    auto refused = s.journal().restoreLegacyAside(aside);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isInterrupted(refused.error(), aside));
    EXPECT_EQ(drawerAt(aside), "old");

    // The place is empty from here on, so the next two refusals have other causes: the first
    // folder has a fitting name but another parent, the second has the right parent but the name
    // of another drawer.
    fs::remove_all(s.drawer);
    TempDir elsewhere;
    makeDrawer(elsewhere / "pelk-replaced-2023-01-01-000000", "foreign");
    EXPECT_FALSE(s.journal().restoreLegacyAside(elsewhere / "pelk-replaced-2023-01-01-000000").ok());
    makeDrawer(s.temp / "other-replaced-2023-01-01-000000", "other");
    EXPECT_FALSE(s.journal().restoreLegacyAside(s.temp / "other-replaced-2023-01-01-000000").ok());

    ASSERT_OK(s.journal().restoreLegacyAside(aside));
    EXPECT_EQ(drawerAt(s.drawer), "old");
    EXPECT_FALSE(fs::exists(aside));
}

} // namespace restoreJournalTest
