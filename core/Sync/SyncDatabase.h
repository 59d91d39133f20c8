#pragma once

#include "core/Model/StashCard.h"
#include "core/Model/SyncValue.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/EntryGate.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncAttachmentKeys.h"
#include "core/Sync/SyncHLC.h"
#include "core/Sync/SyncRegister.h"
#include "core/Sync/SyncStamp.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelk {

class Database;
class DatabaseQueue;

// What an apply or a replacement did to the card tables.
struct SyncApplyResult {
    bool changed = false;                 // the drawer's revision moved
    std::vector<Uuid> removedAttachments; // rows deleted; their blobs may go
    std::int64_t overwritten = 0;         // values this device wrote that lost
    std::int64_t waiting = 0;             // entities not yet made into rows
    std::set<Uuid> unusableKeys;          // attachments waiting on a content key that does not open
    friend bool operator==(const SyncApplyResult&, const SyncApplyResult&) = default;
};

// A restore published in the group replaced this drawer.
struct SyncRestoreNotice {
    SyncStamp epoch;
    std::int64_t snapshot = 0;
    std::optional<Date> backupCreated;
    friend bool operator==(const SyncRestoreNotice&, const SyncRestoreNotice&) = default;
};

struct SyncDatabaseError final : ErrorInfo {
    enum class Code { clockBeyondRange };
    Code code;
    explicit SyncDatabaseError(Code c) : code(c) { }
    static SyncDatabaseError clockBeyondRange() { return SyncDatabaseError(Code::clockBeyondRange); }
    std::string description() const override;
};

// The register store: the sync side of one open drawer. Every public
// operation is one pass through the entry gate and one read or write
// transaction on the drawer's queue; the static operations on a `Database&`
// are its building blocks and run inside the caller's transaction.
class SyncDatabase {
public:
    // Clocks from 2^62 on lie past the year 4199. The drawer keeps clocks as
    // signed 64-bit integers and ticks them with signed arithmetic, so a
    // clock near 2^63 would overflow into nonsense; such clocks are refused.
    static constexpr std::uint64_t clockLimit = std::uint64_t{1} << 62;
    static bool isRealClock(SyncHLC clock) { return clock.rawValue() < clockLimit; }

    // Per entity, the ids that had registers stored by the running operation.
    struct Touched {
        std::map<SyncEntity, std::set<std::string>> ids;
        void insert(const SyncRegisterKey& key) { ids[key.entity].insert(key.id); }
        const std::set<std::string>* of(SyncEntity entity) const
        {
            auto it = ids.find(entity);
            return it == ids.end() ? nullptr : &it->second;
        }
    };

    struct Lineage {
        Uuid group;
        std::optional<SyncStamp> epoch;
        friend bool operator==(const Lineage&, const Lineage&) = default;
    };
    struct Epoch {
        std::optional<SyncStamp> stamp;
        bool known = false;
        friend bool operator==(const Epoch&, const Epoch&) = default;
    };
    struct RestoreMark {
        SyncStamp epoch;
        std::optional<std::int64_t> backupCreated; // milliseconds since 1970
        friend bool operator==(const RestoreMark&, const RestoreMark&) = default;
    };
    struct Cursor {
        Uuid device;
        std::int64_t seq = 0;
    };
    struct Overwritten {
        SyncRegisterKey key;
        SyncValue value;
        Uuid by;
        friend bool operator==(const Overwritten&, const Overwritten&) = default;
    };
    struct Snapshot {
        std::vector<SyncRegister> registers;
        std::map<Uuid, std::int64_t> cursors;
    };
    struct AttachmentDigest {
        Uuid id;
        Bytes digest;
        friend bool operator==(const AttachmentDigest&, const AttachmentDigest&) = default;
    };
    struct DeviceCursor {
        std::int64_t seq = 0;
        std::int64_t snapshot = 0;
    };
    struct Notice {
        Uuid device;
        std::optional<Date> backupCreated;
    };
    // Takes every card of the drawer; answers the ids of those to drop.
    using Discarding = std::function<std::vector<Uuid>(const std::vector<StashCard>&)>;

    // Without a gate every call is admitted.
    explicit SyncDatabase(std::shared_ptr<DatabaseQueue> queue, EntryGate enter = {});
    ~SyncDatabase();

    // --- Register rows and value text ---
    static std::string encode(const SyncValue& value) { return value.encode(); }
    static Result<SyncValue> decode(std::string_view text) { return SyncValue::decode(text); }
    // A received register: stored as already sent.
    static Status store(Database& db, const SyncRegister& reg);
    // Never moves the drawer clock back.
    static Status raiseClock(Database& db, SyncHLC clock);
    // Whether the key's entity carries its terminal register with true.
    static Result<bool> isDeleted(Database& db, const SyncRegisterKey& key);

    // --- Group binding and generations ---
    // True only when another group's state was cleared.
    [[nodiscard]] Result<bool> adopt(const Uuid& group, bool founding, const Discarding& discarding = {});
    [[nodiscard]] Result<std::optional<Lineage>> lineage();
    [[nodiscard]] Result<Epoch> epoch();
    [[nodiscard]] Status setEpoch(const std::optional<SyncStamp>& epoch);
    static Status setEpoch(Database& db, const std::optional<SyncStamp>& epoch);
    [[nodiscard]] Status beginGeneration(const SyncStamp& epoch, const Uuid& group);
    [[nodiscard]] Result<bool> needsEpochSnapshot();
    [[nodiscard]] Status clearEpochSnapshot();

    // --- Restore marks and notices ---
    // In the caller's write transaction; passes no gate.
    static Status markRestore(Database& db, const SyncStamp& epoch, Date backupCreated);
    [[nodiscard]] Result<std::optional<RestoreMark>> restoreMark();
    [[nodiscard]] Status moveRestoreMark(const SyncStamp& epoch);
    [[nodiscard]] Status clearRestoreMark();
    [[nodiscard]] Result<std::optional<SyncRestoreNotice>> restoredNotice();
    [[nodiscard]] Status clearRestoredNotice();

    // --- Unreadable files ---
    // Empty on any failure, a closed gate included.
    std::map<std::string, Date> unreadableSince(const Uuid& group);
    [[nodiscard]] Status setUnreadableSince(const std::map<std::string, Date>& since, const Uuid& group);

    // --- Kept for the engine across restarts ---
    // What a writer had read as it wrote: the cursors of other devices read
    // by the time the drawer clock stood at `clock`.
    struct ReadMark {
        std::map<Uuid, std::int64_t> cursors;
        SyncHLC clock = SyncHLC::zero;
        friend bool operator==(const ReadMark&, const ReadMark&) = default;
    };
    // Empty on any failure, a closed gate included, or when kept for
    // another group.
    std::optional<ReadMark> readMark(const Uuid& group);
    [[nodiscard]] Status setReadMark(const ReadMark& mark, const Uuid& group);
    // The text of the last "group.json" read whole; the engine checks that it
    // is this group's. Empty on any failure.
    std::optional<std::string> groupFile();
    [[nodiscard]] Status setGroupFile(std::string_view text);

    // --- Flags and clock ---
    [[nodiscard]] Result<bool> isEnabled();
    [[nodiscard]] Status enable();
    [[nodiscard]] Result<bool> isSeeded();
    [[nodiscard]] Result<SyncHLC> clock();
    [[nodiscard]] Status noteArrivedBlobs();
    [[nodiscard]] Status disable();

    // --- Local field texts kept across a join ---
    static Status keepJoinValues(Database& db);
    static Result<std::int64_t> keepJoinReplaced(Database& db, Date now);

    // --- List order ---
    static Result<std::optional<std::vector<std::string>>> derivedList(Database& db, const SyncRegisterKey& key);
    static Result<std::vector<std::string>> list(Database& db, const SyncRegisterKey& key);
    // `cards`: card ids as the card table stores them. `orders`: the card
    // and favourite orders too.
    static Status reorder(Database& db, const std::set<std::string>& cards, bool orders = true);
    static Status settleCardOrder(Database& db);

    // --- Projection ---
    struct Projected {
        std::set<std::string> toOrder; // card ids (as stored) whose items need positions
        bool ordersAffected = false;   // card or field rows came or went, or a favourite flag moved
        // The entities left without a row, or on another card than their
        // registers name: what the next projection must look at again.
        Touched pending;
        // Whether `pending` may stand for a search of the whole drawer
        // next time (every row can be found by a look-up of its id).
        bool resumable = false;
    };
    // Without `known`, every register and row is read to find what to
    // project; with it (what the last projection left pending, nothing having
    // written the drawer since), only those entities and the touched ones.
    static Result<Projected> project(Database& db, const Touched& touched, const Touched* known,
                                     const SyncAttachmentKeys& keys, std::int64_t now, SyncApplyResult& into);

    // --- Applying incoming registers ---
    // `writerSaw`: the last log of this device the incoming file's writer
    // had read, when the file says. A value this device sent that the
    // writer had read before it wrote is replaced without being kept as
    // overwritten; without the cursor every replaced value of this device is
    // kept.
    [[nodiscard]] Result<SyncApplyResult> apply(std::span<const SyncRegister> registers, const Uuid& localDevice,
                                                const std::optional<Cursor>& cursor,
                                                std::optional<std::int64_t> snapshot, const SyncAttachmentKeys& keys,
                                                Date now, std::optional<std::int64_t> writerSaw = std::nullopt);
    [[nodiscard]] Status advance(const std::map<Uuid, std::int64_t>& cursors);
    [[nodiscard]] Result<std::vector<Overwritten>> overwritten(Date since);
    [[nodiscard]] Status pruneOverwritten(Date before);

    // --- Outgoing registers and snapshots ---
    // Returns the number of local field texts recorded as overwritten.
    [[nodiscard]] Result<std::int64_t> seed(Date now);
    [[nodiscard]] Result<std::vector<SyncRegister>> unsent(const Uuid& device, const SyncAttachmentKeys& keys);
    [[nodiscard]] Result<std::int64_t> unsentCount();
    [[nodiscard]] Result<bool> hasUnsent();
    [[nodiscard]] Status markSent(std::span<const SyncRegister> registers, const std::optional<Cursor>& log);
    [[nodiscard]] Result<Snapshot> snapshot();
    [[nodiscard]] Result<std::map<Uuid, std::int64_t>> cursors();
    [[nodiscard]] Result<std::map<Uuid, std::int64_t>> snapshotsRead();
    [[nodiscard]] Status markSnapshotRead(const Uuid& device, std::int64_t id);
    [[nodiscard]] Result<std::int64_t> erasures();
    [[nodiscard]] Status clearErasures(std::int64_t upTo);
    [[nodiscard]] Result<std::vector<AttachmentDigest>> attachmentDigests();
    [[nodiscard]] Result<std::vector<Uuid>> deletedAttachments();

    // --- Replacement by a restore generation ---
    // Nothing when `ifRevision` no longer matches the drawer.
    [[nodiscard]] Result<std::optional<SyncApplyResult>>
    replace(const std::vector<std::vector<SyncRegister>>& batches, const SyncStamp& epoch,
            const std::map<Uuid, DeviceCursor>& cursors, const Uuid& localDevice, const SyncAttachmentKeys& keys,
            Date now, const std::optional<Notice>& notice, std::optional<std::int64_t> ifRevision);

private:
    // The gate's leave step (one that does nothing without a gate), or none
    // when the drawer is closed.
    std::optional<std::function<void()>> admit() const;
    template <class F> auto read(F&& body) -> std::invoke_result_t<F&, Database&>;
    template <class F> auto write(F&& body) -> std::invoke_result_t<F&, Database&>;
    // A meta row written without spending the memos: no projection or read
    // they stand for looks at it.
    Status writeAside(std::string_view key, std::string_view value);

    class ProjectionMemo;
    class ReadMemo;

    std::shared_ptr<DatabaseQueue> m_queue;
    EntryGate m_enter;
    std::unique_ptr<ProjectionMemo> m_projected;
    std::unique_ptr<ReadMemo> m_reads;
};

} // namespace pelk
