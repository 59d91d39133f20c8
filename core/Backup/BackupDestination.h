#pragma once

#include "core/Backup/BackupCloudFiles.h"
#include "core/Backup/BackupFolder.h"
#include "core/Backup/BackupIndex.h"
#include "core/Backup/VerificationLedger.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/SerialQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pelk {

// The clean-up's reads of cloud-only snapshots (core/Backup/BackupJobs).
struct BackupCloudReads;

// The one live object that stands for one backup folder: it owns the serial
// queue every file operation on the folder runs on, knows where the folder's
// ledger lives, counts the bytes the running backup copied, and carries the
// availability test of a folder that can go away. Destinations come from a
// `BackupDestination::Registry`, so two parts of the application that name
// one folder always share one queue.
class BackupDestination : public std::enable_shared_from_this<BackupDestination> {
public:
    using Availability = std::function<bool()>;
    using IsDataless = std::function<bool(const std::filesystem::path&)>;
    using Download = std::function<Status(const std::filesystem::path&)>;

    static constexpr double defaultDownloadTimeout = 300;
    static constexpr std::string_view queuePrefix = "pelk.backup.";

    // How the folder's cloud-only placeholders are told and brought down,
    // fixed for every destination a registry makes (tests script them).
    struct Cloud {
        IsDataless isDataless = BackupCloudFiles::isDataless;
        Download download = BackupCloudFiles::download;
        double downloadTimeout = defaultDownloadTimeout;
    };

    // The process's table of destinations, keyed by the folder's
    // standardised path. Entries are added or replaced, never removed. The
    // composition root owns one and hands it to whoever needs destinations;
    // answers to the main thread go through `mainQueue`.
    class Registry {
    public:
        // With the system's cloud operations.
        explicit Registry(MainQueue& mainQueue);
        Registry(MainQueue& mainQueue, Cloud cloud);
        Registry(const Registry&) = delete;
        Registry& operator=(const Registry&) = delete;

        // The destination of `folder`, made on first request. With
        // `renewLedger` and another ledger file, a new object replaces the
        // registered one and shares its queue; whoever holds the old one
        // keeps it working with its own ledger file.
        std::shared_ptr<BackupDestination> forFolder(const BackupFolder& folder, const std::filesystem::path& ledgerURL,
                                                     bool renewLedger = false);
        // The registered destination, or none; makes nothing.
        std::shared_ptr<BackupDestination> existing(const BackupFolder& folder) const;

    private:
        MainQueue* m_mainQueue;
        const Cloud m_cloud;
        mutable std::mutex m_lock;
        std::map<std::string, std::shared_ptr<BackupDestination>> m_destinations;
    };

    BackupDestination(const BackupDestination&) = delete;
    BackupDestination& operator=(const BackupDestination&) = delete;

    const BackupFolder& folder() const { return m_folder; }
    const std::filesystem::path& ledgerURL() const { return m_ledgerURL; }
    // Shared with any object that replaced this one in the registry.
    SerialQueue& queue() const { return *m_queue; }

    // Runs `body` on the folder's queue and returns what it returns; inline
    // when already on the queue, so operations may call each other.
    template <class F> auto serially(F&& body) -> std::invoke_result_t<F&>
    {
        return m_queue->sync(std::forward<F>(body));
    }

    Availability availability() const;
    void setAvailability(Availability test);
    // The current test's answer; the test runs outside the lock, so a slow
    // one holds nobody up.
    bool isAvailable() const;

    // Bytes written into the folder's blobs by the running (or last) backup.
    std::int64_t copiedBytes() const;
    void resetCopiedBytes();
    void addCopiedBytes(std::int64_t bytes);

    // The registry's cloud operations.
    const IsDataless& isDataless() const { return m_cloud.isDataless; }
    const Download& downloadSnapshot() const { return m_cloud.download; }
    double downloadTimeout() const { return m_cloud.downloadTimeout; }

    // Blob and snapshot files that are cloud-only placeholders. Runs on the
    // caller's thread, beside whatever the queue does.
    int cloudOnlyCount() const;

    // The folder's ledger as stored, or an empty one; read on the queue.
    VerificationLedger ledger() const;
    // "backup.json" read on the queue: none when absent, else
    // BackupError::damagedIndex.
    [[nodiscard]] Result<std::optional<BackupIndex>> index() const;

    // Later, on the queue; failures are ignored.
    void forgetLedger();
    void forgetRecordedRevision();
    // Later, on the queue: drops the last-backup record when its snapshot
    // is gone, then tells `then` on the main thread whether it did.
    void forgetBackupIfSnapshotGone(std::function<void(bool)> then);

    // Whether the snapshot the last backup named (or, with no name, every
    // snapshot) is gone for good. Only a folder that is reachable (the
    // availability test answers true and the "pelk Backups" folder above the
    // writer folder is a real directory) can say so, and then only by "no
    // such file": an unmounted disk or a denied folder keeps the record.
    bool snapshotIsGone(const std::optional<std::string>& name) const;

    // Cloud reads that outlive the clean-up that started them; touched only
    // on the queue, made by the first clean-up that needs them.
    std::shared_ptr<BackupCloudReads>& cloudReads() { return m_cloudReads; }

private:
    BackupDestination(BackupFolder folder, std::filesystem::path ledgerURL, std::shared_ptr<SerialQueue> queue,
                      MainQueue& mainQueue, Cloud cloud);

    BackupFolder m_folder;
    std::filesystem::path m_ledgerURL;
    std::shared_ptr<SerialQueue> m_queue;
    MainQueue* m_mainQueue;

    mutable std::mutex m_availabilityLock;
    Availability m_available;

    mutable std::mutex m_progressLock;
    std::int64_t m_progressBytes = 0;

    const Cloud m_cloud;

    std::shared_ptr<BackupCloudReads> m_cloudReads;
};

} // namespace pelk
