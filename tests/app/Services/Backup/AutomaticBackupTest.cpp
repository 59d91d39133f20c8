#include "app/Services/Backup/AutomaticBackup.h"

#include "app/Design/Strings.h"
#include "core/Archive/VaultArchiveError.h"
#include "core/Model/BackupError.h"
#include "core/Platform/SystemError.h"
#include "tests/app/Services/Backup/SchedulerDoubles.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

namespace pelk::test::automaticBackupTest {
namespace {

// Tests reach the object through `backup` and replace it when they need other settings. A second
// instance sees the keys the first one stored, because both use the keychain held here.
class AutomaticBackupTest : public ::testing::Test {
protected:
    const Strings strings{AppLanguage::english};

    // The callbacks capture the fixture, not copies of its fields: `destinations` is read each
    // time the backup asks for its folders, and `remembered` takes the on or off state whenever it
    // is reported. A test may therefore change the folder list without building a new backup.
    std::unique_ptr<AutomaticBackup> make(bool enabled = false)
    {
        return std::make_unique<AutomaticBackup>(
            BackupScheduler::Services{.session = session,
                                      .clock = clock,
                                      .mainQueue = mainQueue,
                                      .pool = pool,
                                      .ticker = ticker,
                                      .quitPool = pool,
                                      .failedBackups = failedBackups},
            strings, enabled, [this](bool on) { remembered = on; }, BackupKeychain(keys()),
            [this] {
                // Copied one by one, because a vector of pointers to the scripted type does not
                // convert to a vector of pointers to its base, while each single pointer does.
                std::vector<std::shared_ptr<BackupScheduler::Destination>> all;
                for (const auto& destination : destinations)
                    all.push_back(destination);
                return all;
            },
            BackupPolicy{}, noOffsite.offsite);
    }

    // Every call names the same service and entry in the same keychain, so the test and the backup
    // read and write one set of keys.
    KeyManager keys()
    {
        return KeyManager(keychain, std::string(KeyManager::defaultService), "vault-root-key.backup-keys");
    }
    // A failed load gives {-1}, which no expected list here contains, so a keychain error cannot
    // pass for an empty key list.
    std::vector<std::int64_t> storedGenerations()
    {
        std::vector<std::int64_t> generations;
        const Result<std::vector<VaultArchive::BackupKey>> loaded = BackupKeychain(keys()).load();
        if (!loaded)
            return {-1};
        for (const auto& key : *loaded)
            generations.push_back(key.generation);
        return generations;
    }
    void settle()
    {
        // One pass is not enough: a pool job may post to the main queue, and what runs there may
        // start another pool job. Six rounds bound the wait; a longer chain would be left
        // unfinished.
        for (int round = 0; round < 6; ++round) {
            pool.waitUntilIdle();
            mainQueue.runUntilIdle();
        }
    }

    MemoryKeychain keychain;
    // pelk's own side, where failed backups are kept; empty: this run only.
    std::filesystem::path failedBackups;
    ManualClock clock;
    ManualMainQueue mainQueue;
    ScriptedSession session;
    ManualTicker ticker;
    // Built from session and clock, so both must stay declared above the two destinations.
    std::shared_ptr<ScriptedDestination> a =
        std::make_shared<ScriptedDestination>("/here/pelk Backups/W", session, clock);
    std::shared_ptr<ScriptedDestination> b =
        std::make_shared<ScriptedDestination>("/media/disk/B/pelk Backups/W", session, clock);
    // Only `a` takes part at first; a test that needs a second folder adds `b` itself.
    std::vector<std::shared_ptr<ScriptedDestination>> destinations{a};
    // Empty until the backup first reports its state, which tells "never reported" from "reported
    // off".
    std::optional<bool> remembered;
    WorkerPool pool{2, "automatic-backup-test"};
    UnavailableOffsite noOffsite{strings};
    // Must stay the last member: its initializer calls make(), which uses the members above, and
    // being last it is also destroyed before them.
    std::unique_ptr<AutomaticBackup> backup = make();

    void TearDown() override
    {
        // Outstanding work runs while the backup still exists; only then is it destroyed, ahead of
        // the parts it uses.
        settle();
        backup.reset();
    }
};

// Switching off leaves the keys in the keychain. Switching on again therefore works without a
// password, adds no second generation, and does not make the folder forget its revision again: the
// count stays at 1.
TEST_F(AutomaticBackupTest, EnablingMakesTheFirstGenerationOnceAndKeepsItWhenOff)
{
    auto refused = backup->enable(std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is<VaultArchiveError>(VaultArchiveError::Code::emptyPassword));
    EXPECT_FALSE(backup->isEnabled());
    // Asks whether the optional holds a value, not whether that value is true: a refused enabling
    // must not report any state.
    EXPECT_FALSE(remembered);

    ASSERT_OK(backup->enable("old password"));
    EXPECT_TRUE(backup->isEnabled());
    EXPECT_EQ(remembered, true);
    EXPECT_TRUE(ticker.running);
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(a->forgotRevision, 1);
    EXPECT_TRUE(backup->isCurrentPassword("old password"));
    // Differs in the last letter only, so a comparison of a prefix or of the length would be
    // caught.
    EXPECT_FALSE(backup->isCurrentPassword("old passwore"));
    ASSERT_EQ(backup->summaries().size(), 1u);
    EXPECT_FALSE(backup->summary().needsPassword);

    backup->disable();
    EXPECT_EQ(remembered, false);
    EXPECT_FALSE(ticker.running);
    EXPECT_FALSE(backup->keys());
    EXPECT_TRUE(backup->summaries().empty());
    // With backups off there are no summaries, yet summary() still answers, with a default one.
    EXPECT_EQ(backup->summary().id, "default");
    EXPECT_FALSE(backup->isCurrentPassword("old password"));

    ASSERT_OK(backup->enable(std::nullopt)); // keys stored: no password needed
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(a->forgotRevision, 1);
}

// The new key is stored beside the old one first, then each folder is re-sealed, and only then
// does the old generation go: {1}, then {1, 2}, then {2}.
TEST_F(AutomaticBackupTest, APasswordChangeReSealsThenRetiresTheOldGeneration)
{
    auto notEnabled = backup->preparePasswordChange("new");
    ASSERT_FALSE(notEnabled);
    EXPECT_TRUE(notEnabled.error().is<AutomaticBackup::Failure>(AutomaticBackup::Failure::Code::notEnabled));

    destinations = {a, b};
    a->setLedger({});
    ASSERT_OK(backup->enable("old password"));
    settle();
    auto prepared = backup->preparePasswordChange("new password");
    ASSERT_OK(prepared);
    EXPECT_EQ(prepared->key.generation, 2);

    AutomaticBackup::PreparedPassword stale = *prepared;
    // Generation 1 is stored, so the next is 2. A prepared key numbered 3 no longer fits and is
    // refused before the keychain is touched.
    stale.key.generation = 3;
    auto refused = backup->changePassword(stale);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is<AutomaticBackup::Failure>(AutomaticBackup::Failure::Code::changeUnderWay));
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{1}));

    std::optional<std::string> told;
    backup->onPasswordChanged = [&](const std::string& password) { told = password; };
    // Held, so the change is seen under way before the re-seal.
    a->hold(true);
    b->hold(true);
    ASSERT_OK(backup->changePassword(*prepared));
    EXPECT_EQ(told, "new password");
    // Both generations stay stored while the folders are held, since neither has been re-sealed to
    // the new key yet.
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(backup->summaries()[0].changingPassword);
    EXPECT_TRUE(backup->summaries()[1].changingPassword);
    // A change under way blocks even the preparing of another one, not just its start.
    auto again = backup->preparePasswordChange("newer");
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is<AutomaticBackup::Failure>(AutomaticBackup::Failure::Code::changeUnderWay));

    a->hold(false);
    b->hold(false);
    settle();
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{2})) << "both re-sealed and retirable";
    // Checks that each folder was asked for both steps; the order of the two is not checked here.
    for (const auto& destination : {a, b}) {
        const auto kinds = destination->kinds();
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), "rewrap"), kinds.end());
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), "retire"), kinds.end());
    }
    EXPECT_FALSE(backup->summaries()[0].changingPassword);
    EXPECT_TRUE(backup->isCurrentPassword("new password"));
}

// One folder that cannot retire yet holds back all of them: generation 1 stays in the keychain,
// and `a`, though ready, is not asked to retire.
TEST_F(AutomaticBackupTest, RetirementWaitsForEveryDestination)
{
    destinations = {a, b};
    b->retirable = false;
    ASSERT_OK(backup->enable("old password"));
    settle();
    auto prepared = backup->preparePasswordChange("new password");
    ASSERT_OK(prepared);
    ASSERT_OK(backup->changePassword(*prepared));
    settle();
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{1, 2}));
    const auto kinds = a->kinds();
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), "retire"), kinds.end());

    // With no destination at all nothing is retired either.
    destinations.clear();
    // Starts as true so that the false checked below can only come from the callback.
    bool answer = true;
    backup->retireOldGenerations([&](bool ok) { answer = ok; });
    settle();
    EXPECT_FALSE(answer);
    EXPECT_EQ(storedGenerations(), (std::vector<std::int64_t>{1, 2}));
}

// A keychain that cannot be read says nothing about whether keys exist, so the refresh keeps the
// last known state. Only a readable keychain without keys asks for the password.
TEST_F(AutomaticBackupTest, ALockedKeyringKeepsTheShownPasswordState)
{
    ASSERT_OK(backup->enable("old password"));
    EXPECT_FALSE(backup->summary().needsPassword);
    keychain.setLocked(true);
    backup->refresh();
    EXPECT_FALSE(backup->summary().needsPassword);
    keychain.setLocked(false);
    // Saves an empty key list: loading now succeeds and finds nothing, unlike the locked case
    // above.
    ASSERT_OK(BackupKeychain(keys()).save({}));
    backup->refresh();
    EXPECT_TRUE(backup->summary().needsPassword);
    ASSERT_TRUE(backup->attention());
    EXPECT_EQ(backup->attention()->kind, BackupAttention::Kind::needsPassword);
}

TEST_F(AutomaticBackupTest, RestorePlacesLeaveOutUnreachableFolders)
{
    destinations = {a, b};
    b->available = false;
    const auto places = backup->restorePlaces();
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].name, strings.say("backupThisComputer"));
    EXPECT_EQ(places[0].folder, a->path());
    a->available = false;
    b->available = true;
    const auto offsite = backup->restorePlaces();
    ASSERT_EQ(offsite.size(), 1u);
    // The path is /media/disk/B/pelk Backups/W, so the name shown is that of the folder two levels
    // above the backup itself.
    EXPECT_EQ(offsite[0].name, "B") << "the chosen folder's name";
}

TEST_F(AutomaticBackupTest, ProgressFollowsAFirstBackupOnlyWhileSettingsShow)
{
    // Held so that the first backup stays under way while its copied bytes are sampled.
    a->hold(true);
    ASSERT_OK(backup->enable("old password"));
    ASSERT_TRUE(backup->summary().firstBackup);
    a->copied = 500;
    mainQueue.advance(std::chrono::seconds(2));
    EXPECT_EQ(backup->summary().copiedBytes, 0) << "no timer while the settings are hidden";

    backup->setSettingsVisible(true);
    // One second is enough for one sample: 500 is read here and 700 after the next second. The 900
    // set after hiding is never picked up, even after two seconds.
    mainQueue.advance(std::chrono::seconds(1));
    EXPECT_EQ(backup->summary().copiedBytes, 500);
    a->copied = 700;
    mainQueue.advance(std::chrono::seconds(1));
    EXPECT_EQ(backup->summary().copiedBytes, 700);

    backup->setSettingsVisible(false);
    a->copied = 900;
    mainQueue.advance(std::chrono::seconds(2));
    EXPECT_EQ(backup->summary().copiedBytes, 700);

    // Once backed up, the inventory is measured off the main thread.
    a->hold(false);
    settle();
    EXPECT_FALSE(backup->summary().firstBackup);
    EXPECT_EQ(backup->summary().unverifiedBytes, 8 * 1048576);
}

// A failure shown once is shown again after a restart (a new automatic
// backup), until a backup there succeeds: kept on pelk's side, as a kind
// worded when shown, never on the backup disk, which may take no write.
TEST_F(AutomaticBackupTest, AFailedBackupStaysShownAcrossARestartUntilOneSucceeds)
{
    const TempDir data;
    failedBackups = data / "Failed Backups.json";
    // The fixture built its backup while the path was still empty, so a new one is needed to pass
    // the path on.
    backup = make();
    ASSERT_OK(backup->enable("old password"));
    settle();
    ASSERT_TRUE(a->ledger().lastBackup);
    const std::string full = strings.say("fileProblem.full").toStdString();

    const Strings japanese{AppLanguage::japanese};
    // Settles before destroying the old backup, so its pending work is done, and destroys it
    // before building the next, so two never share the file. The new one starts enabled and finds
    // its keys in the keychain.
    const auto restart = [&](const Strings& language) {
        settle();
        backup.reset();
        backup = std::make_unique<AutomaticBackup>(
            BackupScheduler::Services{.session = session,
                                      .clock = clock,
                                      .mainQueue = mainQueue,
                                      .pool = pool,
                                      .ticker = ticker,
                                      .quitPool = pool,
                                      .failedBackups = failedBackups},
            language, true, [](bool) {}, BackupKeychain(keys()),
            [this] { return std::vector<std::shared_ptr<BackupScheduler::Destination>>{a}; }, BackupPolicy{},
            noOffsite.offsite);
        backup->refresh();
    };
    // Moves the clock on first, so that the outcome is dated after the last success; a failure
    // dated before it would not be shown.
    const auto backUpNow = [&] {
        clock.advance(3600);
        backup->scheduler().backUpNow(std::nullopt);
        settle();
    };
    // The failure as the settings word it, in `language`.
    const auto shown = [&](const Strings& language) -> std::optional<std::string> {
        const auto& failure = backup->summary().backupFailure;
        if (!failure)
            return std::nullopt;
        return backupFailureText(language, *failure).toStdString();
    };

    a->fail(posixError(ENOSPC, "write", "/here/pelk Backups/W/blobs/B"));
    backUpNow();
    // Kept in this run too as what failed: worded when shown.
    ASSERT_TRUE(backup->summary().backupFailure);
    EXPECT_EQ(backup->summary().backupFailure->kind, "diskFull");
    ASSERT_EQ(shown(strings), full);
    EXPECT_FALSE(a->ledger().lastFailure) << "nothing is written to the failing disk";
    // The second round shows that reading the kept failure at a start does not use it up.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        restart(strings);
        EXPECT_EQ(shown(strings), full);
    }
    // What was kept is what failed, not a sentence: shown after a restart in
    // the language of that moment.
    const std::string kept = readFile(failedBackups);
    EXPECT_NE(kept.find(R"("kind":"diskFull")"), std::string::npos) << kept;
    EXPECT_NE(kept.find(R"("folder":"/here/pelk Backups/W")"), std::string::npos) << kept;
    EXPECT_EQ(kept.find(full), std::string::npos) << kept;
    restart(japanese);
    EXPECT_EQ(shown(japanese), japanese.say("fileProblem.full").toStdString());
    restart(strings);

    // A cancelled backup is no success: the failure stays.
    a->fail(BackupError::cancelled());
    backUpNow();
    EXPECT_EQ(shown(strings), full);
    restart(strings);
    EXPECT_EQ(shown(strings), full);

    // Lifts the scripted failure. The success that follows must clear the failure both in this run
    // and for the next start.
    a->fail(std::nullopt);
    backUpNow();
    EXPECT_FALSE(backup->summary().backupFailure);
    restart(strings);
    EXPECT_FALSE(backup->summary().backupFailure);

    // A failure older than the last success (a restart that finds both) is
    // not shown.
    FailedBackups stale;
    // Keyed by the folder's path, as the backup itself keeps it, and dated just before the last
    // success, so only its age can hide it.
    stale.entries["/here/pelk Backups/W"] = {a->ledger().lastBackup->at - 1, "diskFull", "/here/pelk Backups/W", ""};
    ASSERT_OK(stale.save(failedBackups));
    restart(strings);
    EXPECT_FALSE(backup->summary().backupFailure);
    // Done here and not left to TearDown, which runs only after this test's locals, `data` among
    // them, are gone.
    settle();
    backup.reset();
}

// A failure an earlier version kept in the ledger on the backup disk, in
// the words of its day, is still shown until a backup succeeds.
TEST_F(AutomaticBackupTest, AFailureKeptInTheLedgerByAnEarlierVersionIsStillShown)
{
    ASSERT_OK(backup->enable("old password"));
    settle();
    VerificationLedger earlier = a->ledger();
    ASSERT_TRUE(earlier.lastBackup);
    // Dated after the last success, so it counts as current. Its finished sentence cannot be
    // worded anew, so it is carried as kind "other" and shown as it stands.
    earlier.lastFailure = VerificationLedger::Failure{earlier.lastBackup->at + 1, "Backup failed — the disk is full."};
    a->setLedger(earlier);
    backup->refresh();
    settle();
    EXPECT_EQ(backup->summary().backupFailure, (BackupFailureKind{"other", "Backup failed — the disk is full."}));
    EXPECT_EQ(backupFailureText(strings, *backup->summary().backupFailure),
              QStringLiteral("Backup failed — the disk is full."));
    // The same failure dated before the last success is hidden. `earlier` is a copy, so it has to
    // be set on the folder again.
    earlier.lastFailure->at = earlier.lastBackup->at - 1;
    a->setLedger(earlier);
    backup->refresh();
    settle();
    EXPECT_FALSE(backup->summary().backupFailure);
}

} // namespace
} // namespace pelk::test::automaticBackupTest
