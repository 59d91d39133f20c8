/*
 * Checks how unfinished drafts are written out when the drawer locks or a power-off begins, and
 * how they are offered back after an unlock. The fixture's stash hook hands over whatever `work`
 * holds, and its message hook collects what the user would be told. Power-off copies are kept in a
 * list of their own: a later stash that succeeds replaces them, a lock's stash that fails turns
 * them into ordinary drafts, and calling the power-off off deletes them. Reading back needs an
 * open drawer, so a lock is followed by an unlock before restore().
 */
#include "core/Platform/DecodingError.h"
#include "core/Vault/VaultDrafts.h"

#include "tests/app/Model/VaultSessionFixture.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pelk::test::vaultSessionStashTest {
namespace {

class VaultSessionStashTest : public VaultSessionFixture {
protected:
    void SetUp() override
    {
        VaultSessionFixture::SetUp();
        // Draft files sort by the time they were written: each stash writes
        // at a later second.
        session->setOnStash([this]() -> Result<std::vector<Bytes>> {
            clock.advance(1);
            std::vector<Bytes> items;
            for (const auto& text : work)
                items.push_back(toBytes(text));
            return items;
        });
        session->setOnStashMessage([this](const QString& text) { messages.push_back(text); });
    }

    // What the read hook is handed back, in order; it takes everything.
    std::vector<std::string> restore()
    {
        std::vector<std::string> taken;
        // True tells the session that the item was taken, so its draft is not offered again.
        session->setOnReadStash([&](const Bytes& item) -> Result<bool> {
            taken.emplace_back(asText(item));
            return true;
        });
        session->restoreStashedWork();
        return taken;
    }

    std::vector<std::filesystem::path> draftFiles() const
    {
        // Needs an open drawer: a locked session has no drafts store to dereference.
        auto files = session->drafts()->files();
        EXPECT_OK(files);
        return files.ok() ? *files : std::vector<std::filesystem::path>{};
    }

    // A payload the drafts store refuses before it touches anything.
    static std::string tooLarge() { return std::string(VaultDrafts::largestPayloadBytes + 1, 'x'); }

    std::vector<std::string> work;
    QStringList messages;
};

TEST_F(VaultSessionStashTest, AFailedWriteKeepsTheEarlierPowerOffCopies)
{
    ASSERT_OK(session->unlock(true));
    work = {"draft one", "draft two"};
    session->stashWork(true);
    ASSERT_EQ(session->powerOffFiles().size(), 2u);

    // The power-off did not happen; the app lock's stash then fails half-way.
    work = {"draft three", tooLarge()};
    // "draft three" is written, the oversized item is refused; the lock goes through all the same.
    session->lock(LockReason::appLock);
    // The list is given up but its files stay, now as ordinary drafts that the next restore
    // offers.
    EXPECT_TRUE(session->powerOffFiles().empty());
    EXPECT_TRUE(session->stashFailed());

    ASSERT_OK(session->unlock(true));
    auto restored = restore();
    std::sort(restored.begin(), restored.begin() + 2); // one stash: one second
    // The first stash wrote two drafts at one second, the next wrote "draft three" a second later;
    // the oversized item left nothing.
    EXPECT_EQ(restored, (std::vector<std::string>{"draft one", "draft two", "draft three"}));
    EXPECT_EQ(messages, QStringList{strings.say("draftStashFailed")});
}

TEST_F(VaultSessionStashTest, AWrittenStashReplacesThePowerOffCopies)
{
    ASSERT_OK(session->unlock(true));
    work = {"ordinary"};
    session->stashWork(false);
    work = {"first power-off"};
    session->stashWork(true);
    work = {"second power-off"};
    session->stashWork(true); // replaces the first itself
    ASSERT_EQ(session->powerOffFiles().size(), 1u);

    work = {"at the lock"};
    session->lock(LockReason::appLock);
    // This stash was written whole, so it takes the place of the power-off copy; "ordinary" is no
    // such copy and survives.
    EXPECT_TRUE(session->powerOffFiles().empty());
    EXPECT_FALSE(session->stashFailed());

    ASSERT_OK(session->unlock(true));
    EXPECT_EQ(restore(), (std::vector<std::string>{"ordinary", "at the lock"}));

    // A power-off that is called off removes only what it wrote.
    // Shared with the handler, which the session may still call as the
    // fixture locks it on the way out.
    const auto cancelled = std::make_shared<int>(0);
    session->setOnCancelledPowerOff([cancelled] { ++*cancelled; });
    work = {"kept"};
    session->stashWork(false);
    work = {"gone"};
    session->stashWork(true);
    // Deletes "gone" and calls the hook once; "kept" came from an ordinary stash and stays.
    session->cancelPowerOffStash();
    EXPECT_EQ(*cancelled, 1);
    EXPECT_EQ(restore(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(VaultSessionStashTest, UnreadableItemsAreSetAsideAndDeclinedOnesStay)
{
    ASSERT_OK(session->unlock(true));
    // One stash for each item puts the files in this order, so files[0] is the one to damage and
    // files[2] the declined one.
    for (std::string item : {"sealed then damaged", "not an item", "declined", "taken"}) {
        work = {item};
        session->stashWork(false);
    }
    auto files = draftFiles();
    ASSERT_EQ(files.size(), 4u);
    {
        // The seal's last byte flipped: a fixed value would leave one seal
        // in 256 as it was.
        std::fstream damaged(files[0], std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekg(-1, std::ios::end);
        const char last = static_cast<char>(damaged.get());
        // Reading the byte moved the position on, so it is set back before the write.
        damaged.seekp(-1, std::ios::end);
        damaged.put(static_cast<char>(~last));
    }

    std::vector<std::string> offered;
    session->setOnReadStash([&](const Bytes& item) -> Result<bool> {
        std::string text(asText(item));
        offered.push_back(text);
        session->restoreStashedWork(); // a nested run does nothing
        if (text == "not an item")
            return DecodingError::dataCorrupted("item", "not a stash item");
        return text != "declined";
    });
    session->restoreStashedWork();
    // The damaged item never gets as far as the hook, since its seal fails first.
    EXPECT_EQ(offered, (std::vector<std::string>{"not an item", "declined", "taken"}));
    EXPECT_EQ(messages, (QStringList{strings.say("draftUnreadable"), strings.say("draftUnreadable")}));
    // Taking an item removes its file and an unreadable one is renamed, so only the declined draft
    // is still listed.
    EXPECT_EQ(draftFiles(), std::vector<std::filesystem::path>{files[2]});
    EXPECT_TRUE(std::filesystem::exists(files[0].string() + ".unreadable"));

    offered.clear();
    session->restoreStashedWork();
    EXPECT_EQ(offered, std::vector<std::string>{"declined"});
}

TEST_F(VaultSessionStashTest, MessagesWaitForTheHookInOrder)
{
    session->setOnStashMessage({});
    ASSERT_OK(session->unlock(true));
    work = {tooLarge()};
    session->lock(LockReason::appLock);
    ASSERT_OK(session->unlock(true));
    // Not a decoding error, so the draft counts as unavailable for now and not as unreadable; the
    // message differs.
    session->setOnReadStash([](const Bytes&) -> Result<bool> { return GenericError("editor busy"); });
    work = {"x"};
    session->stashWork(false);
    session->restoreStashedWork();
    EXPECT_EQ(session->pendingStashMessages(),
              (QStringList{strings.say("draftStashFailed"), strings.say("draftReadUnavailable")}));

    // Setting the hook hands over the waiting messages at once, oldest first.
    session->setOnStashMessage([this](const QString& text) { messages.push_back(text); });
    EXPECT_EQ(messages, (QStringList{strings.say("draftStashFailed"), strings.say("draftReadUnavailable")}));
    EXPECT_TRUE(session->pendingStashMessages().isEmpty());
}

TEST_F(VaultSessionStashTest, WithoutAHookALockWritesNothing)
{
    session->setOnStash({});
    ASSERT_OK(session->unlock(true));
    session->lock(LockReason::appLock);
    EXPECT_FALSE(session->stashFailed());
    ASSERT_OK(session->unlock(true));
    EXPECT_TRUE(draftFiles().empty());
}

} // namespace
} // namespace pelk::test::vaultSessionStashTest
