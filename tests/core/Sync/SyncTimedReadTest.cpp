/*
 * These tests check reads with a time limit over files that may be slow to arrive.
 * ScriptedCloudFiles plays the cloud: a file marked as a placeholder keeps its read waiting until
 * the test delivers it. A caller that gives up leaves the read running and registered under
 * SyncReads, later callers can join it, and registeredReads and readStarts show from outside which
 * of these happened.
 */
#include "core/Sync/SyncReads.h"

#include "tests/doubles/ScriptedCloudFiles.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace pelk::test::syncTimedReadTest {
namespace {

using Outcome = SyncReads::Outcome;

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the function returns.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string text(const SyncReads::Answer& answer)
{
    return answer ? std::string(asText(answer.view())) : std::string("<none>");
}

// Waits for a condition the machine reaches at its own pace.
template <class F> bool eventually(F condition)
{
    // The 60 seconds only bound a failing run; a condition that holds is noticed within about 5
    // ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class SyncTimedReadTest : public ::testing::Test {
public:
    // The callbacks point into this fixture, so it must outlive every read that uses them.
    SyncReads::Cloud cloudOf()
    {
        return {[this](const std::filesystem::path& url) { return cloud.isDataless(url); },
                [this](const std::filesystem::path& url) { return cloud.download(url); },
                [this](const std::filesystem::path& url) { cloud.awaitReadable(url); }};
    }
    void TearDown() override
    {
        // No read outlives the double it waits on.
        cloud.deliverAll();
        // Delivery only lets the reads go on; they end on their own threads, so wait until none is
        // registered.
        EXPECT_TRUE(eventually([&] { return reads.registeredReads() == 0; }));
    }

    TempDir dir;
    ScriptedCloudFiles cloud;
    // Declared after the cloud double, so it is built after it and destroyed before it.
    SyncReads reads{cloudOf()};
};

TEST_F(SyncTimedReadTest, LocalFileComesBackWholeAndLeavesNoEntry)
{
    writeFile(dir.path() / "group.json", "{}");
    EXPECT_EQ(text(reads.read(dir.path() / "group.json", 20, 64)), "{}");
    EXPECT_EQ(reads.registeredReads(), 0u);
}

TEST_F(SyncTimedReadTest, LateCallerJoinsTheRunningReadOfAPlaceholder)
{
    const auto url = dir.path() / "0000000000000001.pelksync";
    writeFile(url, "log");
    cloud.markPlaceholder(url);
    cloud.holdDownloads(true);

    // The first caller gives up; its read keeps running, registered.
    EXPECT_EQ(reads.read(url, 0.2, 64).outcome, Outcome::absent);
    // The entry that the second caller below has to find and join.
    EXPECT_EQ(reads.registeredReads(), 1u);

    // The cancellation test runs only once the caller waits on a read.
    std::atomic<bool> waiting{false};
    std::thread later([&] {
        // Delivering earlier could end the read before the second caller joins, which would then
        // start another one.
        ASSERT_TRUE(eventually([&] { return waiting.load(); }));
        cloud.deliver(url);
    });
    // The comma expression sets the flag and yields false, so this check reports the wait and
    // never cancels it.
    const auto answer = reads.read(url, 30, 64, [&] { return waiting = true, false; });
    later.join();
    EXPECT_EQ(text(answer), "log");
    // One start for two calls: the second caller got its bytes from the first caller's read.
    EXPECT_EQ(cloud.readStarts(url), 1);
    EXPECT_EQ(reads.registeredReads(), 0u);
}

TEST_F(SyncTimedReadTest, ResultOfAnAbandonedReadIsNeverHandedOn)
{
    const auto url = dir.path() / "device.json";
    writeFile(url, "old");
    cloud.markPlaceholder(url);
    cloud.holdDownloads(true);
    EXPECT_EQ(reads.read(url, 0.1, 64).outcome, Outcome::absent);
    cloud.deliver(url);
    // Finished with no one waiting: dropped, not kept for a later caller.
    ASSERT_TRUE(eventually([&] { return reads.registeredReads() == 0; }));
    // Different text shows which read answered: "old" would be the abandoned result, and two
    // starts confirm a fresh read.
    writeFile(url, "new");
    EXPECT_EQ(text(reads.read(url, 20, 64)), "new");
    EXPECT_EQ(cloud.readStarts(url), 2);
}

TEST_F(SyncTimedReadTest, TwoCallersShareOneRead)
{
    const auto url = dir.path() / "shared";
    writeFile(url, "bytes");
    cloud.markPlaceholder(url);
    cloud.holdDownloads(true);
    std::string first, second;
    std::atomic<bool> oneWaits{false}, twoWaits{false};
    std::thread one([&] { first = text(reads.read(url, 30, 64, [&] { return oneWaits = true, false; })); });
    std::thread two([&] { second = text(reads.read(url, 30, 64, [&] { return twoWaits = true, false; })); });
    // Both callers must be waiting before the file is delivered, or the later one could need a
    // read of its own.
    ASSERT_TRUE(eventually([&] { return oneWaits && twoWaits; }));
    cloud.deliver(url);
    one.join();
    two.join();
    EXPECT_EQ(first, "bytes");
    EXPECT_EQ(second, "bytes");
    EXPECT_EQ(cloud.readStarts(url), 1);
}

TEST_F(SyncTimedReadTest, CancellationEndsTheWaitAndKeepsTheRead)
{
    const auto url = dir.path() / "slow";
    writeFile(url, "x");
    cloud.markPlaceholder(url);
    cloud.holdDownloads(true);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        // Cancels only after the read has begun, so there is a running read to keep.
        ASSERT_TRUE(eventually([&] { return cloud.readStarts(url) == 1; }));
        cancel = true;
    });
    // With a limit of 600, it is the cancellation and not the time that ends this wait.
    EXPECT_EQ(reads.read(url, 600, 64, [&] { return cancel.load(); }).outcome, Outcome::absent);
    canceller.join();
    EXPECT_EQ(reads.registeredReads(), 1u);
    // A limit of zero gives nothing while the read is still running.
    EXPECT_EQ(reads.read(url, 0, 64).outcome, Outcome::absent);
}

TEST_F(SyncTimedReadTest, FilesThatCannotBeReadSafelyAreRefusedAtOnce)
{
    const auto sparse = dir.path() / "sparse";
    writeFile(sparse, "");
    // Extends the file to one byte over the limit without writing its content, so the test needs
    // hardly any disk space.
    ASSERT_EQ(::truncate(sparse.c_str(), static_cast<off_t>(SyncReads::fileLimit) + 1), 0);
    const auto exact = dir.path() / "exact";
    // 64 and 65 bytes against a limit of 64: a file exactly at the limit is still read.
    writeFile(exact, std::string(64, 'e'));
    const auto over = dir.path() / "over";
    writeFile(over, std::string(65, 'o'));
    const auto zero = dir.path() / "zero";
    // Never comes to an end, so a reader that goes on until the end of the file would not return.
    std::filesystem::create_symlink("/dev/zero", zero);
    const auto fifo = dir.path() / "fifo";
    // No one writes to this pipe, so a plain blocking open for reading would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto folder = dir.path() / "folder";
    std::filesystem::create_directories(folder);

    struct Case {
        std::filesystem::path url;
        std::size_t limit;
        Outcome outcome;
    };
    const Case cases[] = {
        {dir.path() / "missing", 64, Outcome::absent},
        {sparse, SyncReads::fileLimit, Outcome::refused},
        {exact, 64, Outcome::bytes},
        {over, 64, Outcome::refused},
        {zero, 64, Outcome::refused},
        {fifo, 64, Outcome::refused},
        {folder, 64, Outcome::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.filename().string());
        // The long limit means that no outcome here comes from time running out. A missing file is
        // absent, not refused, and no case leaves a read registered.
        EXPECT_EQ(reads.read(c.url, 600, c.limit).outcome, c.outcome);
        EXPECT_EQ(reads.registeredReads(), 0u);
    }
}

} // namespace
} // namespace pelk::test::syncTimedReadTest
