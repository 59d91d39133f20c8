#pragma once

#include "core/Attachments/VaultAttachmentStore.h"
#include "core/Database/SourceConnections.h"
#include "core/Model/StashCard.h"
#include "core/Repository/CardRepository.h"
#include "core/Sync/SyncDatabase.h"
#include "core/Sync/SyncEngine.h"
#include "core/Sync/SyncWriterRecord.h"
#include "core/Vault/Vault.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pelk::test {

// A writer record kept in memory; can fail its Nth save (counting from 1)
// or every load.
class MemoryWriterStorage final : public SyncWriterStorage {
public:
    Result<std::optional<SyncWriterRecord>> load() override;
    Status save(const SyncWriterRecord& record) override;

    std::optional<SyncWriterRecord> stored() const;
    void setStored(std::optional<SyncWriterRecord> record);
    int saves() const;
    // The save numbered `n` from now on fails, once.
    void failSave(int n);
    void failLoads(bool fail);

private:
    mutable std::mutex m_lock;
    std::optional<SyncWriterRecord> m_record;
    int m_saves = 0;
    int m_failAt = 0;
    bool m_failLoads = false;
};

// One device of a sync group: a real SQLCipher drawer opened through
// `Vault` in its own temporary folder with its root key in a keychain in
// memory, its repository, attachment store and register store, a writer
// record in memory and a clock the test moves.
class SyncTestDevice {
public:
    // The clock starts at the real time: the drawer stamps its changes by
    // the system clock, and a reader checks them against this one.
    explicit SyncTestDevice(std::string name = "Test Mac");
    ~SyncTestDevice();
    SyncTestDevice(const SyncTestDevice&) = delete;
    SyncTestDevice& operator=(const SyncTestDevice&) = delete;

    // Short waits for tests; the machine is loaded, so reads that should
    // succeed still get a generous limit.
    static SyncEngine::Timings quickTimings();

    // An engine of this device over `groupFolder`, its drawer bound to the
    // group and, unless `seeded` is false (a device joining), seeded.
    std::unique_ptr<SyncEngine> engine(const std::filesystem::path& groupFolder, const Uuid& group,
                                       const SecretBytes& syncKey, SyncReads& reads,
                                       SyncEngine::Checkpoint checkpoint = {},
                                       SyncEngine::Timings timings = quickTimings(), bool seeded = true);

    // A new card with one text field; returns its id.
    Uuid addCard(const std::string& title);
    // A card with an attachment whose sealed blob lies in the drawer.
    std::pair<Uuid, Uuid> addCardWithAttachment(const std::string& title, ByteView data);
    std::vector<std::string> titles();

    const std::string& name() const { return m_name; }
    const std::filesystem::path& folder() const { return m_dir.path(); }

    ManualClock clock;
    MemoryKeychain keychain;
    SourceConnections::Registry connections;
    std::unique_ptr<Vault> vault;
    std::optional<OpenedVault> opened;
    std::shared_ptr<CardRepository> repository;
    std::shared_ptr<VaultAttachmentStore> attachments;
    std::shared_ptr<SyncDatabase> database;
    std::shared_ptr<MemoryWriterStorage> writer = std::make_shared<MemoryWriterStorage>();
    SecretBytes wrapping;

private:
    TempDir m_dir;
    std::string m_name;
};

} // namespace pelk::test
