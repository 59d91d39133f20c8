#include "app/App/LaunchKeychain.h"

#include "tests/doubles/HeldKeychain.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace launchKeychainTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Operation = MemoryKeychain::Operation;

// The test's keychain, lent to the launch keychain, which owns what it wraps.
class Lent final : public Keychain {
public:
    explicit Lent(Keychain& keychain) : m_keychain(keychain) { }
    Result<std::optional<KeychainItem>> find(const std::string& service, const std::string& account) override
    {
        return m_keychain.find(service, account);
    }
    Status update(const std::string& service, const std::string& account, const KeychainItem& item) override
    {
        return m_keychain.update(service, account, item);
    }
    Status add(const std::string& service, const std::string& account, const KeychainItem& item) override
    {
        return m_keychain.add(service, account, item);
    }
    Status createCollection() override { return m_keychain.createCollection(); }

private:
    Keychain& m_keychain;
};

KeychainItem item(std::uint8_t byte) { return KeychainItem{.value = SecretBytes(Bytes(16, byte)), .generic = {}}; }

std::optional<std::uint8_t> valueOf(const Result<std::optional<KeychainItem>>& found)
{
    EXPECT_OK(found);
    if (!found.ok() || !found->has_value())
        return std::nullopt;
    return (*found)->value.data()[0];
}

class LaunchKeychainTest : public ::testing::Test {
protected:
    // Until the keyring counted `count` finds: a find is answered (or
    // refused) when it is counted.
    void waitForFinds(int count)
    {
        while (memory.calls(Operation::find) < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    MemoryKeychain memory;
    LaunchKeychain keychain{std::make_unique<Lent>(memory)};
};

} // namespace

// Each item read ahead answers one find as the keyring stood when it was
// read, an item that was not there included; the next find asks the keyring.
TEST_F(LaunchKeychainTest, AnItemReadAheadAnswersOneFind)
{
    memory.put("svc", "writer", item(1));
    keychain.readAhead({{"svc", "writer"}, {"svc", "pad"}});
    keychain.readAhead({{"svc", "other"}}); // one read ahead at a time
    waitForFinds(2);
    EXPECT_EQ(valueOf(keychain.find("svc", "other")), std::nullopt); // not read ahead: asked
    const int asked = memory.calls(Operation::find);
    EXPECT_EQ(asked, 3);
    // Changed behind its back: only the read ahead can still answer 1.
    memory.put("svc", "writer", item(2));
    memory.put("svc", "pad", item(3));

    EXPECT_EQ(valueOf(keychain.find("svc", "writer")), 1);
    EXPECT_EQ(valueOf(keychain.find("svc", "pad")), std::nullopt);
    EXPECT_EQ(memory.calls(Operation::find), asked);

    EXPECT_EQ(valueOf(keychain.find("svc", "writer")), 2);
    EXPECT_EQ(valueOf(keychain.find("svc", "pad")), 3);
    EXPECT_EQ(memory.calls(Operation::find), asked + 2);
}

// A write through the keychain, making the collection and forgetting each
// drop what was read: the finds after them ask the keyring.
TEST_F(LaunchKeychainTest, AWriteOrForgettingDropsWhatWasRead)
{
    const struct {
        const char* name;
        std::function<void(LaunchKeychain&)> step;
    } steps[] = {
        {"update", [](LaunchKeychain& k) { EXPECT_OK(k.update("svc", "other", item(9))); }},
        {"add", [](LaunchKeychain& k) { EXPECT_OK(k.add("svc", "new", item(9))); }},
        {"collection made", [](LaunchKeychain& k) { EXPECT_OK(k.createCollection()); }},
        {"forget", [](LaunchKeychain& k) { k.forget(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        MemoryKeychain held;
        held.put("svc", "writer", item(1));
        held.put("svc", "other", item(1));
        LaunchKeychain launch(std::make_unique<Lent>(held));
        launch.readAhead({{"svc", "writer"}});
        while (held.calls(Operation::find) < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step.step(launch);
        held.put("svc", "writer", item(2));
        EXPECT_EQ(valueOf(launch.find("svc", "writer")), 2);
    }
}

// A read that failed (a locked keyring) answers the one find of its item,
// and of each item after it, without asking again: the launch's finds never
// go to a keyring that did not answer, and a keyring that does not answer
// holds the read for one time-out, not one an item. The next finds ask the
// keyring and get what it then answers.
TEST_F(LaunchKeychainTest, AFailedReadAnswersTheFindsOfItsItemsWithoutAskingAgain)
{
    memory.put("svc", "writer", item(1));
    memory.put("svc", "pad", item(2));
    memory.setLocked(true);
    keychain.readAhead({{"svc", "writer"}, {"svc", "pad"}});
    EXPECT_FALSE(keychain.find("svc", "writer").ok());
    EXPECT_FALSE(keychain.find("svc", "pad").ok());
    EXPECT_EQ(memory.calls(Operation::find), 1) << "nothing is asked for after a failure";
    memory.setLocked(false);
    EXPECT_EQ(valueOf(keychain.find("svc", "writer")), 1);
    EXPECT_EQ(valueOf(keychain.find("svc", "pad")), 2);
    EXPECT_EQ(memory.calls(Operation::find), 3);
}

// The launch waits for its read ahead through the event loop: it is told
// when the read has landed (at once when none runs), and forgetting a read
// that waits for a keyring that does not answer returns at once, drops
// what waited for it and what it will read, and lets a new read begin.
TEST_F(LaunchKeychainTest, TheLaunchIsToldWhenTheReadLandsAndForgettingWaitsForNone)
{
    memory.put("svc", "writer", item(1));
    HeldKeychain held(memory);
    LaunchKeychain launch(std::make_unique<Lent>(held));
    std::atomic<int> told = 0;
    launch.whenReadAhead([&told] { ++told; });
    EXPECT_EQ(told, 1) << "none under way";

    held.hold();
    launch.readAhead({{"svc", "writer"}});
    launch.whenReadAhead([&told] { ++told; });
    while (held.waiting() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(told, 1);
    launch.forget(); // returns though the read still waits
    EXPECT_EQ(held.waiting(), 1);
    memory.put("svc", "writer", item(2));

    launch.readAhead({{"svc", "writer"}});
    launch.whenReadAhead([&told] { told += 10; });
    held.release();
    while (told < 11)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(valueOf(launch.find("svc", "writer")), 2);
    EXPECT_EQ(told, 11) << "what waited for the forgotten read is dropped";
}

// The keyring counts as busy from the start of a call of the launch to its
// end, a read ahead's and a find's alike, and without a break across calls
// that overlap: the launch tells a keyring that does not answer by it.
TEST_F(LaunchKeychainTest, TheKeyringIsBusyFromTheFirstCallUnderWayToTheLast)
{
    HeldKeychain held(memory);
    LaunchKeychain launch(std::make_unique<Lent>(held));
    const auto waitForCalls = [&held](int count) {
        while (held.waiting() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    EXPECT_FALSE(launch.busySince());
    held.hold();
    const auto before = std::chrono::steady_clock::now();
    launch.readAhead({{"svc", "writer"}});
    waitForCalls(1);
    const auto since = launch.busySince();
    ASSERT_TRUE(since);
    EXPECT_GE(*since, before);
    std::thread finder([&launch] { (void)launch.find("svc", "other"); });
    waitForCalls(2);
    EXPECT_EQ(launch.busySince(), since) << "busy since the first call began";
    held.release();
    finder.join();
    // The read ahead's find waits for it to end; forgetting would not.
    (void)launch.find("svc", "writer");
    EXPECT_FALSE(launch.busySince());
    EXPECT_OK(launch.add("svc", "new", item(1)));
    EXPECT_FALSE(launch.busySince());
}

} // namespace launchKeychainTest
