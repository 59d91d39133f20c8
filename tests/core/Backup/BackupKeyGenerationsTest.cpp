/*
 * Takes a backup folder through password changes and checks each step in two places: the index on
 * disk and the key generation in a snapshot's own manifest. Naming a replaced key to adopt opens a
 * re-wrap record in the index once that key's generation is known there. rewrap then re-seals the
 * snapshots and clears the record when it reaches the end. canRetire answers false while a
 * snapshot is still under the old generation, and retire drops the entry from the index. The order
 * matters: each step builds on the folder state left by the one before.
 */
#include "core/Backup/BackupIndex.h"
#include "core/Backup/BackupJobs.h"
#include "core/Model/BackupError.h"
#include "tests/core/Backup/BackupJobsFixture.h"

namespace backupKeyGenerationsTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// load can succeed and still hold no index, so both levels are checked. The empty fallback only
// lets the caller go on; the test has already been marked as failed.
BackupIndex indexOf(const test::BackupBench& bench)
{
    auto loaded = BackupIndex::load(bench.folder.index());
    EXPECT_TRUE(loaded.ok() && loaded->has_value());
    return loaded.ok() && loaded->has_value() ? **loaded : BackupIndex{};
}

// A file that can't be inspected and a manifest without a generation both give nullopt, so a
// comparison with a number fails for either. No key is needed, whichever one sealed the snapshot.
std::optional<std::int64_t> generationOf(const fs::path& snapshot)
{
    auto manifest = VaultArchive::inspect(snapshot);
    return manifest ? manifest->keyGeneration : std::nullopt;
}

// Three snapshots an hour apart under generation 1, so none is thinned.
std::vector<fs::path> threeSnapshots(test::BackupBench& bench)
{
    std::vector<fs::path> made;
    bench.drawer.addAttachment("kept across passwords");
    for (int i = 0; i < 3; ++i) {
        auto outcome = bench.backUp();
        EXPECT_TRUE(outcome.ok()) << outcome.error().description();
        // A failed backup adds no path, so the size check in SetUp stops the test before made[1]
        // or made[2] is indexed.
        if (outcome)
            made.push_back(outcome->snapshot);
        bench.clock.advance(3600);
    }
    return made;
}

// Three snapshots under generation 1 and generation 2 adopted in its place.
class ReWrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        made = threeSnapshots(bench);
        ASSERT_EQ(made.size(), 3u);
        // This has to come after the backups: the snapshots are then sealed under 1 while the
        // index names 2, which leaves rewrap something to do.
        ASSERT_OK(bench.jobs->adopt(newer, older));
    }

    test::BackupBench bench;
    std::vector<fs::path> made;
    const VaultArchive::BackupKey older = test::backupKey(1);
    const VaultArchive::BackupKey newer = test::backupKey(2, 0x77);
};

} // namespace

TEST(BackupKeyGenerationsTest, AdoptionRecordsGenerationsAndReWraps)
{
    using test::backupKey;
    test::BackupBench bench;
    // Generation 1 is named as replaced, but this folder has no entry for it yet, so only 2 is
    // recorded and no re-wrap opens.
    ASSERT_OK(bench.jobs->adopt(backupKey(2), backupKey(1)));
    BackupIndex index = indexOf(bench);
    EXPECT_EQ(index.format, 1);
    EXPECT_EQ(index.writerID, Uuid::parse(bench.folder.directory().filename().string()));
    EXPECT_EQ(index.currentGeneration, 2);
    EXPECT_EQ(index.generations.size(), 1u);
    EXPECT_FALSE(index.rewrapping);

    // The current key again: the index is not written.
    const auto before = fs::last_write_time(bench.folder.index());
    const std::string text = test::readFile(bench.folder.index());
    ASSERT_OK(bench.jobs->adopt(backupKey(2), std::nullopt));
    // The time catches a rewrite with identical bytes, the text a change too quick for the file
    // time to show.
    EXPECT_EQ(fs::last_write_time(bench.folder.index()), before);
    EXPECT_EQ(test::readFile(bench.folder.index()), text);

    // Generation 2 now has an entry, so naming it as replaced opens the re-wrap from 2 to 3.
    ASSERT_OK(bench.jobs->adopt(backupKey(3, 0x50), backupKey(2)));
    index = indexOf(bench);
    ASSERT_EQ(index.generations.size(), 2u);
    EXPECT_EQ(index.generations.back().generation, 3);
    ASSERT_TRUE(index.rewrapping);
    EXPECT_EQ(index.rewrapping->from, 2);
    EXPECT_EQ(index.rewrapping->to, 3);

    // Generation 2 still has its entry, but the current generation 3 is the lower limit for
    // adoption.
    auto older = bench.jobs->adopt(backupKey(2), std::nullopt);
    ASSERT_FALSE(older.ok());
    EXPECT_EQ(older.error().description(), "backup password generation 2 is older than this folder's 3");

    // Generation 3 with another salt replaces its entry, at the end.
    ASSERT_OK(bench.jobs->adopt(backupKey(3, 0x90), std::nullopt));
    index = indexOf(bench);
    ASSERT_EQ(index.generations.size(), 2u);
    EXPECT_EQ(index.generations.front().generation, 2);
    EXPECT_EQ(index.generations.back().salt, backupKey(3, 0x90).salt);
    EXPECT_TRUE(index.rewrapping); // kept: no replaced key given

    bench.destination->setAvailability([] { return false; });
    // Generation 4 is newer than 3 and would pass the age check, so the refusal comes from the
    // disconnected destination.
    auto away = bench.jobs->adopt(backupKey(4), std::nullopt);
    ASSERT_FALSE(away.ok());
    EXPECT_EQ(away.error().description(), "backup destination is disconnected");
}

TEST_F(ReWrapTest, PassesOverADamagedSnapshotAndRetirementWaitsForIt)
{
    ASSERT_TRUE(indexOf(bench).rewrapping);

    // A flipped byte deep in the sealed records of the middle snapshot.
    Bytes bytes = test::readBytes(made[1]);
    // The manifest must stay readable, because generationOf still has to report 1 for this file
    // after the run.
    bytes[bytes.size() - 40] ^= 0x01;
    test::writeFile(made[1], std::string(bytes.begin(), bytes.end()));

    auto done = bench.jobs->rewrap(older, newer);
    ASSERT_OK(done);
    // True means the run got to the end, not that each snapshot was re-sealed: the damaged one
    // stays at 1 and the record is cleared all the same.
    EXPECT_TRUE(*done);
    EXPECT_EQ(generationOf(made[0]), 2);
    EXPECT_EQ(generationOf(made[1]), 1);
    EXPECT_EQ(generationOf(made[2]), 2);
    EXPECT_FALSE(indexOf(bench).rewrapping);
    const auto record = bench.ledger().snapshots.at(made[1].filename().string());
    EXPECT_FALSE(record.readable);
    EXPECT_TRUE(record.failure);

    // The cleared record isn't enough to let generation 1 go. The damaged file still carries it,
    // and only removing that file changes the answer.
    auto blocked = bench.jobs->canRetire({1}, newer);
    ASSERT_OK(blocked);
    EXPECT_FALSE(*blocked);
    fs::remove(made[1]);
    auto free = bench.jobs->canRetire({1}, newer);
    ASSERT_OK(free);
    EXPECT_TRUE(*free);

    // Both generations are passed, yet 2 survives because it is the current one.
    ASSERT_OK(bench.jobs->retire({1, 2}));
    const BackupIndex index = indexOf(bench);
    ASSERT_EQ(index.generations.size(), 1u);
    EXPECT_EQ(index.generations.front().generation, 2);
}

TEST_F(ReWrapTest, CancelledReWrapResumesWhereItStopped)
{

    // The callback turns true once the first snapshot is re-sealed, so the run stops before the
    // second. Stopping is a success that holds false, not an error.
    auto stopped = bench.jobs->rewrap(older, newer, [&] { return generationOf(made[0]) == 2; });
    ASSERT_OK(stopped);
    EXPECT_FALSE(*stopped);
    EXPECT_EQ(generationOf(made[0]), 2);
    EXPECT_EQ(generationOf(made[1]), 1);
    EXPECT_TRUE(indexOf(bench).rewrapping);
    auto blocked = bench.jobs->canRetire({1}, newer);
    ASSERT_OK(blocked);
    EXPECT_FALSE(*blocked);

    // The same two keys are passed again although made[0] is already at 2; the run has to accept
    // that mix of generations.
    auto resumed = bench.jobs->rewrap(older, newer);
    ASSERT_OK(resumed);
    EXPECT_TRUE(*resumed);
    for (const fs::path& snapshot : made)
        EXPECT_EQ(generationOf(snapshot), 2);
    EXPECT_FALSE(indexOf(bench).rewrapping);

    // A backup with the new key still reads every re-sealed snapshot.
    bench.key = newer;
    auto after = bench.jobs->backUp(bench.drawer.source(), newer, {older}, std::nullopt);
    ASSERT_OK(after);
    ASSERT_TRUE(after->cleanup);
    EXPECT_TRUE(after->cleanup->unreadable.empty());
}

TEST(BackupKeyGenerationsTest, CanRetireNeedsAListableFolder)
{
    test::BackupBench bench;
    ASSERT_OK(bench.jobs->adopt(bench.key, std::nullopt));
    // A missing folder must not pass for one without snapshots: that would answer true and release
    // a key that may still be needed.
    fs::remove_all(bench.folder.snapshots());
    auto answer = bench.jobs->canRetire({0}, bench.key);
    EXPECT_FALSE(answer.ok());
}

} // namespace backupKeyGenerationsTest
