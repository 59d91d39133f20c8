#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncDatabase.h"
#include "core/Sync/SyncDescriptors.h"
#include "core/Sync/SyncStamp.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk {

// What a round found wrong in the group folder. Only the fields of the
// problem's case are set; the others keep their defaults, so equality of
// the whole value is equality of case and payload.
struct SyncProblem {
    enum class Kind {
        newerGroupFormat,      // number: the reader format the group needs
        ownFilesMissing,       // text: the own-listing check's reason
        identityForked,        // device: from, other: to
        newerFormat,           // device, number: the file's format
        damaged,               // device, number: the log's sequence
        clockAhead,            // device, number: ms ahead of the others (0: not measured)
        clockRefused,          // device, number: when its files are taken (0: not known)
        oldPasswordStillOpens, // devices, ascending by text
        newerGroup,            // flag: needs an update
        descriptionDamaged,    // device
        groupMissing,
        groupDamaged, // the round goes on with the group file last read
        wrongGroup,
        passwordChangedElsewhere,
        restoreUnverified,
        restoreConflict,
        // device, text: "log", "snapshot" or "description", number: when the
        // wait for its writer ends (milliseconds since 1970). The file
        // arrived and does not open; until then the round waits for it.
        waitingOnDamaged,
        // Clock numbers are milliseconds, times milliseconds since 1970 by
        // this computer's clock. number: how far this computer's clock seems
        // to run behind the others'.
        clockSlowHere,
        // device, number: how far its clock reads ahead of this one's, where
        // it is unclear which of the two is wrong
        clockDiffers,
        // number: until when the others refuse this computer's changes: its
        // stamps run more than a day ahead of their clocks
        clockRefusedElsewhere,
    };
    Kind kind = Kind::groupMissing;
    Uuid device;
    Uuid other;
    std::int64_t number = 0;
    bool flag = false;
    std::string text;
    std::vector<Uuid> devices;

    static SyncProblem of(Kind kind) { return SyncProblem{kind, {}, {}, 0, false, {}, {}}; }
    static SyncProblem newerGroupFormat(std::int64_t format);
    static SyncProblem ownFilesMissing(std::string reason);
    static SyncProblem identityForked(const Uuid& from, const Uuid& to);
    static SyncProblem newerFormat(const Uuid& device, std::int64_t format);
    static SyncProblem damaged(const Uuid& device, std::int64_t seq);
    static SyncProblem clockAhead(const Uuid& device, std::int64_t by = 0);
    static SyncProblem clockRefused(const Uuid& device, std::int64_t untilMs = 0);
    static SyncProblem clockSlowHere(std::int64_t by);
    static SyncProblem clockDiffers(const Uuid& device, std::int64_t by);
    static SyncProblem clockRefusedElsewhere(std::int64_t untilMs);
    static SyncProblem oldPasswordStillOpens(std::vector<Uuid> devices);
    static SyncProblem newerGroup(bool needsUpdate);
    static SyncProblem descriptionDamaged(const Uuid& device);
    static SyncProblem waitingOnDamaged(const Uuid& device, std::string file, Date until);
    // The end of the wait of a `waitingOnDamaged`; the time of a
    // `clockRefused` or `clockRefusedElsewhere`.
    Date until() const { return Date::fromMillis(number); }

    friend bool operator==(const SyncProblem&, const SyncProblem&) = default;
};

// The outcome of one round, filled in place by its steps.
struct SyncRoundReport {
    std::int64_t sent = 0;
    std::int64_t applied = 0;
    bool changed = false;
    std::vector<Uuid> removedAttachments;
    std::int64_t overwritten = 0;
    std::int64_t waiting = 0;
    std::set<Uuid> unusableKeys; // attachments set aside: their content key does not open
    std::int64_t downloadsPending = 0;
    std::int64_t downloaded = 0;
    std::vector<SyncProblem> problems;
    bool snapshotWritten = false;
    bool incomplete = false;
    std::set<Uuid> unlisted;
    // Members whose files this round leaves unread: their description does
    // not open yet (the round is incomplete).
    std::set<Uuid> held;
    std::int64_t unsentAfterSend = 0;
    std::optional<SyncRestoreNotice> restoreWaiting;
    std::optional<SyncRestoreNotice> restored;
    bool sendRan = false;
    // The group file did not decode and this device wrote back the last
    // good copy it had read.
    bool groupRepaired = false;
    // The readable device descriptions, when the round surveyed the devices.
    std::optional<std::map<Uuid, SyncDeviceInfo>> devices;

    // Folds one apply into the counts.
    void fold(const SyncApplyResult& result);

    friend bool operator==(const SyncRoundReport&, const SyncRoundReport&) = default;
};

struct SyncEngineError final : ErrorInfo {
    enum class Code {
        noGroup,
        wrongPassword,
        newerFormat,
        oldPassword,
        folderUnavailable,
        notReady,
        groupDamaged, // "group.json" arrived and does not decode
        heldByDamage, // a member's description arrived damaged, within the grace
    };
    Code code;
    // heldByDamage: that member, and when the wait for its writer ends.
    Uuid device;
    Date until;
    explicit SyncEngineError(Code c) : code(c) { }
    static SyncEngineError noGroup() { return SyncEngineError(Code::noGroup); }
    static SyncEngineError wrongPassword() { return SyncEngineError(Code::wrongPassword); }
    static SyncEngineError newerFormat() { return SyncEngineError(Code::newerFormat); }
    static SyncEngineError oldPassword() { return SyncEngineError(Code::oldPassword); }
    static SyncEngineError folderUnavailable() { return SyncEngineError(Code::folderUnavailable); }
    static SyncEngineError notReady() { return SyncEngineError(Code::notReady); }
    static SyncEngineError groupDamaged() { return SyncEngineError(Code::groupDamaged); }
    static SyncEngineError heldByDamage(const Uuid& device, Date until);
    std::string description() const override;
    friend bool operator==(const SyncEngineError& a, const SyncEngineError& b) { return a.code == b.code; }
};

// The service's approval of a restore another device published: it may
// replace the drawer only while the drawer's revision is still `revision`.
struct SyncRestoreApproval {
    SyncStamp epoch;
    std::int64_t revision = 0;
    friend bool operator==(const SyncRestoreApproval&, const SyncRestoreApproval&) = default;
};

} // namespace pelk
