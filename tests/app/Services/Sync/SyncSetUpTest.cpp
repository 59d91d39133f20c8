/*
 * Takes devices through turning sync on and off, joining a group, changing its password and
 * restoring every computer, using the service's interactive calls with scripted dialogs. A test
 * sets the answers first, makes the call, settles the work, and then looks at the record, the
 * alerts told, the event notes and the files in the shared folder. A record exists only while sync
 * is on, so it shows whether a set-up went through. Devices learn of each other solely through
 * that folder, so the order in which they run rounds decides what each one knows. Backups are
 * simulated and end when the test says so.
 */
#include "tests/app/Services/Sync/SyncServiceFixture.h"

#include "app/Design/Strings.h"
#include "app/Model/SampleCards.h"
#include "app/Services/Sync/SyncDiagnostics.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Platform/Crypto.h"

#include <fstream>

#include <unistd.h>

namespace pelk::syncSetUpTest {
namespace {

using namespace test;
using Kind = SyncService::State::Kind;
using Seconds = MainQueue::Seconds;

// Devices that turn sync on through the service, each with its own dialogs,
// in one shared folder.
class SyncSetUpTest : public ::testing::Test {
protected:
    // Expected alerts are looked up by key in the same language, so the tests check which message
    // was chosen and not its wording.
    const Strings strings{AppLanguage::english};
    // The dialogs are declared before the service because the service takes a reference to them
    // when it is built.
    struct Device {
        Device(const std::string& name, ManualMainQueue& queue, FakeVolumes& volumes, SyncReads& reads,
               const std::filesystem::path& folder)
            : service(name, queue, volumes, reads, dialogs)
        {
            // This is the folder the dialogs hand over when asked for one. Tests change it to try
            // folders that have to be refused.
            dialogs.folder = folder;
        }
        Dialogs dialogs;
        ServiceDevice service;
        SyncService& sync() { return *service.service; }
    };

    std::unique_ptr<Device> device(const std::string& name)
    {
        // The device is held by pointer because its service refers to the dialogs in the same
        // object, which therefore must not move.
        return std::make_unique<Device>(name, queue, volumes, reads, chosen.path());
    }

    void settle(Device& d) { ASSERT_TRUE(settleWork(queue, d.sync())); }

    // Turns the callback into a return value by draining the queue until it has been called. True
    // means the group's password was changed; false means there was nothing to change, as with the
    // same password or with sync off.
    Result<bool> takeNewPassword(Device& d, const std::string& password)
    {
        std::optional<Result<bool>> answer;
        d.sync().takeNewPassword(password, [&answer](Result<bool> taken) { answer.emplace(std::move(taken)); });
        if (!drainUntil(queue, [&] { return answer.has_value(); }))
            return GenericError{"no answer within a minute"};
        return std::move(*answer);
    }

    // The stamp in the answer belongs to this one restore and must be written into the database
    // together with the restored cards. As above, no answer in time becomes an error.
    Result<SyncStamp> beginRestoreAll(Device& d)
    {
        std::optional<Result<SyncStamp>> answer;
        d.sync().beginRestoreAll([&answer](Result<SyncStamp> epoch) { answer.emplace(std::move(epoch)); });
        if (!drainUntil(queue, [&] { return answer.has_value(); }))
            return GenericError{"no answer within a minute"};
        return std::move(*answer);
    }

    // Turns sync on with `password`; waits for the first round.
    void enable(Device& d, const std::string& password = "backup password")
    {
        // Replaces any passwords left from an earlier call. The default is the password the
        // simulated backup starts with, which a first device has to give; the call also returns
        // normally when the set-up is refused, so callers check the record.
        d.dialogs.passwords = {password};
        d.sync().enableInteractively();
        settle(d);
    }

    QStringList texts(Device& d)
    {
        QStringList texts;
        for (const auto& entry : d.sync().events().entries())
            texts << entry.text;
        return texts;
    }

    std::vector<std::string> titles(Device& d) { return d.service.device.titles(); }

    static bool has(const std::vector<std::string>& list, const std::string& title)
    {
        return std::find(list.begin(), list.end(), title) != list.end();
    }

    // The devices are local to the tests and refer to these members, so they are gone before the
    // fixture is destroyed.
    ManualMainQueue queue;
    FakeVolumes volumes;
    SyncReads reads;
    TempDir chosen;
};

TEST_F(SyncSetUpTest, TheFirstDeviceStartsAGroup)
{
    auto a = device("Mac A");
    a->service.device.addCard("mine");
    enable(*a);
    ASSERT_TRUE(a->sync().record().has_value());
    EXPECT_EQ(a->sync().state().kind, Kind::idle);
    EXPECT_TRUE(a->dialogs.told.empty());
    // The first note must be the start of the group, with the short form of its id and the place
    // of the folder. Filtering for the word then makes sure that it was noted once.
    auto lines = texts(*a);
    ASSERT_GE(lines.size(), 1);
    EXPECT_TRUE(
        lines.first().startsWith("started group " + SyncDiagnostics::shortId(a->sync().record()->groupId) + " as "));
    EXPECT_TRUE(lines.first().endsWith(", this computer's disk"));
    EXPECT_EQ(lines.filter("started").size(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(SyncEngine::groupFolder(chosen.path(), a->sync().record()->groupId)));
    // The key is asked for by group id, as a later session would need it. The lookup succeeding
    // and a key being there are two separate checks.
    auto key = a->sync().storedKey(a->sync().record()->groupId);
    ASSERT_OK(key);
    EXPECT_TRUE(key->has_value());
}

// A progress sheet that records what was asked of it.
struct RecordingSheet final : DelayedProgress {
    RecordingSheet(QString t, QString d) : title(std::move(t)), detail(std::move(d)) { }
    // Notes the delay and shows nothing. Dismissals are counted and not merely flagged, so that a
    // sheet dismissed twice would fail the test.
    void showAfter(double seconds) override { delays.push_back(seconds); }
    void dismiss() override { ++dismissals; }
    QString title, detail;
    std::vector<double> delays;
    int dismissals = 0;
};

TEST_F(SyncSetUpTest, SetUpWritesUnderItsSheetAndOtherWorkShowsNone)
{
    auto a = device("Mac A");
    std::vector<std::shared_ptr<RecordingSheet>> sheets;
    // The list keeps its own share of each sheet, so the counts can still be read after the
    // service has let go of it.
    a->sync().callbacks().setUpSheet = [&sheets](const QString& title, const QString& detail) {
        sheets.push_back(std::make_shared<RecordingSheet>(title, detail));
        return std::shared_ptr<DelayedProgress>(sheets.back());
    };
    // Refused by the drawer: the job never runs, yet its sheet goes away.
    a->service.drawer.refuseAdmission(true);
    enable(*a);
    EXPECT_FALSE(a->sync().record().has_value());
    EXPECT_TRUE(a->dialogs.told.empty());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->dismissals, 1);

    a->service.drawer.refuseAdmission(false);
    // Drops the sheet of the refused attempt, so that the two counted below belong to the set-up
    // that succeeded.
    sheets.clear();
    enable(*a);
    ASSERT_TRUE(a->sync().record().has_value());
    // Making the group and writing this device's key wrap.
    ASSERT_EQ(sheets.size(), 2u);
    for (const auto& sheet : sheets) {
        EXPECT_EQ(sheet->title, strings.say("syncSetupTitle"));
        EXPECT_EQ(sheet->detail, strings.say("folderCheckDetail"));
        EXPECT_EQ(sheet->delays, std::vector<double>{0.4});
        EXPECT_EQ(sheet->dismissals, 1);
    }

    // Turning off works on the queue too, without a sheet.
    a->sync().disableInteractively();
    settle(*a);
    EXPECT_FALSE(a->sync().record().has_value());
    EXPECT_EQ(sheets.size(), 2u);
}

TEST_F(SyncSetUpTest, AFreshDeviceJoinsQuietlyWithoutItsSamples)
{
    auto a = device("Mac A");
    a->service.device.addCard("from A");
    enable(*a);
    auto b = device("Mac B");
    // The sample without files.
    auto samples = SampleCards::make(std::nullopt, std::nullopt, b->service.device.clock.now());
    // Leaves the one sample with this title, which has fields and no attachments, so the insert
    // needs no files.
    std::erase_if(samples, [](const StashCard& card) {
        return !card.attachments.empty() || card.fields.empty() || card.title != "Bank Account";
    });
    ASSERT_EQ(samples.size(), 1u);
    ASSERT_OK(b->service.device.repository->insert(samples, {}));
    // The ids are what marks these cards as samples. Since B holds nothing else, it counts as
    // fresh: no prompt to confirm and no backup, unlike a device with a card of its own.
    for (const StashCard& card : samples)
        b->dialogs.sampleCards.push_back(card.id);
    std::vector<std::string> sampleTitles;
    for (const StashCard& card : samples)
        sampleTitles.push_back(card.title);
    enable(*b);
    EXPECT_TRUE(b->dialogs.confirmed.empty());
    EXPECT_TRUE(b->service.backup.backups.empty());
    ASSERT_TRUE(b->sync().record().has_value());
    EXPECT_EQ(b->sync().record()->groupId, a->sync().record()->groupId);
    EXPECT_TRUE(texts(*b).filter("joined group").size() == 1) << texts(*b).join(" | ").toStdString();
    for (const std::string& title : sampleTitles) {
        // Neither device may have the sample after B's round. A is checked again after its own
        // round below, because it would receive anything B had sent only then.
        EXPECT_FALSE(has(titles(*b), title));
        EXPECT_FALSE(has(titles(*a), title));
    }
    EXPECT_TRUE(has(titles(*b), "from A"));
    a->sync().syncNow();
    settle(*a);
    for (const std::string& title : sampleTitles)
        EXPECT_FALSE(has(titles(*a), title));
    EXPECT_EQ(a->sync().deviceCount(), 2);
}

TEST_F(SyncSetUpTest, ADeviceWithCardsIsWarnedAndBacksUpFirst)
{
    auto a = device("Mac A");
    enable(*a);
    auto b = device("Mac B");
    b->service.device.addCard("from B");

    // Refused: nothing happens.
    b->dialogs.answers = {false};
    enable(*b);
    EXPECT_EQ(b->dialogs.confirmed, std::vector<QString>{strings.say("syncJoinTitle")});
    EXPECT_FALSE(b->sync().record().has_value());
    EXPECT_TRUE(b->service.backup.backups.empty());

    // Accepted: a backup before merging, then the join.
    enable(*b);
    ASSERT_EQ(b->service.backup.backups, std::vector{VaultArchive::SnapshotReason::beforeJoin});
    // The call has returned while the backup is still running, and nothing is recorded until it
    // ends. That is why the second attempt must not ask for another backup.
    EXPECT_TRUE(b->sync().waitingForBackup());
    EXPECT_FALSE(b->sync().record().has_value());
    b->sync().enableInteractively(); // a second set-up waits
    EXPECT_EQ(b->service.backup.backups.size(), 1u);
    // The report of a finished backup is what carries the waiting set-up on to the join; settling
    // then waits for that and for the first round.
    b->service.backup.finishBackup(true);
    settle(*b);
    EXPECT_FALSE(b->sync().waitingForBackup());
    ASSERT_TRUE(b->sync().record().has_value());
    a->sync().syncNow();
    settle(*a);
    EXPECT_TRUE(has(titles(*a), "from B"));
}

TEST_F(SyncSetUpTest, ABackupSilentForTenMinutesAsksBeforeMerging)
{
    auto a = device("Mac A");
    enable(*a);
    auto b = device("Mac B");
    b->service.device.addCard("from B");
    // The first answer accepts the join and so starts the backup; the second refuses to merge
    // without it.
    b->dialogs.answers = {true, false};
    enable(*b);
    // The limit is checked on both sides: still waiting at 599 s, and asking at 599 + 1 = 600 s,
    // which is ten minutes.
    queue.advance(Seconds(599));
    EXPECT_TRUE(b->sync().waitingForBackup());
    queue.advance(Seconds(1));
    EXPECT_FALSE(b->sync().waitingForBackup());
    EXPECT_EQ(b->dialogs.confirmed.back(), strings.say("syncBackupUnfinishedTitle"));
    EXPECT_FALSE(b->sync().record().has_value());
    // The late report changes nothing.
    b->service.backup.finishBackup(true);
    EXPECT_FALSE(b->sync().record().has_value());
    EXPECT_EQ(b->dialogs.confirmed.size(), 2u);
}

TEST_F(SyncSetUpTest, RefusalsAreOneAlertUnderTheSyncTitle)
{
    auto a = device("Mac A");
    enable(*a);
    // A member that still holds a wrap of the replaced password.
    auto member = device("Mac C");
    enable(*member);
    // Only A's wrap is written anew here; the member has run no round since and keeps the old one.
    // So \"backup password\" opens a wrap but is outdated, while \"nonsense\" opens none, and the
    // two get different messages.
    ASSERT_TRUE(takeNewPassword(*a, "new password").valueOr(false));

    auto b = device("Mac B");
    struct Case {
        const char* name;
        // Changes one thing about the device before its set-up. It is left empty where the
        // password alone causes the refusal.
        std::function<void(Device&)> arrange;
        std::string password;
        const char* message;
    } cases[] = {
        {"wrong password", {}, "nonsense", "syncWrongPassword"},
        {"old password", {}, "backup password", "syncOldPassword"},
        {"backup off", [](Device& d) { d.service.backup.ready = false; }, "new password", "syncNeedsBackup"},
        {"drawer folder", [](Device& d) { d.dialogs.folder = d.service.drawer.directory() / "inside"; }, "new password",
         "offsiteForbidden"},
        {"container", [](Device& d) { d.dialogs.folder = d.service.device.folder() / "container"; }, "new password",
         "offsiteForbidden"},
    };
    std::filesystem::create_directories(b->service.device.folder() / "container");
    std::filesystem::create_directories(b->service.drawer.directory() / "inside");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same device goes through every case, so what an earlier one changed is put back
        // first. Otherwise a folder or a missing backup would carry over and hide the reason under
        // test.
        b->dialogs.told.clear();
        b->dialogs.folder = chosen.path();
        b->service.backup.ready = true;
        if (c.arrange)
            c.arrange(*b);
        enable(*b, c.password);
        // Exactly one alert per refusal, and the same words must also be in the last note, so the
        // event list explains it later.
        ASSERT_EQ(b->dialogs.told.size(), 1u);
        EXPECT_EQ(b->dialogs.told[0].first, strings.say("syncSection"));
        EXPECT_EQ(b->dialogs.told[0].second, strings.say(c.message));
        EXPECT_EQ(texts(*b).last(), "told: " + strings.say(c.message));
        EXPECT_FALSE(b->sync().record().has_value());
    }
    // The forbidden folder is refused before anything is created in it.
    EXPECT_FALSE(std::filesystem::exists(b->service.drawer.directory() / "inside" / "pelk Sync"));
}

// A computer joining while the group file is damaged is told so, and that a
// member writes it again; once a member's round has, it joins. While the
// description of a member that is switched off is damaged, it is told whose
// file it waits for and until when, not that the folder is downloading.
TEST_F(SyncSetUpTest, AJoinerIsToldOfADamagedFileAndWhenItsWaitEnds)
{
    auto a = device("Mac A");
    enable(*a);
    auto c = device("Mac C");
    enable(*c);
    const auto groupFolder = SyncEngine::groupFolder(chosen.path(), a->sync().record()->groupId);
    // Kept to compare with later, since the repaired file has to match byte for byte.
    const Bytes whole = readBytes(groupFolder / "group.json");
    // The text is read completely before the file is opened, because opening it empties it. Half
    // of a valid file stands for one that has arrived only in part.
    auto cutInHalf = [](const std::filesystem::path& path) {
        std::string text(asText(readBytes(path)));
        text.resize(text.size() / 2);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };
    cutInHalf(groupFolder / "group.json");

    auto b = device("Mac B");
    enable(*b);
    ASSERT_EQ(b->dialogs.told.size(), 1u);
    EXPECT_EQ(b->dialogs.told[0].second, strings.say("syncGroupFileDamaged"));
    EXPECT_FALSE(b->sync().record().has_value());

    // A is a member and can restore the file from what it knows; B is not yet one and could only
    // report the damage. The note shows that A repaired it and did not just pass over it.
    a->sync().syncNow();
    settle(*a);
    EXPECT_EQ(readBytes(groupFolder / "group.json"), whole);
    EXPECT_TRUE(texts(*a).last().contains("damaged group file written again")) << texts(*a).last().toStdString();

    // C is switched off; its description arrives damaged.
    std::optional<std::filesystem::path> ofC;
    // The device folders are named by id, so C's is found by the name inside its description. An
    // entry without a readable one is passed over.
    for (const auto& entry : std::filesystem::directory_iterator(groupFolder)) {
        const auto described = SyncDeviceInfo::decode(asText(readBytes(entry.path() / "device.json")));
        if (described && described->name == "Mac C")
            ofC = entry.path() / "device.json";
    }
    ASSERT_TRUE(ofC.has_value());
    cutInHalf(*ofC);
    b->dialogs.told.clear();
    // Taken before the set-up looks at the folder, so the end of the wait shown to the user is
    // this time plus the grace period.
    const Date seen = b->service.device.clock.now();
    enable(*b);
    ASSERT_EQ(b->dialogs.told.size(), 1u);
    EXPECT_EQ(b->dialogs.told[0].second,
              strings.say("syncJoinHeldByDamage", strings.say("syncDamaged.anotherDevice"),
                          SyncService::shownTime(seen.addingSeconds(SyncEngine::damageGrace))));
    EXPECT_FALSE(b->sync().record().has_value());

    // A day on, C still off: B joins.
    b->service.device.clock.advance(SyncEngine::damageGrace + 60);
    b->dialogs.told.clear();
    enable(*b);
    EXPECT_TRUE(b->dialogs.told.empty());
    EXPECT_TRUE(b->sync().record().has_value());
}

// An old group nobody runs any more lies beside the live one, its file
// damaged or removed: the set-up names it apart in the join's prompt and
// joins the live group. Alone, a removed file is told as missing, neither
// as a download under way nor written back by a member.
TEST_F(SyncSetUpTest, AnUnreadableGroupFileNamesItsGroupApartAndClosesNoOther)
{
    auto a = device("Mac A");
    a->service.device.addCard("from A");
    enable(*a);
    // Saved now, because each joining device must end up in this group and not in the old one
    // beside it.
    const Uuid live = a->sync().record()->groupId;
    struct Case {
        const char* name;
        bool removed;
        const char* note;
    } cases[] = {
        {"damaged", false, "syncJoinBesideDamaged"},
        {"removed", true, "syncJoinBesideMissing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A week is 7 × 86,400 = 604,800 s, so the old group is well past any recent activity.
        const Date weekAgo = a->service.device.clock.now().addingSeconds(-7 * 86400);
        // The key is thrown away at once, so no device here can open this group or write its file
        // again.
        const Uuid old = SyncEngine::create(chosen.path(), *Crypto::randomKey(32), weekAgo).value();
        const auto oldFile = SyncEngine::groupFolder(chosen.path(), old) / "group.json";
        // Two ways to make the group unreadable: no file at all, or one that breaks off after its
        // first key. The prompt has a different note for each.
        if (c.removed)
            std::filesystem::remove(oldFile);
        else
            std::ofstream(oldFile, std::ios::binary | std::ios::trunc) << "{\"groupId\":";

        auto b = device("Mac B");
        enable(*b);
        // The text after the check is evaluated only if it fails, when there is an alert to show,
        // so reading the first one is no problem on an empty list.
        EXPECT_TRUE(b->dialogs.told.empty()) << b->dialogs.told.front().second.toStdString();
        ASSERT_EQ(b->dialogs.asked.size(), 1u);
        // The usual prompt, a blank line and then the note with a count of one, which is the old
        // group.
        EXPECT_EQ(b->dialogs.asked[0],
                  strings.say("syncJoinMessage") + QStringLiteral("\n\n") + strings.say(c.note, Strings::Count{1}));
        ASSERT_TRUE(b->sync().record().has_value());
        EXPECT_EQ(b->sync().record()->groupId, live);
        EXPECT_TRUE(has(titles(*b), "from A"));
        // The old group is removed before the next case, or that case would find two of them and
        // the count would be wrong.
        std::filesystem::remove_all(SyncEngine::groupFolder(chosen.path(), old));
    }

    // The live group's own file removed: its members find it missing and
    // write nothing in its place; a set-up is told the file is missing.
    const auto liveFile = SyncEngine::groupFolder(chosen.path(), live) / "group.json";
    std::filesystem::remove(liveFile);
    // A damaged group file is written again by a member's round, but a removed one is not, so the
    // file must still be gone after this round.
    a->sync().syncNow();
    settle(*a);
    EXPECT_FALSE(std::filesystem::exists(liveFile));
    auto c = device("Mac C");
    enable(*c);
    ASSERT_EQ(c->dialogs.told.size(), 1u);
    EXPECT_EQ(c->dialogs.told[0].second, strings.say("syncGroupFileMissing"));
    EXPECT_FALSE(c->sync().record().has_value());
    EXPECT_FALSE(std::filesystem::exists(liveFile));
}

TEST_F(SyncSetUpTest, AStartWithAnotherPasswordOrAnUnwritableFolderLeavesNothing)
{
    auto a = device("Mac A");
    // With no group in the folder this device would start one, and for that the password has to be
    // that of its backup. The check comes before any writing, so not even the sync folder is
    // created.
    enable(*a, "not the backup password");
    ASSERT_EQ(a->dialogs.told.size(), 1u);
    EXPECT_EQ(a->dialogs.told[0].second, strings.say("syncNotBackupPassword"));
    EXPECT_FALSE(std::filesystem::exists(chosen.path() / "pelk Sync"));

    // Root writes everywhere but in the kernel's own folders.
    std::filesystem::path readOnly = chosen.path() / "read-only";
    std::filesystem::create_directory(readOnly);
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Permissions do not stop root, so a test run as root uses a folder that refuses new
    // directories from anyone.
    a->dialogs.folder = ::geteuid() == 0 ? std::filesystem::path("/sys") : readOnly;
    a->dialogs.told.clear();
    enable(*a);
    ASSERT_EQ(a->dialogs.told.size(), 1u);
    EXPECT_EQ(a->dialogs.told[0].second, strings.say("syncFolderNotWritable"));
    EXPECT_FALSE(std::filesystem::exists(*a->dialogs.folder / "pelk Sync"));
    // Gives the rights back, so that the temporary folder can be cleaned up when the test ends.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

TEST_F(SyncSetUpTest, AFailingWrapStepIsRolledBack)
{
    auto a = device("Mac A");
    // Every new keyring item fails: the writer record or the group key.
    a->service.keychain.failOperation(MemoryKeychain::Operation::add, KeychainStatus::serviceFailed);
    enable(*a);
    ASSERT_EQ(a->dialogs.told.size(), 1u);
    EXPECT_EQ(a->dialogs.told[0].first, strings.say("syncSection"));
    EXPECT_TRUE(texts(*a).last().startsWith("told: sync could not continue: "));
    EXPECT_FALSE(a->sync().record().has_value());
    // The group had already been made when the keyring failed, so an empty listing means it was
    // removed again. The fallback entry keeps a listing that fails from passing as an empty one.
    EXPECT_EQ(SyncEngine::list(chosen.path() / "pelk Sync").valueOr(std::vector<std::string>{"?"}),
              std::vector<std::string>());
    a->service.keychain.failOperation(MemoryKeychain::Operation::add, std::nullopt);
    // Looks into the keyring directly, since without a record there is no group to ask the service
    // about. The read must succeed and find nothing.
    auto leftover = KeyManager(a->service.keychain, std::string(KeyManager::defaultService), "vault-root-key.sync-key")
                        .storedData();
    ASSERT_OK(leftover);
    EXPECT_FALSE(leftover->has_value());
}

TEST_F(SyncSetUpTest, TurningOffDuringABlockedRoundWaitsForIt)
{
    auto a = device("Mac A");
    enable(*a);
    auto b = device("Mac B");
    enable(*b);
    // Saved before turning off, because the record that holds the id is gone afterwards and the
    // key is looked up by it.
    Uuid group = a->sync().record()->groupId;

    // A refused confirmation changes nothing. The answer is then used up, so the second attempt
    // goes through.
    a->dialogs.answers = {false};
    a->sync().disableInteractively();
    EXPECT_TRUE(a->sync().record().has_value());

    a->sync().syncNow();
    // Follows the start of a round directly, with the queue not run in between, so that round is
    // still under way when sync is turned off.
    a->sync().disableInteractively();
    settle(*a);
    EXPECT_FALSE(a->sync().record().has_value());
    EXPECT_EQ(a->sync().state().kind, Kind::off);
    EXPECT_EQ(a->sync().deviceCount(), 0);
    EXPECT_TRUE(a->sync().deviceNames().empty());
    EXPECT_FALSE(a->sync().lastSyncedAt().has_value());
    // Delivers anything the round may still have queued. A late outcome must not bring the state
    // back from off or add a note after the last one.
    queue.runUntilIdle();
    EXPECT_EQ(texts(*a).last(), "turned off");
    EXPECT_EQ(a->sync().state().kind, Kind::off);
    auto key = a->sync().storedKey(group);
    ASSERT_OK(key);
    EXPECT_FALSE(key->has_value());

    // The other device sees it gone.
    b->sync().syncNow();
    settle(*b);
    // The device that left no longer counts, but its name is still known, hence one device and two
    // names.
    EXPECT_EQ(b->sync().deviceCount(), 1);
    EXPECT_EQ(b->sync().deviceNames().size(), 2u);
}

TEST_F(SyncSetUpTest, APasswordChangedHereIsAdoptedThere)
{
    auto a = device("Mac A");
    enable(*a);
    auto b = device("Mac B");
    enable(*b);

    EXPECT_TRUE(a->sync().canTakeNewPassword());
    // The same password is an answer and not an error: false, with nothing written. The single
    // note below shows that only the real change was recorded.
    auto same = takeNewPassword(*a, "backup password");
    ASSERT_OK(same);
    EXPECT_FALSE(*same);
    auto changed = takeNewPassword(*a, "new password");
    ASSERT_OK(changed);
    EXPECT_TRUE(*changed);
    EXPECT_EQ(texts(*a).filter("password changed here").size(), 1);
    settle(*a);

    // B learns of the change from the folder, so it needs a round of its own after A's work has
    // settled.
    b->sync().syncNow();
    settle(*b);
    auto problems = b->sync().problems();
    ASSERT_NE(std::find_if(problems.begin(), problems.end(),
                           [](const SyncProblem& p) { return p.kind == SyncProblem::Kind::passwordChangedElsewhere; }),
              problems.end());
    // The change is listed as a problem but gives no message of its own; the user is asked for the
    // new password instead.
    EXPECT_TRUE(b->sync().messages().isEmpty());

    b->dialogs.passwords = {"wrong"};
    b->sync().adoptPasswordInteractively();
    settle(*b);
    ASSERT_EQ(b->dialogs.told.size(), 1u);
    EXPECT_EQ(b->dialogs.told[0], std::make_pair(strings.say("syncAdoptTitle"), strings.say("syncWrongPassword")));
    // A wrong password must leave B's backup as it was. The backup password is replaced only when
    // the new one has been accepted.
    EXPECT_EQ(b->service.backup.password, "backup password");

    b->dialogs.passwords = {"new password"};
    b->sync().adoptPasswordInteractively();
    settle(*b);
    // Still the one alert from the wrong attempt, so the successful one told nothing.
    EXPECT_EQ(b->dialogs.told.size(), 1u);
    EXPECT_EQ(b->service.backup.password, "new password");
    settle(*b);
    for (const SyncProblem& p : b->sync().problems())
        EXPECT_NE(p.kind, SyncProblem::Kind::passwordChangedElsewhere);
    EXPECT_EQ(texts(*b).filter("password changed on another computer adopted here").size(), 1);
}

TEST_F(SyncSetUpTest, ARestoreOfEveryDeviceReachesTheOthersAfterTheirBackups)
{
    auto a = device("Mac A");
    a->service.device.addCard("before");
    enable(*a);
    auto b = device("Mac B");
    enable(*b);
    auto c = device("Mac C");
    enable(*c);
    b->service.device.addCard("only on B");
    // B sends its card first, C and A then take it, and the second rounds of B and C let them see
    // what the others wrote after their first.
    for (Device* d : {b.get(), c.get(), a.get(), b.get(), c.get()}) {
        d->sync().syncNow();
        settle(*d);
    }
    ASSERT_TRUE(has(titles(*c), "only on B"));

    // On A, as the backup flows run it: a backup, the epoch, the commit
    // with the restore mark, the end.
    ASSERT_TRUE(a->sync().canRestoreAll());
    // Left empty until the callback reports, so that no report and a failed backup can be told
    // apart.
    std::optional<bool> backedUp;
    a->sync().backUpBeforeRestoring([&](bool made) { backedUp = made; });
    ASSERT_EQ(a->service.backup.backups, std::vector{VaultArchive::SnapshotReason::beforeRestore});
    a->service.backup.finishBackup(true);
    EXPECT_EQ(backedUp, true);
    // Begun only after the backup is done. From here until the end is announced, this device
    // starts no round, so a half-restored database is not sent.
    auto epoch = beginRestoreAll(*a);
    ASSERT_OK(epoch);
    EXPECT_TRUE(texts(*a).last().startsWith("restore of every computer begun here, generation "));
    a->sync().syncNow(); // no round while the restore runs
    EXPECT_NE(a->sync().state().kind, Kind::syncing);
    // The stamp and the date of the backup are written into the database, and the sync later
    // carries them to the others. B's notice below shows this same date.
    ASSERT_OK(a->service.device.opened->queue()->write(
        [&](Database& db) { return SyncDatabase::markRestore(db, *epoch, Date::fromMillis(1'600'000'000'000)); }));
    a->service.device.addCard("restored");
    // Lets rounds run again, and the work settled here is what puts the restore into the folder.
    // Without it the others would find nothing to take.
    a->sync().restoreAllEnded();
    settle(*a);

    // B backs up first, then takes the restore; C has no backup and waits.
    c->service.backup.ready = false;
    // This round finds the restore but does not apply it. B asks for a backup and holds the
    // restore back until that has succeeded.
    b->sync().syncNow();
    settle(*b);
    EXPECT_EQ(b->sync().restoreStatus(), strings.say("syncRestoreBackingUp"));
    ASSERT_EQ(b->service.backup.backups, std::vector{VaultArchive::SnapshotReason::beforeOtherRestore});
    b->sync().syncNow(); // the same restore again starts no second backup
    settle(*b);
    EXPECT_EQ(b->service.backup.backups.size(), 1u);
    b->service.backup.finishBackup(true);
    settle(*b);
    EXPECT_TRUE(has(titles(*b), "restored"));
    // The devices may list their cards in a different order, so sorted titles are compared. That
    // they are equal shows that B now holds what A holds, not just the added card.
    auto sorted = [](std::vector<std::string> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(sorted(titles(*b)), sorted(titles(*a)));
    EXPECT_FALSE(b->sync().restoreStatus().has_value());
    ASSERT_TRUE(b->sync().restoreNotice().has_value());
    EXPECT_EQ(b->sync().restoreNotice()->device, QString("Mac A"));
    EXPECT_EQ(b->sync().restoreNotice()->backupCreated, Date::fromMillis(1'600'000'000'000));

    c->sync().syncNow();
    settle(*c);
    EXPECT_EQ(c->sync().restoreStatus(), strings.say("syncRestoreNeedsBackup"));
    EXPECT_FALSE(has(titles(*c), "restored"));
    c->service.backup.ready = true;
    c->sync().syncNow();
    settle(*c);
    // A failed backup does not let the restore through, and it is not the end either: the next
    // round asks for another backup, and its success applies the restore.
    c->service.backup.finishBackup(false);
    EXPECT_EQ(c->sync().restoreStatus(), strings.say("syncRestoreBackupFailed"));
    c->sync().syncNow();
    settle(*c);
    c->service.backup.finishBackup(true);
    settle(*c);
    EXPECT_TRUE(has(titles(*c), "restored"));

    // The notice is shown once and then cleared.
    b->sync().showRestoreNotice();
    ASSERT_EQ(b->dialogs.told.size(), 1u);
    EXPECT_EQ(b->dialogs.told[0].second, strings.say("syncRestoredMessage"));
    EXPECT_FALSE(b->sync().restoreNotice().has_value());
    // The stored copy has to go as well, or the notice would come back in the next session. A
    // second call then tells nothing, and the count stays at one.
    EXPECT_FALSE(b->service.defaults.isStored("vault-root-key.sync.restoreNotice"));
    b->sync().showRestoreNotice();
    EXPECT_EQ(b->dialogs.told.size(), 1u);
}

TEST_F(SyncSetUpTest, WithSyncOffTheBackupFlowsAskNothing)
{
    auto a = device("Mac A");
    EXPECT_TRUE(a->sync().canTakeNewPassword());
    // With sync off there is no group whose password could change, so any password gets false and
    // not an error, and the change of the backup's own password can go on.
    auto taken = takeNewPassword(*a, "anything");
    ASSERT_OK(taken);
    EXPECT_FALSE(*taken);
    EXPECT_FALSE(a->sync().canRestoreAll());
    // Beginning a restore for every computer without sync is an error, so a caller asks first
    // whether it can. The kind of error is read only if the answer is not a success.
    auto begun = beginRestoreAll(*a);
    EXPECT_TRUE(!begun.ok() && begun.error().is<SyncEngineError>(SyncEngineError::Code::folderUnavailable));
}

} // namespace
} // namespace pelk::syncSetUpTest
