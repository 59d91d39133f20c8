#pragma once

#include "app/Model/AttachmentActivityRegistry.h"
#include "app/Model/Store.h"
#include "app/Model/ThumbnailCache.h"

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/ContentType.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/Vault.h"

#include "tests/app/Design/LanguageFixture.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pelk::test {

// A new card made through the store, with these fields saved into it.
inline SharedCard addCard(Store& store, const std::string& title, std::vector<StashField> fields = {})
{
    const SharedCard made = store.createCard(title);
    EXPECT_TRUE(made);
    if (!made)
        return made;
    if (!fields.empty()) {
        StashCard edited = *made;
        edited.fields = std::move(fields);
        EXPECT_TRUE(store.save(edited));
    }
    return store.card(made->id);
}

// Remembers what the store told the attachment activities; its intake queue
// is a real one.
class RecordingActivities final : public AttachmentActivityRegistry {
public:
    struct Progress {
        Uuid id;
        std::int64_t bytes;
        bool onMainThread;
    };

    void purge() override { ++purges; }
    void releasePrepared() override { ++releases; }
    void cancelAttachment(const Uuid& id) override { cancelled.push_back(id); }
    void beginIntake(Activity activity) override { begun.push_back(std::move(activity)); }
    void intakeProgress(const Uuid& id, const std::shared_ptr<AttachmentWork>&, std::int64_t bytes) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_progress.push_back({id, bytes, std::this_thread::get_id() == m_mainThread});
        }
        if (onProgress)
            onProgress(bytes);
    }
    void endIntake(const Uuid& id) override { ended.push_back(id); }
    SerialQueue& intakeQueue() override { return m_intakeQueue; }

    // Returns once every job already on the intake queue has run.
    void drainIntakes()
    {
        m_intakeQueue.sync([] {});
    }
    std::vector<Progress> progress() const
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }

    int purges = 0;
    int releases = 0;
    std::vector<Uuid> cancelled;
    std::vector<Activity> begun;
    std::vector<Uuid> ended;
    // Called on the intake queue after each progress report.
    std::function<void(std::int64_t bytes)> onProgress;

private:
    mutable std::mutex m_mutex;
    std::vector<Progress> m_progress;
    std::thread::id m_mainThread = std::this_thread::get_id();
    SerialQueue m_intakeQueue{"pelk.attachment-intake"};
};

// Makes thumbnail caches that remember what the store told them.
struct RecordingThumbnails {
    struct Log {
        int made = 0;
        int purges = 0;
        std::vector<std::vector<Uuid>> forgotten;
    };
    class Cache final : public ThumbnailCache {
    public:
        explicit Cache(std::shared_ptr<Log> log) : m_log(std::move(log)) { }
        void purge() override { ++m_log->purges; }
        void forget(const std::vector<Uuid>& ids) override { m_log->forgotten.push_back(ids); }

    private:
        std::shared_ptr<Log> m_log;
    };

    ThumbnailCache::Factory factory()
    {
        return [log = log](const std::shared_ptr<AttachmentStore>&) {
            ++log->made;
            return std::make_shared<Cache>(log);
        };
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
};

// The store's notifications in the order they came, while it lives.
struct StoreEvents {
    explicit StoreEvents(Store& store)
    {
        QObject::connect(&store, &Store::reloadedAfterSync, &receiver,
                         [this] { names.push_back("reloadedAfterSync"); });
        QObject::connect(&store, &Store::attachmentsRemoved, &receiver, [this](const std::vector<Uuid>& ids) {
            names.push_back("attachmentsRemoved");
            removed.push_back(ids);
        });
        QObject::connect(&store, &Store::liveCardsChanged, &receiver, [this] { ++liveChanges; });
        QObject::connect(&store, &Store::trashedChanged, &receiver, [this] { ++trashChanges; });
        QObject::connect(&store, &Store::overwrittenChanged, &receiver, [this] { ++overwrittenChanges; });
    }
    std::vector<std::string> names; // the two notifications
    std::vector<std::vector<Uuid>> removed;
    int liveChanges = 0;
    int trashChanges = 0;
    int overwrittenChanges = 0;
    QObject receiver; // last: the connections go first
};

// A store over a real drawer in a fresh folder: the SQLCipher database
// opened through `Vault` with a keychain in memory, its repository and its
// attachment store, as an unlock makes them. Time stands still until a test
// moves it, and nothing posted to the main queue runs until a test runs it;
// texts are English.
class StoreFixture : public LanguageFixture {
protected:
    void TearDown() override
    {
        store.close();
        lock();
        LanguageFixture::TearDown();
    }

    // Opens the drawer (creating it the first time) without loading the store.
    void unlock()
    {
        vault = std::make_unique<Vault>(dir / "pelk", KeyManager(keychain),
                                        VaultSchema::Plan::current(sharedClock(clock)), connections, clock);
        auto opening = vault->open();
        ASSERT_OK(opening);
        openedVault.emplace(std::move(*opening));
        auto made = makeRepository(openedVault->queue(), clock);
        ASSERT_OK(made);
        repository = *made;
        auto key = openedVault->attachmentKey();
        ASSERT_OK(key);
        attachments = VaultAttachmentStore::make(dir / "pelk", connections, *key, repository, dir / "tmp");
    }

    void lock()
    {
        attachments.reset();
        repository.reset();
        if (openedVault)
            (void)openedVault->shut();
        openedVault.reset();
        vault.reset();
    }

    // Unlocks and loads the store.
    void open()
    {
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_OK(store.load(repository, attachments));
    }

    // The store closed, the drawer locked and unlocked, the store loaded again.
    void reopen()
    {
        store.close();
        lock();
        ASSERT_NO_FATAL_FAILURE(open());
    }

    // SQL behind the store's back, as another device's sync writes it.
    template <class... A> void exec(const std::string& sql, A&&... args)
    {
        auto status =
            repository->queue()->write([&](Database& db) { return db.execute(sql, std::forward<A>(args)...); });
        ASSERT_OK(status);
    }
    template <class... A> std::optional<std::int64_t> integer(const std::string& sql, A&&... args)
    {
        auto value =
            repository->queue()->read([&](Database& db) { return db.scalarInt64(sql, std::forward<A>(args)...); });
        EXPECT_OK(value);
        return value.ok() ? *value : std::nullopt;
    }

    static StashField field(std::string name, std::string value)
    {
        return StashField{.id = Uuid::random(), .name = std::move(name), .value = std::move(value)};
    }
    StashCard card(std::string title, std::vector<StashField> fields = {})
    {
        return StashCard{
            .id = Uuid::random(), .title = std::move(title), .fields = std::move(fields), .createdAt = clock.now()};
    }

    // A sealed blob with its row on a new card stored behind the store.
    KeptAttachment keep(const std::string& bytes, const std::string& name = "scan.pdf")
    {
        auto kept = attachments->keep(asBytes(bytes), name, ContentType::pdf(), "Scan");
        EXPECT_OK(kept);
        return *kept;
    }
    // Stores a card with these attachments; their wrapped keys come along.
    void insert(StashCard stored, const std::vector<KeptAttachment>& files = {})
    {
        CardRepository::WrappedKeys keys;
        for (const auto& file : files) {
            stored.attachments.push_back(file.attachment);
            keys[file.attachment.id] = file.wrappedKey;
        }
        ASSERT_OK(repository->insert(stored, keys));
    }
    bool hasBlob(const Uuid& id) const { return std::filesystem::exists(attachments->root() / id.upper()); }

    // The stored copy of a card, read past the store.
    StashCard stored(const Uuid& id)
    {
        auto all = repository->queue()->read([](Database& db) { return CardRepository::cards(db); });
        EXPECT_OK(all);
        for (auto& c : *all) {
            if (c.id == id)
                return c;
        }
        ADD_FAILURE() << "no stored card " << id.upper();
        return {};
    }

    std::vector<Uuid> liveIDs() const
    {
        std::vector<Uuid> ids;
        for (const auto& c : *store.liveCards())
            ids.push_back(c->id);
        return ids;
    }
    std::vector<Uuid> trashedIDs() const
    {
        std::vector<Uuid> ids;
        for (const auto& t : *store.trashed())
            ids.push_back(t->id());
        return ids;
    }

    TempDir dir;
    MemoryKeychain keychain;
    ManualClock clock{Date{1'700'000'000.0}};
    SourceConnections::Registry connections;
    ManualMainQueue mainQueue; // before the activities: their intake jobs post to it
    RecordingActivities activities;
    RecordingThumbnails thumbnails;
    std::unique_ptr<Vault> vault;
    std::optional<OpenedVault> openedVault;
    std::shared_ptr<CardRepository> repository;
    std::shared_ptr<VaultAttachmentStore> attachments;
    Store store{clock, strings, mainQueue, &activities, thumbnails.factory()};
};

} // namespace pelk::test
