/*
 * Exercises the activity list that tracks attachment intakes, leases and drag preparations, with
 * the clock, main queue and store replaced by doubles that the tests drive by hand. A drag
 * preparation starts a job on the lease queue; its progress and result come back through the main
 * queue, where the activity becomes ready or gives way to a failure text. The tests therefore act
 * first, then run the queue, and check the items, the failures and what the store recorded as
 * released. Time has two sources: the clock spaces progress reports, and the main queue's own
 * advance expires failure texts.
 */
#include "app/Services/AttachmentActivities.h"

#include "app/Design/Strings.h"

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Attachments/AttachmentWork.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingAttachmentStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pelk::attachmentActivitiesTest {
namespace {

// 32 * 1024 * 1024 = 33,554,432 bytes. The product is computed as int before it widens, so a value
// of 2 GiB or more would need a 64-bit operand.
constexpr std::int64_t big = 32 * 1024 * 1024;

// Member order matters: activities is built from mainQueue, clock and strings, so they have to be
// declared above it, and they outlive it on destruction.
struct AttachmentActivitiesTest : ::testing::Test {
    test::ManualMainQueue mainQueue;
    test::ManualClock clock;
    const Strings strings{AppLanguage::english};
    // Some table tests replace this store between cases, so that released() starts empty for the
    // next one.
    std::shared_ptr<test::RecordingAttachmentStore> store = std::make_shared<test::RecordingAttachmentStore>();
    AttachmentActivities activities{mainQueue, clock, strings};

    // The id is random, so two attachments with the same name still count as different ones.
    static StashAttachment attachment(const std::string& name)
    {
        return StashAttachment{
            .id = Uuid::random(), .title = name, .fileName = name, .contentType = {}, .byteSize = big};
    }

    // Real work from the store rather than nullptr, so that tests can follow cancellation through
    // isCancelled().
    std::shared_ptr<AttachmentWork> work() { return store->beginWork(AttachmentWork::Kind::plaintext).value(); }

    // The lease jobs end and their results reach the main thread.
    void settle()
    {
        // The wait has to come first. Running the main queue while a job is still going could
        // drain it before the job posts its result, and the checks that follow would see the old
        // state.
        activities.leaseQueue().waitForDone();
        mainQueue.runUntilIdle();
    }

    // A lease activity of the HUD for `attachmentID`, under a key of its own.
    Uuid insertLease(const Uuid& attachmentID)
    {
        // The key differs from attachmentID, unlike a drag preparation, which is stored under the
        // attachment's own id. Several leases of one attachment can thus stand side by side.
        const Uuid id = Uuid::random();
        activities.insert(AttachmentActivities::makeActivity(id, attachmentID, "lease.bin", std::nullopt, big, work()));
        return id;
    }

    Uuid insertIntake()
    {
        // The source path is what marks this as an intake; with it, the activity belongs to no
        // attachment.
        const Uuid id = Uuid::random();
        activities.beginIntake(AttachmentActivities::makeActivity(id, std::nullopt, "in.bin",
                                                                  std::filesystem::path("/tmp/in.bin"), big, work()));
        return id;
    }

    // Needs the activity to be present, since at() has no answer for a missing key. Check count()
    // first where the activity may have gone.
    std::int64_t completed(const Uuid& id) const { return activities.items().at(id).completed; }
};

TEST_F(AttachmentActivitiesTest, ActivityAttachmentFollowsItsSource)
{
    const Uuid id = Uuid::random();
    const Uuid other = Uuid::random();
    // With neither an attachment nor a source path, the activity's own id serves as the attachment
    // id. A given attachment id wins over that, and a source path clears it even when one was
    // given.
    EXPECT_EQ(AttachmentActivities::makeActivity(id, std::nullopt, "a", std::nullopt, 1, nullptr).attachmentID, id);
    EXPECT_EQ(AttachmentActivities::makeActivity(id, other, "a", std::nullopt, 1, nullptr).attachmentID, other);
    EXPECT_EQ(AttachmentActivities::makeActivity(id, other, "a", std::filesystem::path("/f"), 1, nullptr).attachmentID,
              std::nullopt);
}

TEST_F(AttachmentActivitiesTest, ProgressIsThrottledPerActivity)
{
    struct Case {
        const char* name;
        double gap; // seconds between the two reports
        std::int64_t expected;
    };
    // The window is 0.05 s and its end is open: a gap of 0.049 s drops the second report, while
    // exactly 0.05 s lets it through.
    const Case cases[] = {
        {"inside the window: the second is lost", 0.01, 100},
        {"just inside", 0.049, 100},
        {"at the window's end", 0.05, 200},
        {"well after", 0.2, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new key for each case, so the window opened by the previous case cannot swallow this
        // one's first report.
        const Uuid id = insertLease(Uuid::random());
        auto job = activities.items().at(id).work;
        activities.progress(id, job, 100);
        // The clock moves between the two calls, but the queue runs after both. The gap that
        // counts is thus the one between the reports, not between their deliveries.
        clock.advance(c.gap);
        activities.progress(id, job, 200);
        mainQueue.runUntilIdle();
        EXPECT_EQ(completed(id), c.expected);
        activities.finish(id);
    }
}

TEST_F(AttachmentActivitiesTest, ProgressThrottlesEachActivityOnItsOwn)
{
    const Uuid a = insertLease(Uuid::random());
    const Uuid b = insertIntake();
    // Both reports come at the same clock time. With one window shared by all activities, the
    // second would be lost and b would stay at 0.
    activities.progress(a, activities.items().at(a).work, 10);
    activities.intakeProgress(b, activities.items().at(b).work, 20);
    mainQueue.runUntilIdle();
    EXPECT_EQ(completed(a), 10);
    EXPECT_EQ(completed(b), 20);
}

// A report is posted first and applied later, so the activity can change in between. Delivery has
// to check the job as well as the key: in the second case the key still exists but holds other
// work, and 100 must not land there.
TEST_F(AttachmentActivitiesTest, StaleProgressChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(const Uuid& id, std::shared_ptr<AttachmentWork>& reported)> meanwhile;
    };
    const Case cases[] = {
        {"job cancelled",
         [this](const Uuid& id, std::shared_ptr<AttachmentWork>&) { activities.items().at(id).work->cancel(); }},
        {"key holds another job",
         [this](const Uuid& id, std::shared_ptr<AttachmentWork>&) {
             activities.insert(
                 AttachmentActivities::makeActivity(id, std::nullopt, "other", std::nullopt, big, work()));
         }},
        {"activity finished", [this](const Uuid& id, std::shared_ptr<AttachmentWork>&) { activities.finish(id); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Uuid id = insertLease(Uuid::random());
        std::shared_ptr<AttachmentWork> reported = activities.items().at(id).work;
        activities.progress(id, reported, 100);
        // Runs while the report of 100 is still waiting in the queue.
        c.meanwhile(id, reported);
        mainQueue.runUntilIdle();
        // The finished case leaves no activity to read, so there the check is just that delivery
        // does not fail or bring it back.
        if (activities.items().count(id)) {
            EXPECT_EQ(completed(id), 0);
        }
        activities.finish(id);
        clock.advance(1);
    }
}

TEST_F(AttachmentActivitiesTest, ProgressAfterFinishStartsAFreshWindow)
{
    const Uuid id = insertLease(Uuid::random());
    auto job = activities.items().at(id).work;
    activities.progress(id, job, 100);
    activities.finish(id);
    activities.insert(AttachmentActivities::makeActivity(id, std::nullopt, "again", std::nullopt, big, job));
    // The clock has not moved since the report of 100. If finish left the key's window behind,
    // this report would be dropped.
    activities.progress(id, job, 300);
    mainQueue.runUntilIdle();
    EXPECT_EQ(completed(id), 300);
}

TEST_F(AttachmentActivitiesTest, DragPreparationBecomesReadyAndIsTakenOnce)
{
    const StashAttachment a = attachment("a.bin");
    int itemsChanges = 0;
    QObject::connect(&activities, &AttachmentActivities::itemsChanged, [&] { ++itemsChanges; });
    activities.prepareDrag(a, store);
    ASSERT_EQ(activities.items().count(a.id), 1u);
    EXPECT_FALSE(activities.items().at(a.id).ready);
    EXPECT_EQ(activities.items().at(a.id).total, big);
    settle();
    ASSERT_TRUE(activities.items().at(a.id).ready);
    // At least one change for the new activity and one for it becoming ready. The exact number is
    // left open, so extra signals do not break the test.
    EXPECT_GE(itemsChanges, 2);
    EXPECT_TRUE(activities.items().at(a.id).work->isCancelled()) << "the work is finished once ready";

    auto lease = activities.takePrepared(a.id);
    ASSERT_TRUE(lease);
    EXPECT_TRUE(std::filesystem::exists(lease->url()));
    EXPECT_EQ(activities.items().count(a.id), 0u);
    EXPECT_FALSE(activities.takePrepared(a.id));
    // Taking hands the lease to the caller, who still holds it here, so the store must not have
    // seen a release yet.
    EXPECT_TRUE(store->released().empty());
}

TEST_F(AttachmentActivitiesTest, SecondPreparationOfTheSameAttachmentDoesNothing)
{
    const StashAttachment a = attachment("a.bin");
    int hooks = 0;
    // The hook counts preparations that really start; the second call must return before reaching
    // it.
    activities.setOnDragAction([&](const Uuid&) { ++hooks; });
    activities.prepareDrag(a, store);
    auto first = activities.items().at(a.id).work;
    activities.prepareDrag(a, store);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(activities.items().at(a.id).work, first);
    settle();
    // One lease in the store shows that no second job ran unseen behind the first activity.
    EXPECT_EQ(store->leased().size(), 1u);
}

// A's activity goes at once, but its job may still end later. A copy that arrives then has no
// owner and must be released, while a late error must leave no text, since the user has already
// moved on to B.
TEST_F(AttachmentActivitiesTest, PreparingBCancelsAsRunningPreparationSilently)
{
    const StashAttachment a = attachment("a.bin");
    const StashAttachment b = attachment("b.bin");
    struct Case {
        const char* name;
        bool aFails;
    };
    for (const Case c : {Case{"A's copy arrives late", false}, Case{"A's job fails late", true}}) {
        SCOPED_TRACE(c.name);
        test::RecordingAttachmentStore& s = *store;
        if (c.aFails)
            s.failLeases(a.id, AttachmentStoreError::missingKey(a.id));
        activities.prepareDrag(a, store);
        auto aWork = activities.items().at(a.id).work;
        activities.prepareDrag(b, store);
        EXPECT_TRUE(aWork->isCancelled());
        EXPECT_EQ(activities.items().count(a.id), 0u);
        settle();
        EXPECT_EQ(activities.items().count(a.id), 0u);
        EXPECT_TRUE(activities.failures().empty());
        // A failed job made no copy, so there is nothing to release. B's copy is ready and still
        // held, so it must not show up here either.
        EXPECT_EQ(s.released(), c.aFails ? std::vector<Uuid>{} : std::vector<Uuid>{a.id});
        EXPECT_TRUE(activities.items().at(b.id).ready);
        // Purge while the old store is still in place, so that B's copy goes back to it and not
        // into the next case's records.
        activities.purge();
        store = std::make_shared<test::RecordingAttachmentStore>();
    }
}

// A ready copy outlives the cancelling of running preparations and the start of another one. It
// goes when it is released, cancelled by key or by attachment, or purged, and the store then
// records exactly one release.
TEST_F(AttachmentActivitiesTest, ReadyCopies)
{
    struct Case {
        const char* name;
        std::function<void(const StashAttachment& ready)> act;
        bool survives;
    };
    const Case cases[] = {
        {"cancelPreparingDrags", [this](const StashAttachment&) { activities.cancelPreparingDrags(); }, true},
        {"another preparation", [this](const StashAttachment&) { activities.prepareDrag(attachment("c"), store); },
         true},
        {"releasePrepared", [this](const StashAttachment&) { activities.releasePrepared(); }, false},
        {"cancel", [this](const StashAttachment& r) { activities.cancel(r.id); }, false},
        {"cancelAttachment", [this](const StashAttachment& r) { activities.cancelAttachment(r.id); }, false},
        {"purge", [this](const StashAttachment&) { activities.purge(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<test::RecordingAttachmentStore>();
        const StashAttachment ready = attachment("ready.bin");
        activities.prepareDrag(ready, store);
        settle();
        c.act(ready);
        // The case that prepares another attachment starts a new job, whose result has to arrive
        // before the checks.
        settle();
        EXPECT_EQ(activities.items().count(ready.id), c.survives ? 1u : 0u);
        EXPECT_EQ(store->released(), c.survives ? std::vector<Uuid>{} : std::vector<Uuid>{ready.id});
        activities.purge();
    }
}

TEST_F(AttachmentActivitiesTest, TakingWhileRunningGivesNothingAndLeavesItRunning)
{
    const StashAttachment a = attachment("a.bin");
    activities.prepareDrag(a, store);
    // The queue has not run since the preparation began, so the result cannot have been applied
    // yet. Asking too early must neither cancel the job nor use up the activity.
    EXPECT_FALSE(activities.takePrepared(a.id));
    ASSERT_EQ(activities.items().count(a.id), 1u);
    EXPECT_FALSE(activities.items().at(a.id).work->isCancelled());
    settle();
    EXPECT_TRUE(activities.items().at(a.id).ready);
}

TEST_F(AttachmentActivitiesTest, VanishedCopyIsReleasedAndNothingReturned)
{
    const StashAttachment a = attachment("a.bin");
    activities.prepareDrag(a, store);
    settle();
    ASSERT_EQ(store->copies().size(), 1u);
    // Deletes the file behind the activity's back. takePrepared has to look at the disk, not just
    // at the ready state, and give the lease back instead of handing out a dead path.
    std::filesystem::remove(store->copies().front());
    EXPECT_FALSE(activities.takePrepared(a.id));
    EXPECT_EQ(activities.items().count(a.id), 0u);
    EXPECT_EQ(store->released(), std::vector<Uuid>{a.id});
}

TEST_F(AttachmentActivitiesTest, FailureTextsLiveTenSecondsFromTheLatestFailure)
{
    const StashAttachment a = attachment("a.bin");
    // Makes the preparation fail inside prepareDrag itself, so no settle() is needed before the
    // text can be checked.
    store->refuseWork(true);
    int failureChanges = 0;
    QObject::connect(&activities, &AttachmentActivities::failuresChanged, [&] { ++failureChanges; });

    activities.prepareDrag(a, store);
    EXPECT_EQ(activities.items().count(a.id), 0u) << "a refused job makes no activity";
    ASSERT_EQ(activities.failures().count(a.id), 1u);
    EXPECT_EQ(activities.failures().at(a.id), strings.attachmentError(AttachmentStoreError::closed()));

    struct Step {
        double after; // seconds since the previous step
        bool failAgain;
        bool shown;
    };
    const Step steps[] = {
        {6.0, true, true},   // second failure at 6 s
        {4.5, false, true},  // 10.5 s: the first one's expiry removed nothing
        {5.4, false, true},  // 15.9 s
        {0.2, false, false}, // 16.1 s: ten seconds after the second
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.after);
        // Time moves before the new failure is made, so the second failure falls at 6.0 s and its
        // text lasts until 16.0 s. The first failure's expiry, due at 10.0 s, has to notice that a
        // newer one replaced it.
        mainQueue.advance(step.after);
        if (step.failAgain)
            activities.prepareDrag(a, store);
        EXPECT_EQ(activities.failures().count(a.id), step.shown ? 1u : 0u);
    }
    EXPECT_GE(failureChanges, 2);
}

TEST_F(AttachmentActivitiesTest, FailedDecryptionLeavesATextAndNoActivity)
{
    const StashAttachment a = attachment("a.bin");
    store->failLeases(a.id, AttachmentStoreError::missingKey(a.id));
    activities.prepareDrag(a, store);
    // Kept from before settle(), because the failure removes the activity and with it the way to
    // reach the work.
    auto job = activities.items().at(a.id).work;
    settle();
    EXPECT_EQ(activities.items().count(a.id), 0u);
    EXPECT_EQ(activities.failures().at(a.id), strings.attachmentError(AttachmentStoreError::missingKey(a.id)));
    EXPECT_TRUE(job->isCancelled()) << "the work is finished";

    struct Case {
        const char* name;
        std::function<void()> clear;
    };
    // The lease failure set above stays in force, so each case can produce a new text before
    // clearing it.
    const Case cases[] = {
        {"cancelAttachment", [&] { activities.cancelAttachment(a.id); }},
        {"releasePrepared", [&] { activities.releasePrepared(); }},
        {"purge", [&] { activities.purge(); }},
        {"next preparation",
         [&] {
             store->refuseWork(false);
             activities.prepareDrag(a, store);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activities.prepareDrag(a, store);
        settle();
        ASSERT_EQ(activities.failures().count(a.id), 1u);
        // Checked without settling. The next preparation removes the old text as it starts; its
        // own job would fail again and bring a text back once the queue runs.
        c.clear();
        EXPECT_EQ(activities.failures().count(a.id), 0u);
        activities.purge();
        store->refuseWork(false);
    }
}

TEST_F(AttachmentActivitiesTest, IntakesSurviveReleasePreparedButNotPurge)
{
    const Uuid intake = insertIntake();
    const Uuid lease = insertLease(Uuid::random());
    auto intakeWork = activities.items().at(intake).work;
    EXPECT_TRUE(AttachmentActivities::hasIntake(activities.items()));

    // The lease goes although it never became ready, so this call covers running leases as well as
    // finished copies. Intakes are left alone, and their work is not cancelled.
    activities.releasePrepared();
    EXPECT_EQ(activities.items().count(lease), 0u);
    ASSERT_EQ(activities.items().count(intake), 1u);
    EXPECT_FALSE(intakeWork->isCancelled());

    activities.purge();
    EXPECT_TRUE(activities.items().empty());
    EXPECT_TRUE(intakeWork->isCancelled());
    EXPECT_FALSE(AttachmentActivities::hasIntake(activities.items()));
}

TEST_F(AttachmentActivitiesTest, ActivityForAnAttachmentPrefersTheRunningOne)
{
    const StashAttachment a = attachment("a.bin");
    EXPECT_FALSE(activities.activity(a.id));
    activities.prepareDrag(a, store);
    settle();
    ASSERT_TRUE(activities.activity(a.id));
    EXPECT_TRUE(activities.activity(a.id)->ready);
    // Now two activities share the attachment: the ready drag copy under a.id and this running
    // lease under its own key. The lookup goes by attachment id and must pick the one still
    // running.
    const Uuid running = insertLease(a.id);
    EXPECT_EQ(activities.activity(a.id)->id, running);
}

TEST_F(AttachmentActivitiesTest, CancelAttachmentRemovesEverythingOfThatAttachmentOnly)
{
    const StashAttachment a = attachment("a.bin");
    const StashAttachment b = attachment("b.bin");
    activities.prepareDrag(a, store);
    settle();
    const Uuid leaseOne = insertLease(a.id);
    const Uuid leaseTwo = insertLease(a.id);
    const Uuid otherLease = insertLease(b.id);
    auto leaseWork = activities.items().at(leaseOne).work;

    // Matches on the attachment id rather than the key: the two leases have random keys, yet go
    // together with the drag copy stored under a.id.
    activities.cancelAttachment(a.id);
    EXPECT_EQ(activities.items().count(a.id), 0u);
    EXPECT_EQ(activities.items().count(leaseOne), 0u);
    EXPECT_EQ(activities.items().count(leaseTwo), 0u);
    EXPECT_EQ(activities.items().count(otherLease), 1u);
    EXPECT_TRUE(leaseWork->isCancelled());
    // One release for three removed activities, since the inserted leases carry work but no copy.
    EXPECT_EQ(store->released(), std::vector<Uuid>{a.id});
}

TEST_F(AttachmentActivitiesTest, ProgressFromTheLeaseJobReachesTheActivity)
{
    const StashAttachment a = attachment("a.bin");
    store->reportProgress({1000});
    store->failLeases(a.id, AttachmentStoreError::missingKey(a.id));
    // A job that fails after reporting: its progress lands before the
    // completion removes the activity, in posting order.
    std::int64_t seen = -1;
    // The activity is gone once settle() returns, so its progress has to be caught from the
    // signal. The count check skips the removal, which leaves seen at the last value the activity
    // showed.
    QObject::connect(&activities, &AttachmentActivities::itemsChanged, [&] {
        if (activities.items().count(a.id))
            seen = activities.items().at(a.id).completed;
    });
    activities.prepareDrag(a, store);
    settle();
    EXPECT_EQ(seen, 1000);
}

} // namespace
} // namespace pelk::attachmentActivitiesTest
