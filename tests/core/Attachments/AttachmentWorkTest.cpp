/*
 * Drives units of attachment work through a store and checks when the two things a work holds, its
 * admission to the drawer and its unpublished files, are given back. Work starts with beginWork,
 * is passed to prepare, which seals a file into a partial blob, and ends with finish or with the
 * loss of its last reference. Cancelling or purging marks the work while its admission stays until
 * it finishes. The store cancels work from outside through purge and purgePlaintext, so
 * isCancelled depends on both objects and is also polled from several threads.
 */
#include "core/Attachments/AttachmentWork.h"

#include "core/Model/BackupError.h"
#include "tests/core/Attachments/AttachmentStoreFixture.h"

#include <atomic>
#include <thread>

namespace attachmentWorkTest {

using namespace pelk;
using namespace pelk::test;

TEST(AttachmentWorkTest, FinishingReleasesTheAdmissionAndPathsOnce)
{
    AttachmentStoreFixture f;
    auto work = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(work);
    EXPECT_EQ((*work)->kind(), AttachmentWork::Kind::intake);
    EXPECT_EQ((*work)->wrappingKey(), f.wrappingKey);
    EXPECT_FALSE((*work)->isCancelled());
    EXPECT_EQ(f.admissions(), 1);

    auto prepared = f.store->prepare(f.pendingFile("a.txt", "abc"), "t", **work, {});
    ASSERT_OK(prepared);
    (*work)->cancel();
    EXPECT_TRUE((*work)->isCancelled());
    EXPECT_EQ(f.admissions(), 1) << "a cancelled work keeps its admission";
    EXPECT_EQ(f.partialNames().size(), 1u) << "and its paths";

    // Another holder's admission shows that the second finish releases
    // nothing more.
    auto other = f.connections.forFolder(f.drawer)->admit();
    ASSERT_NE(other, nullptr);
    (*work)->finish();
    (*work)->finish();
    // The count was 2 before the first finish, one for the work and one for the other holder. The
    // first call brings it to 1; a second release would bring it to 0.
    EXPECT_EQ(f.admissions(), 1);
    EXPECT_TRUE(f.partialNames().empty());
    EXPECT_TRUE((*work)->isCancelled());
    other->release();
}

TEST(AttachmentWorkTest, DroppingTheLastReferenceFinishesTheWork)
{
    AttachmentStoreFixture f;
    {
        auto work = f.store->beginWork(AttachmentWork::Kind::intake);
        ASSERT_OK(work);
        auto prepared = f.store->prepare(f.pendingFile("a.txt", "abc"), "t", **work, {});
        ASSERT_OK(prepared);
        EXPECT_EQ(f.partialNames().size(), 1u);
    }
    EXPECT_TRUE(f.partialNames().empty());
    EXPECT_EQ(f.admissions(), 0);
}

TEST(AttachmentWorkTest, PurgesEndEarlierWorkOfTheirKind)
{
    AttachmentStoreFixture f;
    auto intake = f.store->beginWork(AttachmentWork::Kind::intake);
    auto plaintext = f.store->beginWork(AttachmentWork::Kind::plaintext);
    ASSERT_OK(intake);
    ASSERT_OK(plaintext);

    // The purge covers work begun before it, so work begun afterwards on the same store starts
    // uncancelled.
    f.store->purgePlaintext();
    EXPECT_FALSE((*intake)->isCancelled());
    EXPECT_TRUE((*plaintext)->isCancelled());
    auto laterPlaintext = f.store->beginWork(AttachmentWork::Kind::plaintext);
    ASSERT_OK(laterPlaintext);
    EXPECT_FALSE((*laterPlaintext)->isCancelled());

    f.store->purge();
    EXPECT_TRUE((*intake)->isCancelled());
    EXPECT_TRUE((*laterPlaintext)->isCancelled());
    auto prepared = f.store->prepare(f.pendingFile("a.txt", "abc"), "t", **intake, {});
    ASSERT_FALSE(prepared.ok());
    EXPECT_TRUE(isCancellation(prepared.error()));
    EXPECT_TRUE(f.blobNames().empty()) << "refused before anything was registered";

    auto fresh = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(fresh);
    EXPECT_FALSE((*fresh)->isCancelled());
    EXPECT_OK(f.store->prepare(f.pendingFile("b.txt", "abc"), "t", **fresh, {}));

    // The four are intake, plaintext, laterPlaintext and fresh. The first three were purged, and
    // none has finished yet.
    EXPECT_EQ(f.admissions(), 4) << "purged work holds its admission until it finishes";
    for (auto* w : {&intake, &plaintext, &laterPlaintext, &fresh})
        (**w)->finish();
    EXPECT_EQ(f.admissions(), 0);
    EXPECT_TRUE(f.blobNames().empty());
}

TEST(AttachmentWorkTest, WorkIsRefusedWhileARestoreDrainsTheDrawer)
{
    AttachmentStoreFixture f;
    auto connections = f.connections.forFolder(f.drawer);
    // Draining succeeds because no admission is out yet. Until reopen, new work is refused, and
    // callers see a cancellation rather than the error of a closed store.
    ASSERT_TRUE(connections->closeAndDrain(0));
    for (auto kind : {AttachmentWork::Kind::intake, AttachmentWork::Kind::plaintext}) {
        auto work = f.store->beginWork(kind);
        ASSERT_FALSE(work.ok());
        EXPECT_TRUE(isCancellation(work.error()));
    }
    auto kept = f.store->keep(asBytes("x"), "x.txt", ContentType::data(), "t");
    ASSERT_FALSE(kept.ok());
    EXPECT_TRUE(isCancellation(kept.error()));
    connections->reopen();
    EXPECT_OK(f.store->beginWork(AttachmentWork::Kind::intake));
}

TEST(AttachmentWorkTest, WorkOutlivingItsStoreReadsAsCancelled)
{
    AttachmentStoreFixture f;
    auto work = f.store->beginWork(AttachmentWork::Kind::plaintext);
    ASSERT_OK(work);
    // From here on isCancelled must answer without the store, and finish must still return the
    // admission.
    f.store.reset();
    EXPECT_TRUE((*work)->isCancelled());
    EXPECT_EQ(f.admissions(), 1);
    (*work)->finish();
    EXPECT_EQ(f.admissions(), 0);
}

TEST(AttachmentWorkTest, PollsFromManyThreadsDuringAPurgeAgree)
{
    // Polls take the work's lock and the store's lock one after the other;
    // this would deadlock or race if either were held across the other.
    AttachmentStoreFixture f;
    auto work = f.store->beginWork(AttachmentWork::Kind::intake);
    ASSERT_OK(work);
    std::atomic<bool> stop{false};
    std::vector<std::thread> pollers;
    for (int i = 0; i < 4; ++i)
        pollers.emplace_back([&] {
            while (!stop)
                (void)(*work)->isCancelled();
        });
    // Plaintext purges churn the store's state under the pollers without cancelling the intake
    // work. Each round finishes its own work, so the final count of 0 also shows that none of the
    // 200 admissions leaked.
    for (int i = 0; i < 200; ++i) {
        auto next = f.store->beginWork(AttachmentWork::Kind::plaintext);
        ASSERT_OK(next);
        f.store->purgePlaintext();
        (*next)->finish();
    }
    // Purged while the pollers still run, so the change from live to cancelled happens under
    // concurrent reads.
    f.store->purge();
    stop = true;
    for (auto& t : pollers)
        t.join();
    EXPECT_TRUE((*work)->isCancelled());
    (*work)->finish();
    EXPECT_EQ(f.admissions(), 0);
}

} // namespace attachmentWorkTest
