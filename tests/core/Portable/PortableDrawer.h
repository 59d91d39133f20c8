/*
 * Gives the export and import tests a working vault whose whole state lives under one temporary
 * directory. Construction makes the scratch directory and the vault, then unlocks it, which fills
 * the queue, repository and store that the helpers rely on; locking empties them again. Helpers
 * such as source and keep therefore need an unlocked drawer, and a test that replaces the vault on
 * disk locks first and unlocks afterwards to see the new content.
 */
#pragma once

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Backup/BackupSource.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/ContentType.h"
#include "core/Portable/PortableExporter.h"
#include "core/Portable/PortableImporter.h"
#include "core/Repository/CardRepository.h"
#include "core/Restore/VaultRestore.h"
#include "core/Vault/Vault.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace pelk::test::portable {

// A real drawer in a temporary folder: the vault under a memory keychain,
// its repository and its attachment store, opened and shut as the
// application does.
struct Drawer {
    // Declared first because the two paths below are built from it, and so that it is destroyed
    // last, after the vault and store that work inside it.
    TempDir dir;
    std::filesystem::path folder = dir / "pelk";
    std::filesystem::path temporaryRoot = dir / "tmp";
    MemoryKeychain keychain;
    SourceConnections::Registry connections;
    std::unique_ptr<Vault> vault;
    std::optional<OpenedVault> opened;
    std::shared_ptr<DatabaseQueue> queue;
    std::shared_ptr<CardRepository> repository;
    std::shared_ptr<VaultAttachmentStore> store;

    Drawer()
    {
        std::filesystem::create_directories(temporaryRoot);
        vault = std::make_unique<Vault>(folder, KeyManager(keychain), VaultSchema::Plan::current(systemClock()),
                                        connections, SystemClock::shared());
        unlock();
    }
    ~Drawer() { lock(); }

    // ASSERT macros return from a void function, so this work cannot sit in the constructor
    // itself. Each step feeds a later one: the opened vault yields the queue, the queue the
    // repository, and the store needs that repository plus the attachment key.
    void unlock()
    {
        auto opening = vault->open();
        ASSERT_TRUE(opening.ok()) << opening.error().description();
        opened.emplace(std::move(*opening));
        queue = opened->queue();
        auto made = makeRepository(queue);
        ASSERT_TRUE(made.ok()) << made.error().description();
        repository = *made;
        auto key = opened->attachmentKey();
        ASSERT_TRUE(key.ok());
        store = VaultAttachmentStore::make(folder, connections, *key, repository, temporaryRoot);
    }

    void lock()
    {
        // Makes a second call do nothing, so the destructor can run after a test has already
        // locked the drawer.
        if (!opened)
            return;
        if (store)
            store->close();
        // The store and repository handles go before the vault is shut, in the reverse of the
        // order in which unlock made them.
        store.reset();
        repository.reset();
        (void)opened->shut();
        opened.reset();
        queue.reset();
    }

    BackupSource source() const { return BackupSource::make(*opened, store).value(); }

    // The returned wrappedKey has to go to repository->insert together with the card that lists
    // the attachment.
    KeptAttachment keep(const Bytes& bytes, const std::string& fileName)
    {
        auto kept = store->keep(bytes, fileName, ContentType::data(), fileName);
        EXPECT_TRUE(kept.ok()) << kept.error().description();
        return *kept;
    }

    // Writes past the repository, so a test can force a row into a state directly, such as a blank
    // wrappedKey.
    Status sql(const std::string& statement)
    {
        return queue->write([&](Database& db) { return db.execute(statement); });
    }

    // Names beside the drawer: staging folders and records show here.
    std::set<std::string> besideDrawer() const
    {
        // Looks one level deep, so files inside the vault folder or the temporary root do not show
        // up here.
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }

    Result<std::unique_ptr<PortableExporter>> exporter(PortableExporter::IsCancelled isCancelled = {})
    {
        return PortableExporter::create(source(), connections, SystemClock::shared(), temporaryRoot, isCancelled);
    }

    // Passes an empty set of ids to avoid; a test that needs such a set calls
    // PortableImporter::prepare itself.
    Result<std::shared_ptr<StagedRestore>> import(const std::filesystem::path& archive,
                                                  std::string_view archivePassword,
                                                  const PortableImporter::Seams& seams = {},
                                                  PortableImporter::IsCancelled isCancelled = {},
                                                  PortableImporter::Progress progress = {})
    {
        return PortableImporter::prepare(*vault, archive, archivePassword, {}, isCancelled, progress, seams);
    }
};

} // namespace pelk::test::portable
