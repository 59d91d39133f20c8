#pragma once

#include "core/Attachments/AttachmentStore.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncAttachmentKeys.h"
#include "core/Sync/SyncClocks.h"
#include "core/Sync/SyncDatabase.h"
#include "core/Sync/SyncDescriptors.h"
#include "core/Sync/SyncFileMemory.h"
#include "core/Sync/SyncKeyWrap.h"
#include "core/Sync/SyncKeys.h"
#include "core/Sync/SyncReads.h"
#include "core/Sync/SyncRoundValues.h"
#include "core/Sync/SyncWriterRecord.h"
#include "core/Vault/ProcessScratch.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// A write the folder's readers could not take: a number past 16 digits,
// which no listing reads back, a file over the readers' size limit, or a
// clock that has no newer value (a member wrote the largest one); or one
// refused because a link (or another file) stands where a folder of this
// device's own lies, which would carry the write elsewhere.
struct SyncWriteError final : ErrorInfo {
    enum class Code { numberTooLarge, fileTooLarge, clockExhausted, linkInFolder };
    Code code;
    std::string name;       // "log", "snapshot"; the path that is a link
    std::int64_t value = 0; // the number, or the file's size
    std::int64_t limit = 0;
    SyncWriteError(Code c, std::string n, std::int64_t v, std::int64_t l)
        : code(c), name(std::move(n)), value(v), limit(l)
    {
    }
    std::string description() const override;
};

// Joins one open drawer to one sync group folder. Not safe for concurrent
// use: the service runs one round or operation at a time on its queue. The
// steps of a round are reached through SyncEngineSteps
// (core/Sync/SyncEngine+Steps.h).
class SyncEngine {
public:
    static constexpr std::string_view directoryName = "pelk Sync";
    static constexpr std::int64_t defaultSnapshotEvery = 500;
    static constexpr std::int64_t snapshotBytes = 10485760;
    static constexpr double missingGrace = 600;
    static constexpr int missingRounds = 3;
    static constexpr double damageGrace = 86400;
    static constexpr double snapshotAge = 86400;
    // Groups ranked by age: a creation date more than a day ahead ranks as
    // the oldest, so a wrong clock cannot make a group look newest for good.
    static std::int64_t groupOrderKey(std::int64_t createdAt, std::int64_t nowMs);
    // The largest sealed blob an attachment of 4 GiB makes.
    static std::int64_t maximumBlobBytes();

    // Waits and budgets; tests shorten them.
    struct Timings {
        double readTimeout = 30;       // descriptors, logs, snapshots, wraps, restores
        double descriptionTimeout = 5; // device.json
        double copyStall = 120;        // a blob copy without progress
        double copySlice = 1;          // how often a copy's progress is looked at
        double groupsBudget = 2;       // reading other groups' descriptors
        double devicesBudget = 1;      // reading a newer group's devices
    };

    using Checkpoint = std::function<Status(std::string_view step)>;

    struct Parts {
        std::filesystem::path folder; // the group folder
        Uuid groupId;
        SecretBytes syncKey;
        std::shared_ptr<SyncDatabase> database;
        std::shared_ptr<SyncBlobs> blobs;
        SecretBytes wrapping; // the drawer's attachment wrapping key
        std::shared_ptr<SyncWriterStorage> writer;
        std::string deviceName;
        const Clock* clock = nullptr;          // must outlive the engine
        std::function<Uuid()> newDeviceID;     // random when not given
        std::optional<ProcessScratch> scratch; // where received blobs land first
        SyncReads* reads = nullptr;            // the process's table; must outlive the engine
        Timings timings;
        Checkpoint checkpoint; // marks the steps of multi-step writes
    };

    // Derives the group's sub-keys and loads the first sightings kept for
    // this group; touches no file.
    static Result<std::unique_ptr<SyncEngine>> make(Parts parts);

    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    const std::filesystem::path& folder() const { return m_parts.folder; }
    const Uuid& groupId() const { return m_parts.groupId; }
    const SyncKeys& keys() const { return m_keys; }
    const Timings& timings() const { return m_parts.timings; }
    std::int64_t snapshotEvery() const { return m_snapshotEvery; }
    void setSnapshotEvery(std::int64_t logs) { m_snapshotEvery = logs; }
    const std::optional<SyncRestoreApproval>& approvedRestore() const { return m_approvedRestore; }
    void setApprovedRestore(std::optional<SyncRestoreApproval> approval) { m_approvedRestore = std::move(approval); }
    const std::map<std::string, Date>& unreadableSince() const { return m_unreadableSince; }

    using DescribeGroup =
        std::function<std::optional<SyncGroupInfo>(const std::filesystem::path&, double, const std::function<bool()>&)>;
    void setDescribeGroup(DescribeGroup describe) { m_describeGroup = std::move(describe); }

    // Folder layout.
    static std::filesystem::path groupFolder(const std::filesystem::path& chosen, const Uuid& group);
    static std::filesystem::path deviceFolder(const std::filesystem::path& groupFolder, const Uuid& device);
    // Makes a new group in `chosen` and returns its id.
    static Result<Uuid> create(const std::filesystem::path& chosen, ByteView syncKey, Date now);
    // "group.json" through the timed read: BackupCloudFiles::Failure
    // download when nothing came in time, else the decoding's error.
    static Result<SyncGroupInfo> groupInfo(SyncReads& reads, const std::filesystem::path& groupFolder,
                                           double timeout = 30, const std::function<bool()>& isCancelled = {});

    // Folder listings: a missing folder lists as empty.
    static Result<std::vector<std::string>> list(const std::filesystem::path& folder);
    static Result<std::map<std::int64_t, std::filesystem::path>> numbered(const std::filesystem::path& folder);

    struct GroupSurvey {
        std::vector<Uuid> groups; // newest first
        // A group's file is there and did not arrive in time, names another
        // group, or the folder could not be listed: it may change soon.
        bool unresolved = false;
        // Groups that cannot be joined, named apart: their "group.json"
        // arrived and does not decode (a member that read it whole writes it
        // again), or their folder holds none (still arriving, or removed).
        // Neither closes the folder to the groups listed in `groups`.
        std::vector<Uuid> damaged;
        std::vector<Uuid> missing;
    };
    // The groups in a chosen folder; never fails. `now` ranks groups
    // created in the future as the oldest.
    static GroupSurvey survey(SyncReads& reads, const std::filesystem::path& chosen, Date now, double timeout = 30);
    static std::vector<Uuid> groups(SyncReads& reads, const std::filesystem::path& chosen, Date now)
    {
        return survey(reads, chosen, now).groups;
    }

    // Sync passwords. The group key lies in the folder only wrapped under a
    // key stretched from the password, one wrap per device folder; the wrap
    // with the newest authentic rotation is the one in force.
    //
    // The group key of `groupFolder` opened with `password`: noGroup,
    // groupDamaged, newerFormat, oldPassword (it opens only a replaced
    // generation), notReady (wraps still arriving), wrongPassword.
    static Result<SecretBytes> join(SyncReads& reads, const std::filesystem::path& groupFolder,
                                    std::string_view password, Date now, double timeout = 30);
    // Whether `password` opens the wrap in force to this group's key.
    Result<bool> opens(std::string_view password);
    // Writes this device's wrap under a new rotation, newer than every
    // authentic wrap, the drawer's sync clock and this device's last one.
    [[nodiscard]] Status changePassword(std::string_view password, std::uint32_t rounds = SyncKeyWrap::defaultRounds);
    // Writes this device's wrap for the rotation in force, which
    // `password` must open.
    [[nodiscard]] Status adoptPassword(std::string_view password, std::uint32_t rounds = SyncKeyWrap::defaultRounds);

    // One sync round. Trouble in the folder is reported in the report, not
    // as a failure; a round fails when the folder cannot be reached, the
    // drawer is closed, or this device's own files or records cannot be
    // read or written.
    //
    // A round that `isCancelled` stopped returns the report built so far:
    // it may hold `groupMissing`, an unresolved survey (incomplete with one
    // download pending) or an incomplete base that only the stop caused.
    // The caller must not apply such a report as a finished round.
    Result<SyncRoundReport> round(const std::function<bool()>& isCancelled = {});

    // Begins a restore of every device: checks that this device can publish
    // now and records a new epoch, newer than every generation and clock
    // known here, in the writer record. The restore flow then commits the
    // backup with the drawer's restore mark; the next round publishes.
    Result<SyncStamp> beginRestore();

    // The readable device descriptions of the group.
    std::map<Uuid, SyncDeviceInfo> deviceInfos(const std::function<bool()>& isCancelled = {});
    // Marks this device's description as left; nothing without a record
    // of this group or without a device folder.
    [[nodiscard]] Status markLeft();

private:
    friend class SyncEngineSteps;
    explicit SyncEngine(Parts parts, SyncKeys keys);
    // The read mark the drawer keeps, while the drawer still holds what it
    // claims; else one made from the drawer's cursors and clock now.
    std::optional<SyncDatabase::ReadMark> keptReadMark();

    Parts m_parts;
    SyncKeys m_keys;
    SyncContentKeys m_contentKeys;
    std::int64_t m_snapshotEvery = defaultSnapshotEvery;
    std::optional<SyncRestoreApproval> m_approvedRestore;
    struct MissingSince {
        Date date;
        int rounds = 0;
    };
    std::optional<MissingSince> m_missingSince;
    // The last "group.json" of this group that opened, and its text as
    // read: a damaged one is read as this, and written back with this text.
    // Kept in the drawer, so a restart still has it.
    std::optional<SyncGroupInfo> m_lastGroup;
    std::optional<std::string> m_lastGroupText;
    std::map<Uuid, SyncGroupInfo> m_groupsBeside;
    std::map<Uuid, Date> m_groupsTried;
    std::int64_t m_devicesTriedFrom = 0;
    DescribeGroup m_describeGroup;
    std::map<std::string, Date> m_unreadableSince;
    // When the other devices' files arrived, and when their writers say they
    // wrote them: what is known of their clocks. Held in memory only: what a
    // file says of its writer's clock depends on having seen it arrive.
    SyncArrivals m_arrivals;
    std::function<bool()> m_stopped;
    // The logs of other devices read as a round ended, and the drawer clock
    // then: a value stamped later was written after those logs were read.
    // Kept in the drawer, so the first edit under a new engine (after an
    // unlock or a restart) carries cursors as later ones do.
    std::optional<SyncDatabase::ReadMark> m_readMark;
    SyncFileMemory m_files;
    // Every blob the drawer wanted was in it at the last download, with the
    // folders holding them as they were then: while the wanted list and
    // those folders stay the same, every blob is still there.
    struct HeldBlobs {
        std::vector<SyncDatabase::AttachmentDigest> wanted;
        std::map<std::filesystem::path, SyncFileMemory::Identity> folders;
    };
    std::optional<HeldBlobs> m_heldBlobs;
};

} // namespace pelk
