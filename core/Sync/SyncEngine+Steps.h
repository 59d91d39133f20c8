#pragma once

// The steps of a sync round, one by one. The round and the tests use them;
// the application never includes this header.

#include "core/Sync/SyncEngine.h"
#include "core/Sync/SyncOwnListing.h"
#include "core/Sync/SyncStamp.h"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk {

class SyncEngineSteps {
public:
    explicit SyncEngineSteps(SyncEngine& engine) : m_engine(engine) { }

    // Stamp order of generations; an absent stamp comes first.
    static std::strong_ordering order(const std::optional<SyncStamp>& a, const std::optional<SyncStamp>& b);
    // The highest reader format the present (not left) devices ask for.
    static std::optional<std::int64_t> required(const std::map<Uuid, SyncDeviceInfo>& infos);

    // During a round the round's cancellation test; false otherwise.
    void setStopped(std::function<bool()> stopped) { m_engine.m_stopped = std::move(stopped); }
    bool stopped() const { return m_engine.m_stopped && m_engine.m_stopped(); }

    // Paths. A number past 16 digits is refused: no listing reads it back.
    Result<std::filesystem::path> logURL(const Uuid& device, std::int64_t number, std::string_view subfolder) const;
    std::filesystem::path blobURL(const Uuid& device, ByteView digest) const;
    std::filesystem::path deviceFolder(const Uuid& device) const;
    // The device folders of the group, ascending.
    Result<std::vector<Uuid>> devices() const;
    // A timed read polling the engine's stop test.
    SyncReads::Answer readFile(const std::filesystem::path& url, double timeout, std::size_t limit) const;
    // The timed read, answered from the engine's file memory while the file
    // keeps the identity it had when last read whole.
    SyncReads::Answer rememberedRead(const std::filesystem::path& url, double timeout, std::size_t limit,
                                     const std::function<bool()>& isCancelled);
    // What `classify` compares for one of this device's files: none when
    // nothing came in time, one zero byte for a file refused or not sealed
    // whole, else the file's digest. Kept in the file memory as above.
    std::optional<Bytes> ownFileDigest(const std::filesystem::path& url);
    // Every later read goes to the files again.
    void forgetFiles()
    {
        m_engine.m_files.clear();
        m_engine.m_heldBlobs.reset();
    }

    // Makes `folder` and every folder between it and `groupFolder`, and
    // refuses (linkInFolder) any of them that is a link or no folder: what
    // this device writes never follows a link another member placed.
    static Status ownFolder(const std::filesystem::path& groupFolder, const std::filesystem::path& folder);
    // The same for the folder `url` lies in.
    Status ownFolderOf(const std::filesystem::path& url) const;

    // Writer record and this device's folder.
    Result<SyncWriterRecord> currentRecord();
    [[nodiscard]] Status prepare(const SyncWriterRecord& record);
    struct Recovery {
        SyncWriterRecord record;
        bool unresolved = false;
        bool foreign = false;
    };
    Result<Recovery> recover(SyncWriterRecord record);
    Result<SyncOwnListing::Verdict> classify(const SyncWriterRecord& record);
    Result<SyncWriterRecord> send(SyncWriterRecord record, SyncRoundReport& report,
                                  const std::function<bool()>& isCancelled);
    bool writtenWhole(ByteView data, std::int64_t log, const Uuid& device) const;

    // Reading other devices.
    [[nodiscard]] Status read(const SyncWriterRecord& record, SyncRoundReport& report,
                              const std::function<bool()>& isCancelled);
    // The round's clock problems told as the clocks stand (SyncClocks),
    // once the round has read the other devices; the problems as they are
    // before that.
    std::vector<SyncProblem> judgeClocks(const std::vector<SyncProblem>& problems);
    // `gaveUp`, when given, is set when a snapshot of the device was
    // reported damaged: what it would have bridged is not waited for.
    Result<std::optional<std::int64_t>> readSnapshot(const Uuid& device, std::int64_t cursor, std::int64_t seen,
                                                     const SyncWriterRecord& record,
                                                     const std::optional<SyncStamp>& generation,
                                                     SyncRoundReport& report, bool* gaveUp = nullptr);

    // Snapshots of this device.
    Result<SyncWriterRecord> snapshotIfDue(SyncWriterRecord record, SyncRoundReport& report);
    Result<SyncWriterRecord> writeSnapshot(SyncWriterRecord record, SyncRoundReport& report);

    // Blobs.
    Result<bool> ensureUploaded(const Uuid& id, ByteView digest, const Uuid& device);
    [[nodiscard]] Status download(SyncRoundReport& report, const std::function<bool()>& isCancelled);
    void collectBlobs(const Uuid& device, const std::set<Bytes>& live);
    void forgetDeletedBlobs();

    // Survey and membership.
    struct DeviceSurvey {
        std::map<Uuid, SyncDeviceInfo> infos;
        bool unresolved = false;
        std::vector<Uuid> damaged;
        // Members whose description arrived but does not open, within the
        // grace: only their files wait.
        std::set<Uuid> held;
        // For each held member, when the wait for its writer ends.
        std::map<Uuid, Date> heldUntil;
        bool ownDamaged = false;
    };
    DeviceSurvey surveyDevices(const std::function<bool()>& isCancelled);
    // "group.json" as a round or an operation reads it. One that arrived and
    // does not decode is damage: it reads as the last good copy of this
    // group, which is written back in its place when this device has one
    // (never over a file merely absent or still arriving, and never a text
    // this device did not read).
    struct GroupRead {
        std::optional<SyncGroupInfo> info; // none when absent, or damaged without a good copy
        bool damaged = false;
        bool repaired = false;
    };
    GroupRead readGroup(const std::function<bool()>& isCancelled);
    // noGroup, groupDamaged, newerFormat, notReady (descriptions still
    // arriving) or heldByDamage (one arrived damaged, within the grace).
    [[nodiscard]] Status requireGroup();
    std::optional<SyncProblem> newerGroup(const SyncGroupInfo& info, const std::function<bool()>& isCancelled);
    Date firstSighting(const std::string& key);
    void forgetSighting(const std::string& key);

    // Key wraps.
    struct WrapScan {
        std::vector<SyncKeyWrap> wraps; // listing order
        std::vector<SyncStamp> pending; // there by name, not readable yet
        bool unlisted = false;
    };
    static WrapScan scanWraps(SyncReads& reads, const std::filesystem::path& groupFolder, Date now, double timeout,
                              const std::function<bool()>& isCancelled = {});
    // The same, each wrap file read through `read`.
    using WrapRead = std::function<SyncReads::Answer(const std::filesystem::path&)>;
    static WrapScan scanWraps(const WrapRead& read, const std::filesystem::path& groupFolder, Date now);
    // Through the engine's file memory.
    WrapScan scanWraps(bool cancellable = true);
    static Status writeWrap(const std::filesystem::path& groupFolder, const Uuid& group, ByteView syncKey,
                            std::string_view password, const SyncStamp& rotation, const Uuid& writer,
                            std::uint32_t rounds);
    // The wrap in force once no pending wrap may be newer; notReady else.
    Result<std::optional<SyncKeyWrap>> readyWrap();
    // Removes stale wraps and names the devices an old password still opens.
    std::vector<SyncProblem> wrapProblems(const SyncWriterRecord& record);

    // The round's steps after `round` set the stop test, and the part after
    // the drawer was first read, which ends with "round.finishing".
    [[nodiscard]] Status roundSteps(SyncRoundReport& report, const std::function<bool()>& isCancelled);
    [[nodiscard]] Status roundWork(SyncRoundReport& report, const std::function<bool()>& isCancelled);
    // Notes the cursors as the round ends (the engine's read mark).
    [[nodiscard]] Status markReads();
    // The cursors a log of `registers` carries: those of the read mark, when
    // every value was written after it (none else: the reader then keeps
    // every value of its own the log replaces). `cursors` are the drawer's
    // now.
    std::optional<std::map<std::string, std::int64_t>> readBefore(const std::vector<SyncRegister>& registers,
                                                                  const Uuid& self,
                                                                  const std::map<Uuid, std::int64_t>& cursors) const;
    // The apply of nothing that closes a round.
    [[nodiscard]] Status project(const SyncWriterRecord& record, SyncRoundReport& report);

    // Restores of every device: publishing one.
    struct RestoreFile {
        enum class Kind { ready, waiting, invalid };
        Kind kind = Kind::waiting;
        SyncRestoreNotice notice; // ready
    };
    // Epochs of the group's restore files, newest first; devices whose
    // folder could not be listed go into `unlisted`.
    Result<std::vector<SyncStamp>> restoreCandidates(std::set<Uuid>& unlisted);
    RestoreFile openRestore(const SyncStamp& epoch, SyncRoundReport& report);
    // The round's settling of this device's restore state (writer record's
    // `restoring` against the drawer's mark). Absent: the round ends here.
    Result<std::optional<SyncWriterRecord>> settleRestore(SyncWriterRecord record, bool ready, SyncRoundReport& report);
    Result<std::optional<SyncWriterRecord>> finishRestore(SyncWriterRecord record, const SyncStamp& epoch,
                                                          SyncRoundReport& report);
    Result<SyncWriterRecord> completeRestore(SyncWriterRecord record);

    // Taking a restore another device published. False: the round ends.
    Result<bool> settleGeneration(const SyncWriterRecord& record, SyncRoundReport& report,
                                  const std::function<bool()>& isCancelled);
    bool restoreBaseArrived(const SyncRestoreNotice& notice, SyncRoundReport& report);
    struct Base {
        std::vector<std::vector<SyncRegister>> files;
        std::map<Uuid, SyncDatabase::DeviceCursor> cursors;
    };
    Result<std::optional<Base>> collect(const SyncRestoreNotice& notice, const SyncWriterRecord& record,
                                        SyncRoundReport& report, const std::function<bool()>& isCancelled);

    // Attachment ids among `registers` whose blobs could not be placed in
    // this device's blob folder; those registers wait for a later log.
    // Absent when cancelled.
    Result<std::optional<std::set<std::string>>> uploadBlobs(const std::vector<SyncRegister>& registers,
                                                             const Uuid& device,
                                                             const std::function<bool()>& isCancelled);
    // Whether a device published nothing within the damage grace: none of
    // its listed logs and snapshots is newer.
    bool silent(const std::map<std::int64_t, std::filesystem::path>& logs,
                const std::map<std::int64_t, std::filesystem::path>& snapshots) const;
    // The highest log `device` is known to have written: this device's own
    // record, else the highest listed in its folder (0 when none).
    std::int64_t written(const Uuid& device, const SyncWriterRecord& record) const;
    // When a device that publishes nothing more counts as silent: the grace
    // after the newest of its listed logs and snapshots.
    Date silentFrom(const std::map<std::int64_t, std::filesystem::path>& logs,
                    const std::map<std::int64_t, std::filesystem::path>& snapshots) const;
    // Names a file that arrived and does not open, waited for until `until`.
    static void noteWait(SyncRoundReport& report, const Uuid& device, std::string file, Date until);
    // A file's modification date, when it can be read.
    static std::optional<Date> modified(const std::filesystem::path& url);
    // The number after `n` that a listing can hold: none past the last
    // 16-digit number, and a negative value counts as none read.
    static std::optional<std::int64_t> successor(std::int64_t n);

    static std::string logSightingKey(const Uuid& device, std::int64_t seq);
    static std::string deviceSightingKey(const Uuid& device);
    static std::string snapshotSightingKey(const Uuid& device, std::int64_t id);

private:
    Status checkpoint(std::string_view step) const;
    Date now() const { return m_engine.m_parts.clock->now(); }
    void saveSightings();
    Status writeDescription(const std::filesystem::path& url, const SyncDeviceInfo& info) const;
    // This computer's wall and steady clocks now.
    SyncArrivals::Moment moment() const;
    // A file of another device read, of the drawer's generation: which file,
    // the time its writer says it wrote it and, when refused for its stamps,
    // when it is taken.
    void noteClock(const Uuid& device, const SyncWriterRecord& record, SyncArrivals::File file, std::int64_t number,
                   std::int64_t writtenAt, std::optional<std::int64_t> takenFrom);

    SyncEngine& m_engine;
    // The description `prepare` last left in this device's folder: the
    // round's survey ran before it was written.
    std::optional<SyncDeviceInfo> m_described;
    bool m_readRan = false;
    std::map<Uuid, std::int64_t> m_heldUntil;
};

} // namespace pelk
