/*
 * Sets up a working drawer on disk for backup tests, with the keychain alone kept in memory. The
 * constructor opens the vault, makes the repository from its queue and then the store from the
 * repository and the attachment key; the destructor lets go in the opposite order. Tests put
 * content in through addAttachment() and give source() to a job.
 */
#pragma once

// A live drawer for backup jobs to read: a real vault in a fresh folder,
// its repository and attachment store, and cards with attachments.
#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Backup/BackupSource.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/ContentType.h"
#include "core/Model/DrawerFiles.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/Vault.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

#include <optional>
#include <string>

namespace pelk::test {

// Members are destroyed in reverse order, so the temporary folder, the keychain and the connection
// registry outlive the vault that was built on them.
struct LiveDrawer {
    TempDir tmp;
    MemoryKeychain keychain;
    SourceConnections::Registry connections;
    std::unique_ptr<Vault> vault;
    std::optional<OpenedVault> opened;
    std::shared_ptr<CardRepository> repository;
    std::shared_ptr<VaultAttachmentStore> store;

    LiveDrawer()
    {
        vault = std::make_unique<Vault>(tmp / "pelk", KeyManager(keychain), VaultSchema::Plan::current(systemClock()),
                                        connections, SystemClock::shared());
        auto open = vault->open();
        EXPECT_TRUE(open.ok()) << open.error().description();
        opened.emplace(std::move(*open));
        auto repo = makeRepository(opened->queue());
        EXPECT_TRUE(repo.ok()) << repo.error().description();
        repository = *repo;
        store = VaultAttachmentStore::make(directory(), connections, opened->attachmentKey().value(), repository,
                                           tmp / "tmp");
    }

    ~LiveDrawer()
    {
        // The store was given the repository, and the repository the vault's queue, so both go
        // before the vault is shut.
        store.reset();
        repository.reset();
        (void)opened->shut();
    }

    std::filesystem::path directory() const { return tmp / "pelk"; }
    std::filesystem::path blob(const Uuid& id) const { return directory() / DrawerFiles::attachments / id.upper(); }

    BackupSource source() const { return BackupSource::make(*opened, store).value(); }

    // Reads 1 while the drawer's own connection is the only one, so a job that failed to close its
    // connection would raise the number.
    std::int64_t admitted() const { return connections.forFolder(directory())->count(); }

    // One card holding one attachment with `text` as its content.
    Uuid addAttachment(const std::string& text, const std::string& fileName = "note.txt")
    {
        // Keeping comes first, because it produces the attachment record and the wrapped key that
        // the insert below stores with the card.
        auto kept = store->keep(asBytes(text), fileName, ContentType::plainText(), "Note");
        EXPECT_TRUE(kept.ok()) << kept.error().description();
        StashCard card;
        card.id = Uuid::random();
        card.title = "Card " + fileName;
        card.attachments.push_back(kept->attachment);
        card.createdAt = Date{1700000000.0};
        auto inserted = repository->insert(card, {{kept->attachment.id, kept->wrappedKey}});
        EXPECT_TRUE(inserted.ok()) << inserted.error().description();
        return kept->attachment.id;
    }
};

} // namespace pelk::test
