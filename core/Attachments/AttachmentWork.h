#pragma once

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

namespace pelk {

class VaultAttachmentStore;

// One admitted piece of attachment work: it holds an admission of the
// drawer folder (so a restore waits for it), remembers the store generation
// it was admitted in (so a purge ends it without a list of jobs), owns the
// temporary paths it registered (deleted when it ends), and carries a
// cancellation flag its caller may set.
//
// Made only by `VaultAttachmentStore::beginWork`. Call `finish()` in every
// outcome; dropping the last reference finishes it as well. Any thread.
class AttachmentWork : public std::enable_shared_from_this<AttachmentWork> {
public:
    // `intake` writes blobs or proves them without yielding plaintext;
    // `plaintext` yields decrypted bytes and ends with a plaintext purge.
    enum class Kind { intake, plaintext };

    ~AttachmentWork();
    AttachmentWork(const AttachmentWork&) = delete;
    AttachmentWork& operator=(const AttachmentWork&) = delete;

    Kind kind() const { return m_kind; }
    const Uuid& id() const { return m_id; }
    // The store's wrapping key as it was at admission; every wrap and unwrap
    // of this work uses this copy.
    const SecretBytes& wrappingKey() const { return m_wrappingKey; }
    std::uint64_t epoch() const { return m_epoch; }
    std::uint64_t plaintextEpoch() const { return m_plaintextEpoch; }

    // True once cancelled or finished, once the store is gone, or once the
    // store no longer accepts the work (purged, plaintext purged, closed).
    // Takes the store lock: never poll while holding it.
    bool isCancelled() const;
    // Asks the work to stop at its next poll; it stays registered and
    // admitted until `finish()`.
    void cancel();
    // Unregisters the work, deletes its temporary paths and releases its
    // admission. Later calls do nothing.
    void finish();

private:
    friend class VaultAttachmentStore;
    struct Passkey { };

public:
    AttachmentWork(Passkey, std::weak_ptr<VaultAttachmentStore> store, Kind kind, std::uint64_t plaintextEpoch,
                   std::uint64_t epoch, SecretBytes wrappingKey,
                   std::shared_ptr<SourceConnections::Admission> admission);

private:
    std::weak_ptr<VaultAttachmentStore> m_store;
    Uuid m_id = Uuid::random();
    Kind m_kind;
    std::uint64_t m_plaintextEpoch;
    std::uint64_t m_epoch;
    SecretBytes m_wrappingKey;
    std::shared_ptr<SourceConnections::Admission> m_admission;
    mutable std::mutex m_stateLock; // guards the two flags
    bool m_stopped = false;
    bool m_ended = false;
};

// A kept attachment whose blob still lies under its temporary name. Valid
// only while its work is accepted: publishing moves the blob to its final
// name; finishing the work first deletes it.
struct PreparedAttachment {
    KeptAttachment kept{};
    // The partial blob; for the store's own use.
    std::filesystem::path temporary{};
    std::shared_ptr<AttachmentWork> work{};
};

} // namespace pelk
