/*
 * Builds a complete sync service on test doubles, for tests that drive it step by step.
 * ServiceDevice ties a test device, its drawer, a scripted backup and in-memory stores to one
 * SyncService, while the test supplies the main queue, volumes, reads and dialogs. Work done off
 * the main thread is answered on the manual main queue, so a test has to drain it, with the
 * helpers at the end, before it looks at a result. The objects passed in are held by reference and
 * must outlive the device.
 */
#pragma once

#include "app/Design/Strings.h"
#include "app/Model/UntouchedSamples.h"
#include "app/Services/Sync/SyncService.h"

#include "core/Platform/FolderBookmark.h"
#include "core/Platform/Crypto.h"
#include "tests/doubles/FakeVolumes.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/SyncTestDevice.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/ManualSessionEvents.h"
#include "tests/doubles/app/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace pelk::test {

// A drawer of a test device as the sync service sees it: each unlock is a
// generation with its own cancellation and its own gate, which a lock closes.
class TestSyncDrawer final : public SyncDrawer {
public:
    explicit TestSyncDrawer(SyncTestDevice& device) : m_device(device) { }

    bool isUnlocked() const override { return m_unlocked; }
    std::int64_t generation() const override { return m_generation; }
    std::filesystem::path directory() const override { return m_device.folder() / "pelk"; }
    // Empty both when the drawer is locked and when the repository cannot give its revision, so a
    // caller cannot tell the two apart.
    std::optional<std::int64_t> revision() const override
    {
        if (!m_unlocked)
            return std::nullopt;
        auto revision = m_device.repository->revision();
        if (!revision)
            return std::nullopt;
        return *revision;
    }
    std::optional<Source> syncSource() const override
    {
        if (!m_unlocked)
            return std::nullopt;
        // The gate flag is captured by value as a shared pointer, not read through the drawer. A
        // source handed out before a lock therefore keeps its closed flag even after the next
        // unlock, which makes a new one. Entering gives a function to call on leaving; here it has
        // nothing to do.
        EntryGate enter = [open = m_gateOpen]() -> std::optional<std::function<void()>> {
            if (!open->load())
                return std::nullopt;
            return [] {};
        };
        // The generation and the cancellation belong to the unlock during which the source was
        // made.
        return Source{std::make_shared<SyncDatabase>(m_device.opened->queue(), std::move(enter)), m_device.attachments,
                      m_device.wrapping, m_generation, m_cancellation};
    }
    // A null admission is how the drawer refuses; refuseAdmission lets a test bring that about.
    std::shared_ptr<SourceConnections::Admission> admit() override
    {
        if (m_refuseAdmission)
            return nullptr;
        return m_device.connections.forFolder(directory())->admit();
    }
    void reloadAfterSync() override { ++reloads; }
    // Cards that cannot be loaded give an empty list, the same as a drawer without cards.
    std::vector<Uuid> cardIds() const override
    {
        std::vector<Uuid> ids;
        if (auto cards = m_device.repository->loadCards())
            for (const auto& card : *cards)
                ids.push_back(card.id);
        return ids;
    }
    std::vector<Uuid> untouchedSamples(const std::vector<Uuid>& cardIds,
                                       const std::unordered_set<Uuid>& fileIds) const override
    {
        auto cards = m_device.repository->loadCards();
        if (!cards)
            return {};
        return UntouchedSamples::find(cardIds, fileIds, *cards);
    }
    // Answers before it returns. Refused requests are counted as well, so a test can check that
    // the service asked.
    void unlock(std::function<void(bool)> completion) override
    {
        ++unlockRequests;
        if (m_allowUnlock)
            unlockAgain();
        completion(m_allowUnlock);
    }

    // Ends the current generation: running work is cancelled, the gate shuts for sources already
    // handed out, and the number moves on. A lock and an unlock take it from 1 to 2 to 3, so work
    // from before the lock can be told from work after it.
    void lock()
    {
        m_unlocked = false;
        m_cancellation->cancel();
        m_gateOpen->store(false);
        ++m_generation;
    }
    void unlockAgain()
    {
        m_unlocked = true;
        ++m_generation;
        // New objects, not the old ones reset: sources of the earlier generation share those and
        // must stay cancelled and shut.
        m_cancellation = std::make_shared<SessionCancellation>();
        m_gateOpen = std::make_shared<std::atomic<bool>>(true);
    }
    void refuseAdmission(bool refuse) { m_refuseAdmission = refuse; }
    void allowUnlock(bool allow) { m_allowUnlock = allow; }

    int reloads = 0;
    int unlockRequests = 0;

private:
    // Held by reference, so the device has to be created before the drawer and destroyed after it.
    SyncTestDevice& m_device;
    bool m_unlocked = true;
    std::int64_t m_generation = 1;
    std::shared_ptr<SessionCancellation> m_cancellation = std::make_shared<SessionCancellation>();
    std::shared_ptr<std::atomic<bool>> m_gateOpen = std::make_shared<std::atomic<bool>>(true);
    bool m_refuseAdmission = false;
    bool m_allowUnlock = true;
};

// Reads of chosen files held back until the test lets them go.
class HeldReads {
public:
    // Matches the bare file name, so files of the same name in different folders are held
    // together.
    void hold(std::string fileName)
    {
        std::lock_guard lock(m_mutex);
        m_held.insert(std::move(fileName));
    }
    void releaseAll()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held.clear();
        }
        // Notified after the mutex is free, so that a woken reader can take it at once.
        m_changed.notify_all();
    }
    // True once a held read is waiting.
    bool isBlocking() const { return m_blocking.load() > 0; }

    // The returned callback refers to this object, which must live as long as reads can be made
    // through it.
    SyncReads::Cloud cloud()
    {
        SyncReads::Cloud cloud;
        cloud.awaitLocal = [this](const std::filesystem::path& path) {
            std::unique_lock lock(m_mutex);
            if (!m_held.count(path.filename().string()))
                return;
            // Changed under the mutex but read by isBlocking without it, hence the atomic. The
            // count goes up before the wait, so a test that sees it knows the reader has found its
            // file held.
            ++m_blocking;
            // Waiting gives up the mutex, which lets releaseAll clear the set. The name is looked
            // up again after each wake, so a reader stays if its file is still held.
            m_changed.wait(lock, [&] { return !m_held.count(path.filename().string()); });
            --m_blocking;
        };
        return cloud;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_held;
    std::atomic<int> m_blocking{0};
};

// The automatic backup as a test scripts it: its password, whether it is on,
// and backups that finish when the test says.
class FakeSyncBackup final : public SyncBackup {
public:
    bool ready = true;
    std::string password = "backup password";
    // When set, a password change is refused with this error.
    std::optional<Error> refuseChange;
    std::vector<VaultArchive::SnapshotReason> backups;
    // Completions of backups not yet finished, oldest first. The list of reasons in backups keeps
    // its entries when these are taken out.
    std::vector<std::function<void(bool)>> pending;
    std::function<void(const std::string&)> onChanged;

    bool isReady() const override { return ready; }
    bool isCurrentPassword(const std::string& candidate) const override { return candidate == password; }
    Status checkPasswordChange() const override
    {
        if (refuseChange)
            return *refuseChange;
        return Status();
    }
    // Checks first, so a refused change leaves the password as it was and tells nobody.
    Status changePassword(const std::string& newPassword) override
    {
        PELK_TRY(checkPasswordChange());
        password = newPassword;
        if (onChanged)
            onChanged(newPassword);
        return Status();
    }
    void backUpNow(VaultArchive::SnapshotReason reason, std::function<void(bool)> then) override
    {
        backups.push_back(reason);
        pending.push_back(std::move(then));
    }
    std::vector<std::filesystem::path> forbiddenPlaces() const override { return {}; }
    void setOnPasswordChanged(std::function<void(const std::string&)> handler) override
    {
        onChanged = std::move(handler);
    }
    // Reports the oldest backup still running.
    void finishBackup(bool made)
    {
        // Taken out of the list before it is called, because the completion may ask for another
        // backup and so change the list. There must be a backup pending.
        auto then = pending.front();
        pending.erase(pending.begin());
        then(made);
    }
};

// What the service told, confirmed and asked, in order.
struct Dialogs {
    std::vector<std::pair<QString, QString>> told;
    std::vector<QString> confirmed;
    bool confirmAnswer = true;
    std::vector<bool> answers; // taken first, then `confirmAnswer`
    // Answers to the prompts, taken from the front. An empty entry, like an empty list, stands for
    // a prompt that was cancelled.
    std::vector<std::optional<std::string>> passwords;
    std::vector<QString> asked; // the messages of the password prompts
    std::optional<std::filesystem::path> folder;
    std::vector<Uuid> sampleCards;

    SyncService::Callbacks callbacks()
    {
        // The callbacks write to and read from this object, so it must outlive the service that
        // holds them.
        SyncService::Callbacks c;
        c.selectFolder = [this] { return folder; };
        c.tell = [this](const QString& title, const QString& message) { told.emplace_back(title, message); };
        // Records the title alone; the other two texts are dropped.
        c.confirm = [this](const QString& title, const QString&, const QString&) {
            confirmed.push_back(title);
            if (!answers.empty()) {
                bool answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            }
            return confirmAnswer;
        };
        // Serves both password prompts, so they share one list of answers and one log, in the
        // order they are asked.
        auto ask = [this](const QString&, const QString& message) -> std::optional<std::string> {
            asked.push_back(message);
            if (passwords.empty())
                return std::nullopt;
            auto next = passwords.front();
            passwords.erase(passwords.begin());
            return next;
        };
        c.askPassword = ask;
        c.askNewPassword = ask;
        c.samples = [this] { return std::pair<std::vector<Uuid>, std::set<Uuid>>(sampleCards, {}); };
        c.onJoined = [] {};
        c.whileWriting = [] {};
        c.showDiagnostics = [](const QString&) {};
        // Runs the job in place and reports its result before returning, so no queue has to be
        // drained for it.
        c.reading = [](const std::filesystem::path&, std::function<Status()> job, std::function<void(Status)> then) {
            then(job());
        };
        return c;
    }
};

// A device with a sync service over its drawer, in a group kept in a real
// shared folder.
struct ServiceDevice {
    ServiceDevice(const std::string& name, ManualMainQueue& queue, FakeVolumes& volumes, SyncReads& reads,
                  Dialogs& dialogs, std::string account = "vault-root-key")
        : device(name), drawer(device)
    {
        // Kept as a function so that restart can build the service again. The name and account are
        // copied, since it is called again after the constructor's arguments are gone; the other
        // captures are references into the test.
        m_make = [this, &queue, &volumes, &reads, &dialogs, name, account] {
            SyncService::Environment environment{drawer,
                                                 queue,
                                                 device.clock,
                                                 strings,
                                                 keychain,
                                                 defaults,
                                                 volumes,
                                                 reads,
                                                 backup,
                                                 sessionEvents,
                                                 account,
                                                 device.folder() / "tmp",
                                                 device.folder() / "container",
                                                 name,
                                                 dialogs.callbacks(),
                                                 SyncTestDevice::quickTimings(),
                                                 QStringList{"/home/tester"}};
            return std::make_unique<SyncService>(std::move(environment));
        };
        service = m_make();
    }

    // A new service over the same records, as at the next start.
    void restart()
    {
        // The old service is destroyed first. Assigning alone would build the new one while the
        // old one still worked on the same records.
        service.reset();
        service = m_make();
    }

    // Joins `group` the way set-up leaves a device: the drawer bound and
    // seeded (unless `seeded` is false: a device whose first round has yet
    // to read the group), the key stored and the record saved.
    void join(const std::filesystem::path& chosen, const Uuid& group, const SecretBytes& key, QString volumePath = "/",
              bool seeded = true)
    {
        // The drawer is bound to the group before it is seeded, and the record, which turns sync
        // on for the service, is saved last, once the key is in place.
        auto adopted = device.database->adopt(group, false);
        ASSERT_OK(adopted);
        if (seeded)
            ASSERT_OK(device.database->seed(device.clock.now()));
        ASSERT_OK(service->storeKey(key, group));
        auto bookmark = FolderBookmark::make(chosen);
        ASSERT_OK(bookmark);
        service->save(SyncService::Record{group, QByteArray::fromStdString(bookmark->encoded()),
                                          QString::fromStdString(chosen.string()), volumePath});
    }

    // The service's texts; the tests read them in English.
    const Strings strings{AppLanguage::english};
    SyncTestDevice device;
    TestSyncDrawer drawer;
    FakeSyncBackup backup;
    ManualSessionEvents sessionEvents;
    MemoryKeychain keychain;
    MemoryDefaults defaults;
    // Declared after everything it refers to, so it is destroyed before the drawer, the keychain
    // and the other members.
    std::unique_ptr<SyncService> service;

private:
    std::function<std::unique_ptr<SyncService>()> m_make;
};

// Drains the main queue until `done` holds; false after a minute.
template <class Done> bool drainUntil(ManualMainQueue& queue, Done done)
{
    // The limit is real time, not the queue's manual time, because the awaited work runs on real
    // threads.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        queue.runUntilIdle();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        // Gives other threads a chance to post their answers before the queue is run again.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Drains the main queue until no round runs and no job waits for its answer
// (a job keeps its start limit on the main queue until then).
inline bool settleWork(ManualMainQueue& queue, const SyncService& service)
{
    // Both conditions are needed: a job may wait for its answer while no round runs, and a round
    // may run without a job. A waiting job shows as a timer due within the start limit.
    return drainUntil(queue, [&] {
        return queue.waitingWithin(MainQueue::Seconds(SyncService::workStartLimit)) == 0
               && service.state().kind != SyncService::State::Kind::syncing;
    });
}

// Runs a job through `onWork` and drains the main queue until its answer.
template <class T> Result<T> workAnswer(ManualMainQueue& queue, SyncService& service, std::function<Result<T>()> job)
{
    std::optional<Result<T>> answer;
    service.onWork<T>(false, std::move(job), [&answer](Result<T> result) { answer.emplace(std::move(result)); });
    // The time limit turns a job that is never answered into an error the test can report, not a
    // hang.
    if (!drainUntil(queue, [&] { return answer.has_value(); }))
        return GenericError{"no answer within a minute"};
    return std::move(*answer);
}

// 32 bytes is the length a stored key must have to be read back.
inline SecretBytes newGroupKey() { return *Crypto::randomKey(32); }

} // namespace pelk::test
