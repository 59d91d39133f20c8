#pragma once

#include "core/Platform/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk {

class VaultAttachmentStore;

// Why a decrypted copy exists. The store treats every purpose alike.
enum class AttachmentPurpose { preview, openInApp, dragOut, clipboard };

// A decrypted copy of one attachment, in a folder of its own inside the
// store's plaintext folder. The file stays until `release()`, a plaintext
// purge or the store's purge or close. The store keeps a reference to every
// lease it hands out until it is released or purged, so a holder must call
// `release()` to have the copy removed sooner. Any thread.
class AttachmentLease {
public:
    using ReleaseFunction = std::function<void(AttachmentLease&)>;

    AttachmentLease(std::filesystem::path url, AttachmentPurpose purpose, ReleaseFunction onRelease);
    // Releases the lease when nobody else did.
    ~AttachmentLease();
    AttachmentLease(const AttachmentLease&) = delete;
    AttachmentLease& operator=(const AttachmentLease&) = delete;

    // The complete, closed copy.
    const std::filesystem::path& url() const { return m_url; }
    AttachmentPurpose purpose() const { return m_purpose; }

    // Runs the release function once, however many threads call it; later
    // calls do nothing.
    void release();

private:
    const std::filesystem::path m_url;
    const AttachmentPurpose m_purpose;
    std::mutex m_releaseLock; // guards m_onRelease
    ReleaseFunction m_onRelease;
};

// Keeps blob files from being deleted while a backup or an export reads
// them: a forget of a covered blob waits until no hold covers it any more.
// Covers every blob until narrowed. Released by `release()`, by dropping the
// last reference, or by closing the store. Any thread.
class AttachmentHold {
public:
    // What a hold protects: every blob, or only the listed ones.
    struct Coverage {
        bool all = true;
        std::set<Uuid> only{};

        bool covers(const Uuid& id) const { return all || only.count(id) != 0; }
    };

    ~AttachmentHold();
    AttachmentHold(const AttachmentHold&) = delete;
    AttachmentHold& operator=(const AttachmentHold&) = delete;

    const Uuid& token() const { return m_token; }

    // From now on protects exactly these blobs; deferred deletions no hold
    // covers any more happen at once.
    void narrow(const std::set<Uuid>& ids);
    // Removes the hold and carries out the deletions it was keeping back.
    void release();

private:
    friend class VaultAttachmentStore;
    struct Passkey { };

public:
    AttachmentHold(Passkey, std::weak_ptr<VaultAttachmentStore> store) : m_store(std::move(store)) { }

private:
    std::weak_ptr<VaultAttachmentStore> m_store;
    const Uuid m_token = Uuid::random();
};

// What one reconciliation of blob files against attachment rows found.
struct AttachmentReconciliation {
    // Blob files no row names; removed.
    std::vector<Uuid> orphanedBlobs{};
    // Rows without a readable blob file.
    std::vector<Uuid> missingBlobs{};

    bool isClean() const { return orphanedBlobs.empty() && missingBlobs.empty(); }
    // "<n> orphaned blob(s) removed, <m> attachment(s) with no file"
    std::string summary() const;
};

} // namespace pelk
