// The unlocking sequence end to end over real files: open the drawer, build
// the repository on its queue (which migrates), take attachments in through
// the store under the drawer's attachment key, save a card with them, lock,
// and read everything back after a fresh unlock.
#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/ContentType.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/Vault.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

namespace drawerRoundTripTest {

using namespace pelk;
using pelk::test::MemoryKeychain;

namespace {

// What one unlocking hands over, kept together so that the test can drop it in a chosen order. The
// queue is shared with the repository, and the store is built over the repository.
struct Unlocked {
    SourceConnections::Registry connections;
    std::unique_ptr<Vault> vault;
    std::optional<OpenedVault> opened;
    std::shared_ptr<DatabaseQueue> queue;
    std::shared_ptr<CardRepository> repository;
    std::shared_ptr<VaultAttachmentStore> store;

    // Lets go from the top down: the store and the repository are released before the drawer is
    // shut beneath them, and this struct's own hold on the queue goes last. Afterwards the
    // pointers are empty, so the struct must not be used again.
    void lock()
    {
        store.reset();
        repository.reset();
        (void)opened->shut();
        opened.reset();
        queue.reset();
    }
};

Unlocked unlock(MemoryKeychain& keychain, const test::TempDir& dir)
{
    Unlocked u;
    u.vault = std::make_unique<Vault>(dir / "pelk", KeyManager(keychain),
                                      VaultSchema::Plan::current(pelk::test::systemClock()), u.connections,
                                      SystemClock::shared());
    auto opened = u.vault->open();
    EXPECT_TRUE(opened.ok()) << opened.error().description();
    u.opened.emplace(std::move(*opened));
    u.queue = u.opened->queue();
    auto repository = pelk::test::makeRepository(u.queue);
    EXPECT_TRUE(repository.ok()) << repository.error().description();
    u.repository = *repository;
    auto key = u.opened->attachmentKey();
    EXPECT_TRUE(key.ok());
    // The store works in the same folder and registry as the vault. It is given the repository
    // because it finds the wrapped keys of attachments there.
    u.store = VaultAttachmentStore::make(dir / "pelk", u.connections, *key, u.repository, dir / "tmp");
    return u;
}

} // namespace

TEST(DrawerRoundTripTest, CardWithAttachmentSurvivesLockAndUnlock)
{
    test::TempDir dir;
    MemoryKeychain keychain;

    auto first = unlock(keychain, dir);
    ASSERT_TRUE(first.repository && first.store);
    // 3 * 1024 * 1024 + 17 is 3,145,745 bytes; the odd 17 leave a tail that ends on no mebibyte
    // boundary.
    const std::string bytes(3 * 1024 * 1024 + 17, 'x'); // more than one sealed record
    auto kept = first.store->keep(asBytes(bytes), "scan.pdf", ContentType::pdf(), "Scan");
    ASSERT_OK(kept);

    StashCard card;
    card.id = Uuid::random();
    card.title = "Passport";
    card.aliases = {"travel"};
    card.fields = {StashField{
        .id = Uuid::random(), .name = "Number", .value = "X1234567", .type = FieldType::text, .isSensitive = true}};
    card.attachments.push_back(kept->attachment);
    card.createdAt = Date{1700000000.0};
    // The wrapped key travels beside the card, filed under the attachment's id, and has to be
    // saved with it for the later decryption to work.
    ASSERT_OK(first.repository->insert(card, {{kept->attachment.id, kept->wrappedKey}}));
    ASSERT_OK(first.repository->trash(Uuid::random())); // unknown id: nothing changes
    first.lock();

    // The keychain object and the folder are the same as before, so whatever the second unlock
    // knows comes from those two.
    auto second = unlock(keychain, dir);
    ASSERT_TRUE(second.repository && second.store);
    auto cards = second.repository->loadCards();
    ASSERT_OK(cards);
    ASSERT_EQ(cards->size(), 1u);
    EXPECT_EQ(cards->front().title, "Passport");
    EXPECT_EQ(cards->front().fields, card.fields);
    ASSERT_EQ(cards->front().attachments.size(), 1u);

    // The argument is the attachment as loaded from the database, not the one `keep` returned.
    auto data = second.store->decryptedData(cards->front().attachments.front());
    ASSERT_OK(data);
    EXPECT_EQ(asText(*data), bytes);

    auto reconciliation = second.store->reconcile({kept->attachment.id});
    EXPECT_TRUE(reconciliation.isClean()) << reconciliation.summary();
    second.lock();
}

} // namespace drawerRoundTripTest
