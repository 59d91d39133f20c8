#include "app/Services/Backup/RestoreFlow.h"

#include "app/Design/Strings.h"
#include "app/Model/RestoreError.h"
#include "app/Services/Backup/ProgressWait.h"
#include "app/Services/Backup/Recovery.h"

#include "core/Vault/VaultSchema.h"

#include "core/Archive/VaultArchiveError.h"
#include "core/Backup/BackupFolder.h"
#include "core/Vault/VaultError.h"
#include "core/Model/SecurityScopedAccess.h"
#include "core/Platform/SystemError.h"

#include "tests/app/Model/VaultSessionFixture.h"
#include "tests/app/Services/Backup/SnapshotFiles.h"
#include "tests/doubles/app/ScriptedBackupDialogs.h"

#include <QDateTime>
#include <QTimer>

#include <cerrno>
#include <deque>
#include <set>

namespace pelk::test::restoreFlowTest {
namespace {

namespace fs = std::filesystem;

class RestoreFlowTest : public VaultSessionFixture {
protected:
    void SetUp() override
    {
        VaultSessionFixture::SetUp();
        ASSERT_OK(a.prepare());
        ASSERT_OK(b.prepare());
        // Writer A changed its backup password between its two backups.
        a1 = writeSnapshot(a, 1'700'000'100'000, 1);
        // Creation times interleave the writers: a1 at 100 s, b1 at 200 s, a2 at 300 s past the
        // same base. A list sorted by date therefore reads a2, b1, a1, which differs from a list
        // grouped by folder. Generation 2 here against 1 for a1 is what makes a1 a snapshot under
        // an older password.
        a2 = writeSnapshot(a, 1'700'000'300'000, 2, std::string("before-restore"));
        b1 = writeSnapshot(b, 1'700'000'200'000, 1);
    }

    RestoreFlow::Context context() { return contextWith(dialogs); }
    // Takes the dialogs as a parameter so that one test can run several flows, each with a fresh
    // script and alerts counted from zero. The two lambdas capture the fixture, so a Context must
    // not be used after it.
    RestoreFlow::Context contextWith(BackupDialogs& shown)
    {
        return RestoreFlow::Context{
            .strings = strings,
            .dialogs = shown,
            .progressWait = progressWait,
            .main = mainQueue,
            .session = *session,
            .stageSnapshot = [this](Vault&, const fs::path& snapshot, const std::string& password,
                                    const VaultSession::IsCancelled&,
                                    const VaultSession::Progress& progress) -> Result<std::shared_ptr<StagedRestore>> {
                // Recorded before the password check, so a failed attempt counts too: a wrong
                // password followed by the right one leaves the same path here twice.
                staged.push_back(snapshot);
                if (password != "right")
                    return VaultArchiveError::wrongPassword();
                // One report of 1 out of 2, made after the password was accepted. A sheet for a
                // wrong password thus shows no progress.
                if (progress)
                    progress(1, 2);
                // Creates the directory on disk, so cleanup can be checked with the file system. A
                // wrong password returns earlier and creates none.
                return makeStaged();
            },
            .terminate = [this] { ++terminated; }};
    }

    // The flow's answer, taken from the main queue.
    bool answerOf(const std::function<void(RestoreFlow::Done)>& start)
    {
        // Stays empty until the callback runs, which tells "no answer yet" apart from an answer of
        // false. If draining gives up, the EXPECT fails the test even where the caller expects the
        // fallback value false.
        std::optional<bool> answer;
        start([&answer](bool replaced) { answer = replaced; });
        EXPECT_TRUE(drainUntil(mainQueue, [&] { return answer.has_value(); }));
        return answer.value_or(false);
    }
    bool restoreFrom(const RestoreFlow::Context& here, RestoreFlow::Commit commit)
    {
        return answerOf([&](RestoreFlow::Done then) { RestoreFlow::run(here, false, commit, std::move(then)); });
    }
    // Runs the flow over given places instead of a file chosen in the open panel.
    bool restoreFrom(const RestoreFlow::Context& here, const std::vector<RestoreFlow::Place>& places,
                     RestoreFlow::Commit commit)
    {
        return answerOf(
            [&](RestoreFlow::Done then) { RestoreFlow::run(here, places, false, commit, std::move(then)); });
    }

    // Builds what a successful staging hands to the flow. It reads cards, unavailable and
    // portableBytes at the time of the call, so a test must set them before it starts the flow.
    std::shared_ptr<StagedRestore> makeStaged()
    {
        // Numbered by the directories made so far (staging-0, staging-1), so repeated stagings in
        // one test do not share a directory.
        const fs::path directory = dir / ("staging-" + std::to_string(stagings.size()));
        fs::create_directories(directory);
        stagings.push_back(directory);
        // The date equals a2's creation time, in seconds rather than milliseconds, whichever
        // snapshot was picked. The last two numbers, 2 and 5, come back in the summary text for
        // portable archives.
        return std::make_shared<StagedRestore>(cards, Date{1'700'000'300.0}, directory, SecretBytes(std::size_t{32}),
                                               std::nullopt, unavailable, portableBytes, 2, 5);
    }

    // A commit that answers from a list and counts its calls.
    RestoreFlow::Commit commitWith(std::deque<Result<RestoreReport>> answers)
    {
        // Shared because the commit is passed by value: its copies must take answers from one
        // list, or a retry could see the first answer again.
        auto queue = std::make_shared<std::deque<Result<RestoreReport>>>(std::move(answers));
        return [this, queue](const std::shared_ptr<StagedRestore>& restore, RestoreFlow::Committed then) {
            ++commits;
            // Checked on each attempt: a postponed commit is retried with the same staging, so the
            // flow must keep the directory until the last answer.
            EXPECT_TRUE(fs::exists(restore->directory()));
            // The list needs one answer for each commit the test expects. Tests that end before
            // committing pass an empty list.
            auto next = queue->front();
            queue->pop_front();
            // Posted rather than called directly, so the flow gets the result in a later turn of
            // the main queue and not inside its own call to commit.
            mainQueue.post([then = std::move(then), next] { then(next); });
        };
    }

    // The flow from the newest snapshot with its own dialogs: pick, confirm,
    // and the commit's answers.
    bool restoreNewest(ScriptedBackupDialogs& scripted, std::deque<Result<RestoreReport>> answers)
    {
        scripted.openAnswers = {a2};
        // The third button is for the alert that may follow the commit, a report or a failure. A
        // commit that was called off shows none and leaves it unused.
        scripted.buttons = {0, 0, 0};
        scripted.passwords = {std::string("right")};
        return restoreFrom(contextWith(scripted), commitWith(std::move(answers)));
    }

    // Checks the directories that makeStaged created. It is also true when nothing was staged, so
    // it says something about cleanup only in tests that got past the password.
    bool noStagingLeft() const
    {
        for (const auto& s : stagings)
            if (fs::exists(s))
                return false;
        return true;
    }

    ScriptedBackupDialogs dialogs;
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    // Members are initialised in the order written: this needs securityScopes, and the two backup
    // folders need disk, so those must stay above their users.
    ProgressWait progressWait{*securityScopes};
    fs::path disk = dir / "Disk";
    BackupFolder a{disk, writerA};
    BackupFolder b{disk, writerB};
    fs::path a1, a2, b1;
    // The snapshots that staging was asked for, failed attempts included; stagings below holds the
    // directories really created.
    std::vector<fs::path> staged;
    std::vector<fs::path> stagings;
    // Appears as "3" in the confirmation messages that the tests compare.
    std::int64_t cards = 3;
    std::vector<UnavailableAttachment> unavailable;
    std::optional<std::int64_t> portableBytes;
    int commits = 0;
    int terminated = 0;
};

// Sets the card count alone; the other fields keep their defaults, and tests that care about the
// replaced drawer fill them in.
RestoreReport plainReport(std::int64_t count)
{
    RestoreReport report;
    report.cardCount = count;
    return report;
}

// Choosing a snapshot file is a way to name its folder: the flow lists the whole folder and
// preselects the chosen file. The same bytes outside a backup folder are refused.
TEST_F(RestoreFlowTest, ASnapshotInsideABackupFolderOpensThePickerOnItAndACopyElsewhereIsRefused)
{
    dialogs.openAnswers = {a1};
    dialogs.buttons = {1}; // the picker: cancel
    EXPECT_FALSE(restoreFrom(context(), commitWith({})));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    const auto& picker = dialogs.alerts[0];
    EXPECT_EQ(picker.titleKey, "pickSnapshotTitle");
    // The writer folder that holds the file: writer A's two, newest first.
    EXPECT_EQ(picker.message, strings.say("pickSnapshotMessage", Strings::Count{2}));
    ASSERT_TRUE(picker.popUp);
    EXPECT_EQ(picker.popUp->size(), 2);
    // The chosen a1 is the older of the two. Newest first the rows are a2, a1, so its index is 1.
    EXPECT_EQ(picker.popUpSelected, 1);
    EXPECT_EQ(dialogs.opens[0].extensions, (QStringList{"pelk", "pelksnap"}));
    EXPECT_TRUE(dialogs.opens[0].directories);

    // Keeps the file name and contents, so the place is all that differs from the accepted case.
    const fs::path copy = dir / "elsewhere" / a1.filename();
    fs::create_directories(copy.parent_path());
    fs::copy_file(a1, copy);
    ScriptedBackupDialogs again;
    again.openAnswers = {copy};
    EXPECT_FALSE(restoreFrom(contextWith(again), commitWith({})));
    ASSERT_EQ(again.alerts.size(), 1u);
    EXPECT_EQ(again.alerts[0].titleKey, "backupFailedTitle");
    EXPECT_EQ(again.alerts[0].message, QString::fromStdString(VaultArchiveError::isSnapshot().description()));
}

TEST_F(RestoreFlowTest, AFolderWithoutSnapshotsIsNotABackupFolder)
{
    const fs::path empty = dir / "Empty";
    fs::create_directories(empty);
    dialogs.openAnswers = {empty};
    EXPECT_FALSE(restoreFrom(context(), commitWith({})));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].titleKey, "backupFailedTitle");
    // In the catalogue's words, not the error's English.
    EXPECT_EQ(dialogs.alerts[0].message, strings.say("backupError.notABackupFolder"));
    // No folder named "pelk Backups" exists yet, so the panel gets no starting place. This must be
    // checked before the folder is created below.
    EXPECT_FALSE(dialogs.opens[0].startIn);

    // With backups beside the drawer, the panel starts beside the drawer.
    fs::create_directories(dir / "pelk Backups");
    // Run again just to see where the panel opens. The dialogs object is the same, so this is its
    // second recorded panel.
    EXPECT_FALSE(restoreFrom(context(), commitWith({})));
    ASSERT_EQ(dialogs.opens.size(), 2u);
    // The panel starts in the directory that contains "pelk Backups", not inside that folder.
    EXPECT_EQ(dialogs.opens[1].startIn, dir.path());
}

TEST_F(RestoreFlowTest, PickerRowsNamePlacesReasonsOlderPasswordsAndWriters)
{
    // The separator that rowTitles puts between the parts of a row; the expected strings are built
    // with it.
    const auto dot = QStringLiteral(" \u00B7 ");
    auto listing = [](std::int64_t ms, std::int64_t generation, const std::string& writer,
                      std::optional<VaultArchive::SnapshotReason> reason = std::nullopt) {
        return BackupSnapshotListing{.url = "/x/" + std::to_string(ms) + ".pelksnap",
                                     .created = Date::fromMillis(ms),
                                     .generation = generation,
                                     .revision = 1,
                                     .writer = writer,
                                     .reason = reason};
    };
    // The two ids differ in their first eight characters, the part that a row shows to tell
    // writers apart.
    const std::string writer1 = "AAAAAAAA-0000-4000-8000-000000000001";
    const std::string writer2 = "BBBBBBBB-0000-4000-8000-000000000002";
    const auto newer = listing(1'700'000'300'000, 2, writer1, VaultArchive::SnapshotReason::beforeJoin);
    const auto older = listing(1'700'000'100'000, 1, writer1);
    const auto otherWriter = listing(1'700'000'200'000, 1, writer2, VaultArchive::SnapshotReason::beforeOtherRestore);

    // One writer, one place: the date, the reason and the older password.
    const auto single = RestoreFlow::rowTitles(strings, {{newer, std::nullopt}, {older, std::nullopt}});
    EXPECT_EQ(single,
              (QStringList{RestoreFlow::moment(newer.created) + dot + strings.say("snapshotReason.beforeJoin"),
                           RestoreFlow::moment(older.created) + dot + strings.say("snapshotUnderOlderPassword")}));

    // Two writers and places: each row names its place and its writer; the
    // other writer's generation 1 is its newest, so it is not marked.
    const auto mixed =
        RestoreFlow::rowTitles(strings, {{otherWriter, QString("Offsite")}, {older, QString("This computer")}});
    EXPECT_EQ(mixed[0], RestoreFlow::moment(otherWriter.created) + dot + "Offsite" + dot
                            + strings.say("snapshotReason.beforeOtherRestore") + dot
                            + strings.say("snapshotWriter", "BBBBBBBB"));
    // The same snapshot was marked as under an older password in the first list. It is not marked
    // here, because the newer one of its writer is not among the rows: the comparison looks at the
    // given list alone.
    EXPECT_EQ(mixed[1], RestoreFlow::moment(older.created) + dot + "This computer" + dot
                            + strings.say("snapshotWriter", "AAAAAAAA"));

    // Generations are compared within one writer. Writer 1 has generations 2 and 1, so its 1 is
    // older; writer 2 has just its 1, which the 2 of writer 1 does not outdate.
    EXPECT_TRUE(RestoreFlow::isUnderOlderPassword(older, {newer, older, otherWriter}));
    EXPECT_FALSE(RestoreFlow::isUnderOlderPassword(otherWriter, {newer, older, otherWriter}));
}

TEST_F(RestoreFlowTest, AutomaticPlacesAreInterleavedByDateAndAnUnreadablePlaceIsEmpty)
{
    // The third directory does not exist. It must add no rows and must not stop the other two from
    // being listed.
    const std::vector<RestoreFlow::Place> places = {
        {"This computer", a.directory()}, {"Offsite", b.directory()}, {"Gone", dir / "missing"}};
    dialogs.buttons = {1};
    EXPECT_FALSE(restoreFrom(context(), places, commitWith({})));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    const auto rows = *dialogs.alerts[0].popUp;
    ASSERT_EQ(rows.size(), 3);
    // By date the rows are a2, b1, a1. Place names that alternate prove a merge across places;
    // lists joined one after the other would put "This computer" in the first two rows.
    EXPECT_TRUE(rows[0].contains("This computer"));
    EXPECT_TRUE(rows[1].contains("Offsite"));
    EXPECT_TRUE(rows[2].contains("This computer"));
    EXPECT_EQ(dialogs.alerts[0].message, strings.say("pickAutomaticSnapshotMessage", Strings::Count{3}));

    // With no readable place at all there is nothing to pick, so the user gets a message under the
    // picker's title instead of an empty list.
    ScriptedBackupDialogs none;
    EXPECT_FALSE(restoreFrom(contextWith(none), {{"Gone", dir / "missing"}}, commitWith({})));
    ASSERT_EQ(none.alerts.size(), 1u);
    EXPECT_EQ(none.alerts[0].title, strings.say("pickSnapshotTitle"));
    EXPECT_EQ(none.alerts[0].message, strings.say("noAutomaticSnapshots"));
}

TEST_F(RestoreFlowTest, AWrongPasswordAsksAgainAndAnOlderSnapshotAsksForItsPassword)
{
    // a1 has generation 1 while a2 in the same folder has 2, so the flow asks with the text for an
    // older password.
    dialogs.openAnswers = {a1};
    // Picker (continue on a1), wrong-password failure, then decline the
    // confirmation.
    dialogs.buttons = {0, 0, 1};
    dialogs.passwords = {std::string("wrong"), std::string("right")};
    EXPECT_FALSE(restoreFrom(context(), commitWith({})));
    ASSERT_EQ(dialogs.passwordQuestions.size(), 2u);
    EXPECT_EQ(dialogs.passwordQuestions[0].second, strings.say("snapshotOlderPasswordMessage"));
    EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("pickSnapshotTitle"), strings.say("backupFailedTitle"),
                                             strings.say("replaceTitle")}));
    EXPECT_EQ(dialogs.alerts[1].message, strings.say("wrongBackupPassword"));
    // The second attempt reads the same snapshot without going back to the picker, which appears
    // once among the titles above.
    EXPECT_EQ(staged, (std::vector<fs::path>{a1, a1}));
    EXPECT_EQ(commits, 0);
    // The accepted password created one directory; declining the confirmation has to remove it.
    EXPECT_TRUE(noStagingLeft());
    // Inspecting the file, listing its folder, then one per staging.
    ASSERT_EQ(dialogs.sheets.size(), 4u);
    EXPECT_EQ(dialogs.sheets[0]->title, strings.say("restoreListingTitle"));
    EXPECT_EQ(dialogs.sheets[2]->title, strings.say("restoreReadingTitle"));
    // Sheet 3 belongs to the second staging, the one whose password was right and which reported
    // progress.
    EXPECT_EQ(dialogs.sheets[3]->progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}}));
    for (const auto& sheet : dialogs.sheets) {
        EXPECT_TRUE(sheet->dismissed);
        // Folders here hold no files that download when read: the waiting
        // sheets add nothing under their titles.
        if (sheet->title == strings.say("restoreListingTitle") || sheet->title == strings.say("restoreReadingTitle"))
            EXPECT_EQ(sheet->detail, QString()) << sheet->title.toStdString();
    }
}

// A backup that ran meanwhile thinned the folder: the snapshot picked from
// the list is gone when it is read. The user reads what happened and what to
// do, never the system's "No such file or directory", and the flow ends (the
// list it offered is stale).
TEST_F(RestoreFlowTest, ASnapshotThatVanishesWhileItIsReadIsToldInWordsAndEndsTheFlow)
{
    // Starts from the usual context and swaps the staging step alone, so listing and picking still
    // work on real files.
    RestoreFlow::Context here = context();
    here.stageSnapshot = [this](Vault&, const fs::path& snapshot, const std::string&, const VaultSession::IsCancelled&,
                                const VaultSession::Progress&) -> Result<std::shared_ptr<StagedRestore>> {
        staged.push_back(snapshot);
        // Really deletes the file before reporting ENOENT, so the disk agrees with the error if
        // the flow looks at the folder again.
        fs::remove(snapshot);
        return posixError(ENOENT, "open", snapshot.string());
    };
    dialogs.openAnswers = {a2};
    dialogs.buttons = {0, 0, 0};
    // More answers than the flow should use. A flow that wrongly asked again would find a password
    // ready, and the counts below would show it.
    dialogs.passwords = {std::string("right"), std::string("right")};
    EXPECT_FALSE(restoreFrom(here, commitWith({})));
    EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("pickSnapshotTitle"), strings.say("backupFailedTitle")}));
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    EXPECT_EQ(dialogs.alerts[1].message, strings.say("restoreBackupGone"));
    EXPECT_FALSE(dialogs.alerts[1].message.contains(QStringLiteral("POSIX")));
    EXPECT_EQ(staged, (std::vector<fs::path>{a2}));
    EXPECT_EQ(dialogs.passwordQuestions.size(), 1u);
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(noStagingLeft());
}

// No password is scripted, which stands for cancelling the question. The flow must then stop
// without an error alert and without returning to the picker.
TEST_F(RestoreFlowTest, CancellingThePasswordEndsTheWholeFlow)
{
    dialogs.openAnswers = {a2};
    dialogs.buttons = {0};
    EXPECT_FALSE(restoreFrom(context(), commitWith({})));
    EXPECT_EQ(dialogs.passwordQuestions.size(), 1u);
    // a2 has the newest generation of its writer, so the question uses the ordinary text and not
    // the one for older passwords.
    EXPECT_EQ(dialogs.passwordQuestions[0].second, strings.say("snapshotPasswordMessage"));
    EXPECT_EQ(dialogs.alerts.size(), 1u);
}

TEST_F(RestoreFlowTest, AnArchiveWithTenUnavailableAttachmentsNamesEightAndRestoresWithoutThem)
{
    // Ten names, file0 to file9, against a limit of eight in the message: file7 is the last one
    // named and file8 the first left out, while the count still says 10.
    for (int i = 0; i < 10; ++i)
        unavailable.push_back(
            {Uuid::random(), "file" + std::to_string(i) + ".pdf", UnavailableAttachment::Reason::missing});
    portableBytes = 2'500'000;
    dialogs.openAnswers = {a2};
    // Continue in the picker, then decline, so the confirmation text can be read without a commit.
    dialogs.buttons = {0, 1};
    dialogs.passwords = {std::string("right")};
    EXPECT_FALSE(restoreFrom(context(), commitWith({})));
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    const auto& confirm = dialogs.alerts[1];
    // With attachments unavailable the confirming button has its own label, so the user agrees to
    // an incomplete restore knowingly.
    EXPECT_EQ(confirm.buttons, (QStringList{strings.say("partialRestoreButton"), strings.say("cancelButton")}));
    EXPECT_EQ(confirm.sensitiveTo, session.get());
    EXPECT_TRUE(confirm.message.contains(strings.say("portableMissingExport", Strings::Count{10})));
    EXPECT_TRUE(confirm.message.contains(QStringLiteral("\u2022 file7.pdf")));
    EXPECT_FALSE(confirm.message.contains(QStringLiteral("file8.pdf")));
    // 2 and 5 are the numbers makeStaged passes, and the bytes are those set above.
    EXPECT_TRUE(confirm.message.contains(strings.portableRestoreSummary(2, 5, 2'500'000)));
    // The drawer is locked (a restore from the lock screen): the drawer
    // that would not open is kept.
    EXPECT_TRUE(confirm.message.startsWith(
        strings.say("recoveryKeptDrawer", RestoreFlow::moment(Date::fromMillis(1'700'000'300'000)), "3")));
    EXPECT_TRUE(noStagingLeft());
}

TEST_F(RestoreFlowTest, TheAnswerComesFromTheMainQueueAndNoEventIsHandledInTheCallersFrame)
{
    // A nested loop would handle this event inside the call and could start
    // a second flow inside the first.
    bool eventHandled = false;
    // A zero timer fires as soon as an event loop runs. It stays pending through the call below
    // unless the flow spins a loop of its own.
    QTimer::singleShot(0, [&eventHandled] { eventHandled = true; });
    dialogs.openAnswers = {a2};
    dialogs.buttons = {0, 0, 0};
    dialogs.passwords = {std::string("right")};
    std::optional<bool> answer;
    // Called directly, not through restoreFrom, because that helper drains the queue and would
    // hide what happens before run returns.
    RestoreFlow::run(context(), false, commitWith({plainReport(3)}), [&answer](bool replaced) { answer = replaced; });
    EXPECT_FALSE(eventHandled) << "an event was handled inside the caller's frame";
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(dialogs.alerts.empty()) << "the picker waits for the listing";
    ASSERT_TRUE(drainUntil(mainQueue, [&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(noStagingLeft());

    // A flow that ends at once, its panel cancelled, answers later too.
    ScriptedBackupDialogs cancelled;
    std::optional<bool> ended;
    RestoreFlow::run(contextWith(cancelled), false, commitWith({}), [&ended](bool replaced) { ended = replaced; });
    EXPECT_FALSE(ended.has_value());
    // Cancelling the panel needs no background work, so emptying the queue once is enough to get
    // the answer.
    mainQueue.runUntilIdle();
    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(*ended);
}

TEST_F(RestoreFlowTest, AnOpenDrawerIsReplacedAfterAPostponedCommitIsRetriedTwice)
{
    // Unlocking changes the confirmation: an open drawer is announced as replaced, where a locked
    // one is announced as kept.
    ASSERT_OK(session->unlock(true));
    dialogs.openAnswers = {a2};
    // Picker, confirm, retry, retry, success report.
    dialogs.buttons = {0, 0, 0, 0, 0};
    dialogs.passwords = {std::string("right")};
    EXPECT_TRUE(restoreFrom(
        context(), commitWith({VaultError::restorePostponed(1), VaultError::restorePostponed(1), plainReport(3)})));
    // Two postponed answers and one report make three calls. Picker and confirmation appear once
    // each in the titles below, so a retry repeats the commit and nothing before it.
    EXPECT_EQ(commits, 3);
    EXPECT_TRUE(dialogs.alerts[1].message.startsWith(
        strings.say("replaceMessage", RestoreFlow::moment(Date::fromMillis(1'700'000'300'000)), "3")));
    EXPECT_EQ(dialogs.titles(), (QStringList{strings.say("pickSnapshotTitle"), strings.say("replaceTitle"),
                                             strings.say("restorePostponedTitle"), strings.say("restorePostponedTitle"),
                                             strings.say("importDoneTitle")}));
    EXPECT_TRUE(noStagingLeft());
}

TEST_F(RestoreFlowTest, AnInterruptedCommitOffersRetryOrQuitsTheApplication)
{
    dialogs.openAnswers = {a2};
    // Continue, confirm, then the second button of the interruption alert, which is to quit.
    dialogs.buttons = {0, 0, 1};
    dialogs.passwords = {std::string("right")};
    EXPECT_FALSE(restoreFrom(context(), commitWith({VaultError::restoreInterrupted(dir / "pelk-replaced-1")})));
    // The fixture's terminate counts instead of ending the process, so the flow carries on,
    // answers false and can still be checked for leftovers.
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(dialogs.alerts.back().buttons, (QStringList{strings.say("retryButton"), strings.say("quit")}));
    EXPECT_TRUE(noStagingLeft());
}

TEST_F(RestoreFlowTest, ACalledOffCommitEndsSilentlyAndOtherFailuresAreShown)
{
    // The titles list the whole sequence of alerts, so an extra alert fails a case as much as an
    // absent one does.
    struct Case {
        const char* name;
        Error error;
        QStringList titles;
    };
    const std::vector<Case> cases = {
        {"called off", RestoreCalledOff(), {strings.say("pickSnapshotTitle"), strings.say("replaceTitle")}},
        {"rolled back",
         RestoreError::rolledBack(strings),
         {strings.say("pickSnapshotTitle"), strings.say("replaceTitle"), strings.say("restoreRolledBack")}},
        {"not opened",
         RestoreError::committedButNotOpened(strings, std::nullopt, GenericError("x")),
         {strings.say("pickSnapshotTitle"), strings.say("replaceTitle"), strings.say("restoreCommittedTitle")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBackupDialogs scripted;
        EXPECT_FALSE(restoreNewest(scripted, {c.error}));
        EXPECT_EQ(scripted.titles(), c.titles);
    }
    // Covers the stagings of all three runs, because stagings collects them across the loop.
    EXPECT_TRUE(noStagingLeft());
}

TEST_F(RestoreFlowTest, SuccessNamesWhatBecameOfTheReplacedDrawer)
{
    // The flags choose the sentence after the card count. The first case sets both preserved and
    // keyKept and expects the preserved text, so preserved takes precedence.
    struct Case {
        const char* name;
        bool preserved;
        bool keyKept;
        bool cleanup;
        QString expected;
    };
    // No such directory is created; the messages use its last path component, not the full path.
    const fs::path aside = dir / "pelk-replaced-7";
    const QString done = strings.say("importDoneMessage", Strings::Count{4});
    const std::vector<Case> cases = {
        {"preserved", true, true, false, done + " " + strings.say("importDoneMessage.2", "pelk-replaced-7")},
        {"key kept", false, true, false, done + " " + strings.say("importDoneMessage.4")},
        {"plain", false, false, true,
         done + " " + strings.say("importDoneMessage.3", "pelk-replaced-7") + "\n\n"
             + strings.say("restoreCleanupPending")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBackupDialogs scripted;
        // The report says 4 cards while the staging says 3, so the expected text proves that the
        // success message counts what was committed.
        RestoreReport report = plainReport(4);
        report.replaced = aside;
        report.replacedPreserved = c.preserved;
        report.replacedKeyKept = c.keyKept;
        report.cleanupPending = c.cleanup;
        EXPECT_TRUE(restoreNewest(scripted, {report}));
        EXPECT_EQ(scripted.alerts.back().message, c.expected);
    }
}

TEST_F(RestoreFlowTest, AnArchiveThatFailsToStageIsReportedOnceAndLeavesNothingBehind)
{
    // The fixture archive opens with its password, but its drawer is not a
    // database: staging fails after unpacking.
    const fs::path archiveFile = archive::fixture("whole-drawer.pelk");
    // Lists all paths below the test directory. Comparing the sets before and after also finds
    // leftovers that noStagingLeft cannot know of, since an archive is not staged through
    // makeStaged.
    auto everything = [this] {
        std::set<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            found.insert(entry.path());
        return found;
    };
    const auto before = everything();
    // One file and one password for each of the two runs below: the first fails on the password,
    // the second gets past it.
    dialogs.openAnswers = {archiveFile, archiveFile};
    dialogs.passwords = {std::string("wrong"), std::string(archive::fixturePassword)};
    dialogs.buttons = {0, 0};
    EXPECT_FALSE(restoreFrom(context(), commitWith({})));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, strings.say("backupFailedTitle"));
    EXPECT_EQ(dialogs.alerts[0].message, strings.say("wrongBackupPassword"));
    EXPECT_EQ(dialogs.passwordQuestions.size(), 1u) << "an archive's password is not asked again";
    EXPECT_EQ(dialogs.sheets.back()->title, strings.say("importProgressTitle"));
    EXPECT_EQ(dialogs.sheets.back()->detail, "whole-drawer.pelk");

    EXPECT_FALSE(restoreFrom(context(), commitWith({})));
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    EXPECT_EQ(dialogs.alerts[1].title, strings.say("backupFailedTitle"));
    // The right password must lead to a different message, which shows that the failure came from
    // a later step than the password check.
    EXPECT_NE(dialogs.alerts[1].message, strings.say("wrongBackupPassword"));
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(everything(), before);
}

TEST_F(RestoreFlowTest, FailureMessagesExplainEachKindOfError)
{
    // Used twice: as the cause inside notOpened and as the input of the recovery sentence, so the
    // expected text joins the two parts for the same error.
    const Error missing = VaultError::databaseMissingForExistingVault(dir / "pelk" / "vault.sqlite");
    const auto notOpened = RestoreError::committedButNotOpened(strings, dir / "pelk-replaced-1", missing);
    struct Case {
        const char* name;
        Error error;
        QString message;
    };
    // Known errors map to catalogue texts, with numbers grouped, so 7000000 becomes "7,000,000".
    // The last case shows the fallback: another error is shown with its own description.
    const std::vector<Case> cases = {
        {"wrong password", VaultArchiveError::wrongPassword(), strings.say("wrongBackupPassword")},
        {"stretching", VaultArchiveError::unsupportedKDF(7'000'000), strings.say("unsupportedBackupKDF", "7,000,000")},
        {"schema", VaultSchemaError::tooNew(3, 1), strings.vaultSchemaError(VaultSchemaError::tooNew(3, 1))},
        {"not opened", notOpened,
         strings.restoreCommittedNotOpened(dir / "pelk-replaced-1") + "\n" + Recovery::sentence(strings, missing)},
        {"rolled back", RestoreError::rolledBack(strings), strings.say("restoreRolledBack")},
        {"other", GenericError("plain"), "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RestoreFlow::failureMessage(strings, c.error, false), c.message);
    }
}

TEST_F(RestoreFlowTest, DatesAreWrittenInTheLocalZone)
{
    const Date date = Date::fromMillis(1'700'000'000'000);
    // The expectation is computed in the zone of the machine, so the test holds anywhere. The
    // moment is 22:13 in UTC, so from two hours east on the local day is already the next one, and
    // a day written in UTC would fail there.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    EXPECT_EQ(RestoreFlow::day(date), local.toString("yyyy-MM-dd"));
    EXPECT_EQ(RestoreFlow::moment(date), local.toString("yyyy-MM-dd HH:mm"));
}

} // namespace
} // namespace pelk::test::restoreFlowTest
