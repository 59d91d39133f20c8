/*
 * Drives the store's attachment intake over a real drawer and checks what it leaves in the card,
 * the database and the blob folder. The store refuses or reserves files as soon as they are handed
 * over; copies run on the intake queue, and their outcomes wait on the manual main queue until the
 * test runs it. Draining the first queue before running the second lets a test step in between
 * copy and settlement, to trash a card or cancel the work. A recording attachment store replaces
 * the real one where sizes are too large to write. The last tests cover detaching, appending
 * fields and removing an empty card.
 */
#include "tests/app/Model/StoreFixture.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Attachments/AttachmentStore.h"
#include "core/Platform/FileTree.h"
#include "core/Model/SecurityScopedAccess.h"

#include <QObject>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

namespace storeIntakeTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// The LL suffix keeps the arithmetic in 64 bits; sizes used below, such as 4 * GiB + 1, do not fit
// in 32.
constexpr std::int64_t GiB = 1024LL * 1024 * 1024;
constexpr std::int64_t MiB = 1024LL * 1024;

// The drawer's attachment store, with `prepare` replaced: it reads nothing,
// reports the whole size as progress and fails as a source that grew, so
// files of any size can be admitted without existing.
class RecordingAttachments final : public AttachmentStore {
public:
    // One call of `prepare`, noted before it fails, so the list shows which files reached the copy
    // stage and on which thread.
    struct Prepared {
        std::string fileName;
        std::string title;
        bool onMainThread;
    };

    // Must be built on the test's main thread, because `m_mainThread` takes the constructing
    // thread's id.
    explicit RecordingAttachments(std::shared_ptr<AttachmentStore> real) : m_real(std::move(real)) { }

    Result<PreparedAttachment> prepare(const PendingAttachment& pending, const std::string& title, AttachmentWork&,
                                       const AttachmentProgress& progress) override
    {
        {
            // `prepare` runs on the intake queue while the test thread may read the list, so both
            // sides take the mutex. The inner block releases it before the progress callback runs.
            std::lock_guard lock(m_mutex);
            m_prepared.push_back({pending.fileName, title, std::this_thread::get_id() == m_mainThread});
        }
        // The callback may be empty, and calling an empty one would throw.
        if (progress)
            progress(pending.byteSize);
        // This error gives each admitted file a known failure text, which the test can tell apart
        // from the refusals made at admission.
        return AttachmentStoreError::sourceGrew();
    }
    std::vector<Prepared> prepared() const
    {
        std::lock_guard lock(m_mutex);
        return m_prepared;
    }

    // From here on the calls go to the real store, so loading and closing act on the actual
    // drawer.
    Result<KeptAttachment> keep(ByteView data, const std::string& fileName, const ContentType& contentType,
                                const std::string& title) override
    {
        return m_real->keep(data, fileName, contentType, title);
    }
    Result<KeptAttachment> keep(const PendingAttachment& pending, const std::string& title) override
    {
        return m_real->keep(pending, title);
    }
    // This class keeps no closed state of its own: after `close` has been forwarded, it is the
    // real store that turns new work down.
    Result<std::shared_ptr<AttachmentWork>> beginWork(AttachmentWork::Kind kind) override
    {
        return m_real->beginWork(kind);
    }
    Result<KeptAttachment> publish(const PreparedAttachment& prepared) override { return m_real->publish(prepared); }
    Result<std::shared_ptr<AttachmentLease>> lease(const StashAttachment& attachment, AttachmentPurpose purpose,
                                                   AttachmentWork& work, const AttachmentProgress& progress) override
    {
        return m_real->lease(attachment, purpose, work, progress);
    }
    Result<std::shared_ptr<AttachmentLease>> lease(const StashAttachment& attachment,
                                                   AttachmentPurpose purpose) override
    {
        return m_real->lease(attachment, purpose);
    }
    Result<Bytes> decryptedData(const StashAttachment& attachment) override
    {
        return m_real->decryptedData(attachment);
    }
    void forget(const Uuid& id) override { m_real->forget(id); }
    AttachmentReconciliation reconcile(const std::set<Uuid>& ids) override { return m_real->reconcile(ids); }
    std::vector<Uuid> refreshMissing(const std::set<Uuid>& ids) override { return m_real->refreshMissing(ids); }
    bool isMissing(const Uuid& id) override { return m_real->isMissing(id); }
    std::shared_ptr<AttachmentHold> holdAll() override { return m_real->holdAll(); }
    Result<Digest> verifiedBlobDigest(const Uuid& id) override { return m_real->verifiedBlobDigest(id); }
    void purgePlaintext() override { m_real->purgePlaintext(); }
    void purge() override { m_real->purge(); }
    void close() override { m_real->close(); }

private:
    std::shared_ptr<AttachmentStore> m_real;
    mutable std::mutex m_mutex;
    std::vector<Prepared> m_prepared;
    std::thread::id m_mainThread = std::this_thread::get_id();
};

class StoreIntakeTest : public StoreFixture {
protected:
    std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());

    // The validity callback is made in two steps. Calling the outer lambda copies the current
    // `generation`; the inner one it returns compares that copy with the field later. Both hold
    // `this`, so they are good only while the fixture lives.
    void SetUp() override
    {
        StoreFixture::SetUp();
        // As the vault session answers: true until the next lock.
        store.setCaptureSessionValidity([this] { return [this, at = generation] { return generation == at; }; });
    }

    // A file of `size` bytes in the test's folder.
    PendingAttachment file(const std::string& name, std::int64_t size)
    {
        const auto path = dir / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        // The pattern depends on the size alone, so a test can build the same bytes again and
        // compare them with the decrypted attachment.
        const Bytes bytes = patternBytes(static_cast<std::size_t>(size));
        writeFile(path, asText(bytes));
        return PendingAttachment::make(path, nullptr, *securityScopes);
    }
    // A file that need not exist, for the admission of any size.
    static PendingAttachment named(std::string name, std::int64_t size)
    {
        PendingAttachment pending;
        // The path must be built before the next line moves `name` away.
        pending.sourceURL = "/nonexistent/" + name;
        pending.fileName = std::move(name);
        pending.byteSize = size;
        return pending;
    }

    // Completions are collected in `results` rather than checked here, so a test can also assert
    // that none has come yet, or that none came at all.
    void attach(const std::vector<PendingAttachment>& files, const Uuid& cardID, bool provisional = false)
    {
        store.attachWithResult(files, cardID, provisional,
                               [this](const AttachmentIntakeResult& result) { results.push_back(result); });
    }
    // The copies run, then the main thread settles what they left.
    void settle()
    {
        // The order matters: a finished copy posts its outcome to the main queue, so running that
        // queue first could find it empty and leave the files unsettled.
        activities.drainIntakes();
        mainQueue.runUntilIdle();
    }

    // The files of the blob folder: sealed blobs and partial ones alike.
    std::vector<std::string> blobFolder(const std::filesystem::path& root) const
    {
        auto names = FileTree::listNames(root);
        EXPECT_OK(names);
        // A failed listing has already failed the test one line up, so the empty list returned
        // here cannot pass for an empty folder.
        return names.ok() ? *names : std::vector<std::string>{};
    }

    QString say(const char* key) const { return strings.say(key); }

    // Stands for the vault session. Raising it from 0 to 1 turns every validity check made at 0
    // false, while checks made afterwards compare with 1 and hold.
    int generation = 0;
    // Grows with each completion in a test; the table test clears it between cases.
    std::vector<AttachmentIntakeResult> results;
};

} // namespace

// Each case loads the store with a claimed amount already stored, hands over a list of files and
// looks twice: right after the call for reservations and activities, then after settling for
// failures and cleanup.
TEST_F(StoreIntakeTest, AdmissionRefusesInOrderAndReservesWhatItAdmits)
{
    // An ASSERT inside a helper only leaves that helper; the wrapper makes its failure end the
    // test as well. The store is not loaded yet, since each case does that itself.
    ASSERT_NO_FATAL_FAILURE(unlock());
    // A stored attachment whose row claims a size no test writes.
    const KeptAttachment stored = keep("stands for a large file");
    ASSERT_NO_FATAL_FAILURE(insert(card("Storage"), {stored}));
    const StashCard target = card("Target");
    ASSERT_NO_FATAL_FAILURE(insert(target));

    struct Case {
        const char* name;
        // Written into the stored attachment's row before the load, so the drawer looks this full
        // without holding the bytes.
        std::int64_t storedBytes;
        std::vector<PendingAttachment> files{};
        bool knownCard = true;
        bool closedAttachments = false;
        std::vector<std::string> admitted{}; // in order
        // A subsequence of `admitted`: small files are copied too, but without an activity.
        std::vector<std::string> tracked{};  // admitted with an activity
        // Keys of the texts expected for files turned down at admission. They come before the copy
        // failures in the result.
        std::vector<const char*> refusals{}; // keys, in order
    };
    const std::string longName(256, 'n');
    // The two drawer cases bracket its limit. With 251 GiB stored, the first 3 GiB file makes 254
    // and is reserved; the second would make 257 and is refused, so reservations count as used
    // space. With 250 GiB, both fit at exactly 256.
    const Case cases[] = {
        {.name = "the single limit is accepted, one byte more is not",
         .storedBytes = 0,
         .files = {named("limit.bin", 4 * GiB), named("over.bin", 4 * GiB + 1)},
         .admitted = {"limit.bin"},
         .tracked = {"limit.bin"},
         .refusals = {"attachmentTooLarge"}},
        {.name = "a negative size is damaged, whatever else is wrong",
         .storedBytes = 0,
         .files = {named("", -1)},
         .refusals = {"attachmentError.invalid"}},
        {.name = "the size is tested before the name",
         .storedBytes = 0,
         .files = {named("", 4 * GiB + 1)},
         .refusals = {"attachmentTooLarge"}},
        {.name = "only a file above 16 MiB gets an activity",
         .storedBytes = 0,
         .files = {named("exact.bin", 16 * MiB), named("above.bin", 16 * MiB + 1)},
         .admitted = {"exact.bin", "above.bin"},
         .tracked = {"above.bin"}},
        {.name = "two files that fit the drawer alone but not together",
         .storedBytes = 251 * GiB,
         .files = {named("first.bin", 3 * GiB), named("second.bin", 3 * GiB)},
         .admitted = {"first.bin"},
         .tracked = {"first.bin"},
         .refusals = {"attachmentStorageFull"}},
        {.name = "two files that fill the drawer exactly",
         .storedBytes = 250 * GiB,
         .files = {named("first.bin", 3 * GiB), named("second.bin", 3 * GiB)},
         .admitted = {"first.bin", "second.bin"},
         .tracked = {"first.bin", "second.bin"}},
        {.name = "unsafe names",
         .storedBytes = 0,
         .files = {named("", 1), named(".", 1), named("..", 1), named("a/b", 1), named(std::string("a\0b", 3), 1),
                   named("\xff.txt", 1), named(longName, 1), named("fine.txt", 1)},
         .admitted = {"fine.txt"},
         .refusals = {"attachmentError", "attachmentError", "attachmentError", "attachmentError", "attachmentError",
                      "attachmentError", "attachmentError"}},
        {.name = "a card the store does not hold",
         .storedBytes = 0,
         .files = {named("a.txt", 1)},
         .knownCard = false,
         .refusals = {"attachmentError.closed"}},
        {.name = "an attachment store that admits no more work",
         .storedBytes = 0,
         .files = {named("a.txt", 1)},
         .closedAttachments = true,
         .refusals = {"attachmentError.closed"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A drawer unlocked afresh: the last case's close closed its
        // attachment store.
        store.close();
        // Closing the store first lets go of the drawer's objects before they are taken down. Rows
        // and blobs stay on disk, so the two cards are there again after the unlock.
        lock();
        ASSERT_NO_FATAL_FAILURE(unlock());
        // There is no WHERE clause, but only one attachment row exists. It has to run before the
        // load, from which the store takes its total.
        exec("UPDATE attachment SET byteSize = ?", c.storedBytes);
        // A new recorder for each case starts with an empty `prepared` list.
        auto recording = std::make_shared<RecordingAttachments>(attachments);
        ASSERT_OK(store.load(repository, recording));
        // Closed only after the load, so the store knows the card and the refusal comes from the
        // attachments alone.
        if (c.closedAttachments)
            recording->close();
        activities.begun.clear();
        activities.ended.clear();
        results.clear();
        // The recorded progress cannot be cleared from here, so the count so far serves as the
        // offset of this case's reports.
        const std::size_t reportsBefore = activities.progress().size();

        attach(c.files, c.knownCard ? target.id : Uuid::random());

        // Admitted: reserved and named at once, before any copy settles.
        std::vector<std::string> reservedNames;
        std::int64_t reservedBytes = 0;
        // Names are looked up by the reservation's id, which also checks that both maps use the
        // same keys.
        for (const auto& [id, bytes] : store.reservations()) {
            reservedNames.push_back(store.intakeNames().at(id).toStdString());
            reservedBytes += bytes;
        }
        std::int64_t admittedBytes = 0;
        // Sums by name, which works because no admitted name occurs twice in a case. With both 3
        // GiB files admitted, the sum is 6 GiB.
        for (const auto& f : c.files) {
            if (std::find(c.admitted.begin(), c.admitted.end(), f.fileName) != c.admitted.end())
                admittedBytes += f.byteSize;
        }
        EXPECT_EQ(reservedBytes, admittedBytes);
        EXPECT_EQ(reservedNames.size(), c.admitted.size());
        std::vector<std::string> begun;
        for (const auto& activity : activities.begun)
            begun.push_back(activity.name.toStdString());
        // Checked before anything settles: activities begin during the call itself, for files of
        // more than 16 MiB and not for one of exactly that size.
        EXPECT_EQ(begun, c.tracked);

        settle();
        std::vector<std::string> prepared;
        for (const auto& p : recording->prepared()) {
            prepared.push_back(p.fileName);
            EXPECT_FALSE(p.onMainThread);
            // The title passed to the copy follows from the file name alone, so a pending file of
            // size 0 gives the same one.
            EXPECT_EQ(p.title, named(p.fileName, 0).suggestedTitle());
        }
        EXPECT_EQ(prepared, c.admitted);

        // One completion per call, even when no file was admitted. It is an ASSERT because the
        // lines below read the first element.
        ASSERT_EQ(results.size(), 1U);
        // Refusals first, then the failures of the copies (every copy of
        // this store fails).
        QStringList expected;
        for (const char* key : c.refusals)
            expected.push_back(say(key));
        for (std::size_t i = 0; i < c.admitted.size(); ++i)
            expected.push_back(say("attachmentError.sourceGrew"));
        // For the first case this is the too-large text for over.bin followed by the source-grew
        // text for limit.bin, although limit.bin came first in the list.
        EXPECT_EQ(results[0].failures, expected);
        EXPECT_EQ(results[0].kept, 0);
        EXPECT_EQ(results[0].cancelled, 0);

        // Progress goes to the activities for tracked files only.
        const auto reports = activities.progress();
        // The recorder reports once per file, so the number of new reports equals the number of
        // tracked files. The loop below relies on that for its indexes.
        ASSERT_EQ(reports.size() - reportsBefore, c.tracked.size());
        for (std::size_t i = 0; i < c.tracked.size(); ++i)
            EXPECT_EQ(reports[reportsBefore + i].id, activities.begun[i].id);
        std::vector<Uuid> begunIDs;
        for (const auto& activity : activities.begun)
            begunIDs.push_back(activity.id);
        // A failed copy ends its activity too, in the order they began, and gives back its
        // reservation and name.
        EXPECT_EQ(activities.ended, begunIDs);
        EXPECT_TRUE(store.reservations().empty());
        EXPECT_TRUE(store.intakeNames().empty());
    }
}

TEST_F(StoreIntakeTest, LargeFileIsCopiedWithProgressAndSettledOnTheMainThread)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard target = store.createCard("Drop");
    ASSERT_TRUE(target);
    // One byte over the threshold is enough to get an activity with progress.
    const std::int64_t size = AttachmentLimits::progressBytes + 1;
    const PendingAttachment big = file("big.report.bin", size);

    // What an observer of the total sees the moment it moves.
    std::vector<std::int64_t> reservedWhenTotalMoved;
    QObject receiver; // ends the connection before the vector goes
    // The slot runs while the store emits the signal, so it sees the state in mid-settlement. The
    // single 1 expected at the end means the total moved once, with the file's reservation still
    // in place; releasing it earlier would briefly count the file nowhere.
    QObject::connect(&store, &Store::attachmentBytesChanged, &receiver,
                     [&] { reservedWhenTotalMoved.push_back(static_cast<std::int64_t>(store.reservations().size())); });

    attach({big}, target->id, true);
    EXPECT_TRUE(store.provisionalCards().contains(target->id));
    ASSERT_EQ(activities.begun.size(), 1U);
    // A reference into a vector: beginning another activity in this test could move the elements
    // and leave it dangling.
    const AttachmentActivityRegistry::Activity& activity = activities.begun[0];
    EXPECT_EQ(activity.name, QString("big.report.bin"));
    EXPECT_EQ(activity.source, big.sourceURL);
    EXPECT_EQ(activity.total, size);
    EXPECT_EQ(activity.completed, 0);
    EXPECT_FALSE(activity.attachmentID);
    // The activity and the reservation share one intake id.
    EXPECT_TRUE(store.reservations().contains(activity.id));

    // Copied and sealed, but nothing is settled before the main thread runs.
    activities.drainIntakes();
    EXPECT_TRUE(store.card(target->id)->attachments.empty());
    EXPECT_TRUE(results.empty());
    const auto progress = activities.progress();
    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].id, activity.id);
        EXPECT_FALSE(progress[i].onMainThread);
        // Reports must grow strictly and end at the full size. How many there are is left open, as
        // it depends on how the copy is divided.
        if (i > 0) {
            EXPECT_GT(progress[i].bytes, progress[i - 1].bytes);
        }
    }
    EXPECT_EQ(progress.back().bytes, size);

    mainQueue.runUntilIdle();
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0], (AttachmentIntakeResult{.kept = 1, .cancelled = 0, .cancelledFiles = {}, .failures = {}}));
    EXPECT_FALSE(results[0].message(strings));

    const SharedCard kept = store.card(target->id);
    ASSERT_EQ(kept->attachments.size(), 1U);
    const StashAttachment& attachment = kept->attachments[0];
    EXPECT_NE(attachment.id, activity.id); // the intake id is not the attachment's
    // Only the last extension is dropped: big.report.bin becomes big.report.
    EXPECT_EQ(attachment.title, "big.report");
    EXPECT_EQ(attachment.fileName, "big.report.bin");
    EXPECT_EQ(attachment.byteSize, size);
    EXPECT_EQ(store.attachmentBytes(), size);
    // Compares the database with the store's own card, so a change made only in memory would fail
    // here.
    EXPECT_EQ(stored(target->id).attachments, kept->attachments);
    auto plain = attachments->decryptedData(attachment);
    ASSERT_OK(plain);
    EXPECT_EQ(*plain, patternBytes(static_cast<std::size_t>(size)));

    // The reservation went only after the total held the file.
    EXPECT_EQ(reservedWhenTotalMoved, std::vector<std::int64_t>{1});
    EXPECT_TRUE(store.reservations().empty());
    EXPECT_TRUE(store.intakeNames().empty());
    EXPECT_EQ(activities.ended, std::vector<Uuid>{activity.id});
    EXPECT_TRUE(store.provisionalCards().empty());
    // The folder holds just the sealed blob, named after the attachment's id in upper case, and no
    // partial file.
    EXPECT_EQ(blobFolder(attachments->root()), std::vector<std::string>{attachment.id.upper()});
}

TEST_F(StoreIntakeTest, LockWhileCopyingEndsWithoutCompletionAndLeavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard made = store.createCard("Dropped here");
    ASSERT_TRUE(made);
    const Uuid provisional = made->id;
    // Copied now, because locking resets `attachments` and the folder is still listed after that.
    const std::filesystem::path blobs = attachments->root();

    // The copy stops at its first progress report until the lock is done.
    std::promise<void> copying;
    // Two promises form a handshake: `copying` tells the test that the copy has started, `locked`
    // tells the copy that it may go on.
    std::promise<void> locked;
    std::shared_future<void> lockedFuture = locked.get_future().share();
    bool first = true;
    // Set before the files are attached, as the intake queue calls it. It refers to locals of this
    // test, so the queue has to be drained before they go, which `settle` does.
    activities.onProgress = [&](std::int64_t) {
        // Only the first report takes part; setting the promise a second time would throw.
        if (std::exchange(first, false)) {
            copying.set_value();
            lockedFuture.wait();
        }
    };
    // The file must be over the progress threshold. A smaller one would send no report to the
    // activities, and the wait below would never end.
    attach({file("scan.bin", AttachmentLimits::progressBytes + 1)}, provisional, true);
    copying.get_future().wait();

    // The session's lock: a new generation, then the store closes.
    ++generation;
    // Has to return while the copy is still blocked. If closing waited for the copy, neither side
    // could go on, since `locked` is set only afterwards.
    store.close();
    locked.set_value();
    // Comes after the release, because draining the intake queue waits for the job that was
    // blocked.
    settle();

    // After a lock the caller is not told anything, not even of a cancellation, yet the activity
    // ends and the reservation goes.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(store.reservations().empty());
    EXPECT_TRUE(store.intakeNames().empty());
    EXPECT_TRUE(store.provisionalCards().empty());
    EXPECT_EQ(activities.ended.size(), 1U);
    EXPECT_EQ(blobFolder(blobs), std::vector<std::string>{});
    EXPECT_EQ(mainQueue.waiting(), 0U);

    // Loading from disk again shows that the provisional card was removed from the database as
    // well, and not moved to the trash.
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_FALSE(store.card(provisional));
    EXPECT_TRUE(trashedIDs().empty());
    EXPECT_EQ(blobFolder(blobs), std::vector<std::string>{});
}

TEST_F(StoreIntakeTest, FilesSettleInOrderAndTheCompletionComesLast)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard target = store.createCard("Drop");
    // Card changes and the completion go into one list, so their order relative to each other can
    // be compared.
    std::vector<std::string> seen;
    QObject receiver; // ends the connection before the vector goes
    QObject::connect(&store, &Store::liveCardsChanged, &receiver, [&] {
        seen.push_back("card holds " + std::to_string(store.card(target->id)->attachments.size()));
    });
    // Calls the store directly, since `attach` would note the completion only in `results`. The
    // nameless file in the middle is refused without holding up the one after it.
    store.attachWithResult({file("one.txt", 3), named("", 1), file("two.txt", 5)}, target->id, false,
                           [&](const AttachmentIntakeResult& result) {
                               seen.push_back("completion, kept " + std::to_string(result.kept));
                               results.push_back(result);
                           });
    settle();

    EXPECT_EQ(seen, (std::vector<std::string>{"card holds 1", "card holds 2", "completion, kept 2"}));
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].failures, QStringList{say("attachmentError")});
    std::vector<std::string> names;
    for (const auto& a : store.card(target->id)->attachments)
        names.push_back(a.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.txt"}));
    // The two kept files have 3 and 5 bytes; the refused one adds nothing.
    EXPECT_EQ(store.attachmentBytes(), 8);
}

TEST_F(StoreIntakeTest, EmptyListCompletesOnTheNextTurn)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard target = store.createCard("Drop");
    // Even without files the completion is posted to the main queue and not called from inside, so
    // a caller can finish its own setup first. Until then the card stays provisional.
    attach({}, target->id, true);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(store.provisionalCards().contains(target->id));
    mainQueue.runUntilIdle();
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0], AttachmentIntakeResult{});
    EXPECT_TRUE(store.provisionalCards().empty());
    // The caller decides about the card it made.
    EXPECT_TRUE(store.card(target->id));
}

TEST_F(StoreIntakeTest, FailedAppendForgetsThePublishedBlob)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard target = store.createCard("Gone behind the store");
    attach({file("note.txt", 4)}, target->id);
    // The copy must be finished here, so that only the step of adding it to the card can fail.
    activities.drainIntakes();
    // Another device's sync removed the card; the store has not reloaded.
    exec("DELETE FROM card WHERE id = ?", target->id.upper());
    // The store still holds the card in memory, so it goes ahead with settling and only then meets
    // the missing row.
    mainQueue.runUntilIdle();

    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].kept, 0);
    // The text itself is left open; the ASSERT guards the `first()` below.
    ASSERT_EQ(results[0].failures.size(), 1);
    EXPECT_EQ(results[0].message(strings), results[0].failures.first());
    EXPECT_TRUE(store.card(target->id)->attachments.empty());
    EXPECT_EQ(store.attachmentBytes(), 0);
    // The blob was sealed before the append failed, so it has to be taken away again or it would
    // stay without a row.
    EXPECT_EQ(blobFolder(attachments->root()), std::vector<std::string>{});
}

TEST_F(StoreIntakeTest, TrashedOrCancelledWhileCopyingCountsAsCancelled)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard trashed = store.createCard("Trashed meanwhile");
    const SharedCard cancelled = store.createCard("Cancelled meanwhile");

    attach({file("a.txt", 2)}, trashed->id);
    // Both files are fully copied before the card is trashed or the work cancelled, so the outcome
    // must be decided at settlement and not during the copy.
    activities.drainIntakes();
    ASSERT_TRUE(store.deleteCard(trashed->id));
    mainQueue.runUntilIdle();

    // The user cancels the activity: the work is cancelled, whatever the copy did.
    attach({file("big.bin", AttachmentLimits::progressBytes + 1)}, cancelled->id);
    activities.drainIntakes();
    // Index 0 is big.bin: a.txt is too small to have begun an activity.
    activities.begun.at(0).work->cancel();
    mainQueue.runUntilIdle();

    ASSERT_EQ(results.size(), 2U);
    for (const auto& [result, name] :
         {std::pair{results[0], QString("a.txt")}, std::pair{results[1], QString("big.bin")}}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(result.kept, 0);
        // Both endings count as cancelled and not as failures, so the message is the cancellation
        // text and the file is listed by name.
        EXPECT_EQ(result.cancelled, 1);
        EXPECT_EQ(result.cancelledFiles, QStringList{name});
        EXPECT_EQ(result.message(strings), say("attachmentCancelled"));
    }
    EXPECT_TRUE(store.card(cancelled->id)->attachments.empty());
    EXPECT_EQ(blobFolder(attachments->root()), std::vector<std::string>{});
}

TEST_F(StoreIntakeTest, FileIntoTheScratchCardGoesOnTop)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Gives the scratch card older content, so being first in the order means something.
    ASSERT_TRUE(store.putInScratch("older text", false));
    attach({file("clip.png", 7)}, StashCard::scratchID());
    settle();
    ASSERT_EQ(results.size(), 1U);
    const SharedCard scratchCard = store.scratch();
    ASSERT_EQ(scratchCard->attachments.size(), 1U);
    ASSERT_FALSE(store.scratchOrder().empty());
    EXPECT_EQ(store.scratchOrder().front(), scratchCard->attachments[0].id);
}

// No message at all when nothing failed or was cancelled. Failures win over cancellations, and
// only the first is told: with "first" and "second" the result is "first".
TEST(AttachmentIntakeResultTest, MessageIsTheFirstFailureElseTheCancellation)
{
    const Strings strings{AppLanguage::english};
    const QString cancelled = strings.say("attachmentCancelled");
    const struct {
        const char* name;
        AttachmentIntakeResult result;
        std::optional<QString> message;
    } cases[] = {
        {"nothing happened", {}, std::nullopt},
        {"kept only", {.kept = 2}, std::nullopt},
        {"cancelled only", {.cancelled = 1, .cancelledFiles = {"a"}}, cancelled},
        {"failure and cancellation",
         {.cancelled = 1, .cancelledFiles = {"a"}, .failures = {"first", "second"}},
         QString("first")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.message(strings), c.message);
    }
}

// --- Detach, append, removeIfStillEmpty

TEST_F(StoreIntakeTest, DetachClearsEveryLinkAndForgetsTheBlob)
{
    ASSERT_NO_FATAL_FAILURE(unlock());
    const KeptAttachment scan = keep("scan bytes");
    const KeptAttachment other = keep("other bytes");
    // Two of the three fields will point to the same scan, so clearing only the first link found
    // would fail the test.
    StashCard holder = card("Passport", {field("Number", "1"), field("Name", "J"), field("Plain", "x")});
    holder.fields[0].sourceAttachmentID = scan.attachment.id;
    holder.fields[1].sourceAttachmentID = scan.attachment.id;
    ASSERT_NO_FATAL_FAILURE(insert(holder, {scan, other}));
    // Loaded after the insert, as the card was written straight to the repository.
    ASSERT_OK(store.load(repository, attachments));
    StoreEvents events(store);
    const std::int64_t before = store.attachmentBytes();

    // Both ids have to match: an unknown attachment on the right card and the right attachment on
    // an unknown card each return false and announce nothing.
    EXPECT_FALSE(store.detach(Uuid::random(), holder.id));
    EXPECT_FALSE(store.detach(scan.attachment.id, Uuid::random()));
    EXPECT_TRUE(events.removed.empty());

    ASSERT_TRUE(store.detach(scan.attachment.id, holder.id));
    const SharedCard after = store.card(holder.id);
    ASSERT_EQ(after->attachments.size(), 1U);
    EXPECT_EQ(after->attachments[0].id, other.attachment.id);
    for (const auto& f : after->fields)
        EXPECT_FALSE(f.sourceAttachmentID) << f.name;
    // One notification carrying one id, even though two fields were linked to it.
    EXPECT_EQ(events.removed, std::vector<std::vector<Uuid>>{std::vector<Uuid>{scan.attachment.id}});
    EXPECT_EQ(store.attachmentBytes(), before - scan.attachment.byteSize);
    EXPECT_FALSE(hasBlob(scan.attachment.id));
    EXPECT_TRUE(hasBlob(other.attachment.id));
    EXPECT_EQ(stored(holder.id).fields, after->fields);
    EXPECT_EQ(stored(holder.id).attachments, after->attachments);
}

TEST_F(StoreIntakeTest, AppendSavesFieldsAtTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard target = store.createCard("Notes");
    StoreEvents events(store);
    // An empty list and an unknown card both give 0 and leave the live cards unannounced.
    EXPECT_EQ(store.append({}, target->id), 0);
    EXPECT_EQ(store.append({field("a", "1")}, Uuid::random()), 0);
    EXPECT_EQ(events.liveChanges, 0);

    const std::vector<StashField> fields{field("a", "1"), field("b", "2")};
    // Returns how many fields were added; here both, in the order given and with their ids kept.
    EXPECT_EQ(store.append(fields, target->id), 2);
    EXPECT_EQ(store.card(target->id)->fields, fields);
    EXPECT_EQ(stored(target->id).fields, fields);
}

TEST_F(StoreIntakeTest, RemoveIfStillEmptyRemovesOnlyAnEmptyCard)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SharedCard empty = store.createCard("Empty");
    const SharedCard holding = store.createCard("Holding");
    // A single field is enough for the card to count as not empty.
    ASSERT_EQ(store.append({field("a", "1")}, holding->id), 1);

    EXPECT_FALSE(store.removeIfStillEmpty(holding->id));
    EXPECT_FALSE(store.removeIfStillEmpty(Uuid::random()));
    EXPECT_TRUE(store.removeIfStillEmpty(empty->id));
    EXPECT_EQ(liveIDs(), std::vector<Uuid>{holding->id});
    // The card is gone outright and does not pass through the trash; the reopen below checks the
    // same in the database.
    EXPECT_TRUE(trashedIDs().empty());
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(liveIDs(), std::vector<Uuid>{holding->id});
    EXPECT_TRUE(trashedIDs().empty());
}

} // namespace storeIntakeTest
