/*
 * Builds the values a sync round reports: problems, the running totals of its report, and the
 * engine's errors with their text. Each problem factory starts from `of`, which sets defaults, and
 * fills only its own case's fields, which keeps whole-value equality meaningful. The meaning of
 * `number` therefore depends on the kind: a format, a log sequence, a span or a time.
 */
#include "core/Sync/SyncRoundValues.h"

#include <utility>

namespace pelk {

namespace {
// Shared start of the problems that name one device; kinds without a number leave it 0.
SyncProblem withDevice(SyncProblem::Kind kind, const Uuid& device, std::int64_t number = 0)
{
    SyncProblem problem = SyncProblem::of(kind);
    problem.device = device;
    problem.number = number;
    return problem;
}
} // namespace

SyncProblem SyncProblem::newerGroupFormat(std::int64_t format)
{
    SyncProblem problem = of(Kind::newerGroupFormat);
    problem.number = format;
    return problem;
}

SyncProblem SyncProblem::ownFilesMissing(std::string reason)
{
    SyncProblem problem = of(Kind::ownFilesMissing);
    problem.text = std::move(reason);
    return problem;
}

// The order of the arguments matters: `from` becomes `device` and `to` becomes `other`, so
// swapping them gives an unequal problem.
SyncProblem SyncProblem::identityForked(const Uuid& from, const Uuid& to)
{
    SyncProblem problem = withDevice(Kind::identityForked, from);
    problem.other = to;
    return problem;
}

SyncProblem SyncProblem::newerFormat(const Uuid& device, std::int64_t format)
{
    return withDevice(Kind::newerFormat, device, format);
}
SyncProblem SyncProblem::damaged(const Uuid& device, std::int64_t seq)
{
    return withDevice(Kind::damaged, device, seq);
}
SyncProblem SyncProblem::clockAhead(const Uuid& device, std::int64_t by)
{
    return withDevice(Kind::clockAhead, device, by);
}
// The time goes in as milliseconds since 1970, the unit `until` converts back from.
SyncProblem SyncProblem::clockRefused(const Uuid& device, std::int64_t untilMs)
{
    return withDevice(Kind::clockRefused, device, untilMs);
}
SyncProblem SyncProblem::clockSlowHere(std::int64_t by)
{
    SyncProblem problem = of(Kind::clockSlowHere);
    problem.number = by;
    return problem;
}
SyncProblem SyncProblem::clockDiffers(const Uuid& device, std::int64_t by)
{
    return withDevice(Kind::clockDiffers, device, by);
}
SyncProblem SyncProblem::clockRefusedElsewhere(std::int64_t untilMs)
{
    SyncProblem problem = of(Kind::clockRefusedElsewhere);
    problem.number = untilMs;
    return problem;
}
SyncProblem SyncProblem::descriptionDamaged(const Uuid& device) { return withDevice(Kind::descriptionDamaged, device); }

// The end of the wait shares `number` with the other kinds, so it is stored in milliseconds and
// `until` turns it back into a Date.
SyncProblem SyncProblem::waitingOnDamaged(const Uuid& device, std::string file, Date until)
{
    SyncProblem problem = withDevice(Kind::waitingOnDamaged, device, until.toMillis());
    problem.text = std::move(file);
    return problem;
}

// The list is stored as given, not sorted here. Equality compares it element by element, so the
// caller must pass the devices in ascending order for equal sets to compare equal.
SyncProblem SyncProblem::oldPasswordStillOpens(std::vector<Uuid> devices)
{
    SyncProblem problem = of(Kind::oldPasswordStillOpens);
    problem.devices = std::move(devices);
    return problem;
}

SyncProblem SyncProblem::newerGroup(bool needsUpdate)
{
    SyncProblem problem = of(Kind::newerGroup);
    problem.flag = needsUpdate;
    return problem;
}

// Called once per apply; `applied` counts the calls, not the registers changed.
void SyncRoundReport::fold(const SyncApplyResult& result)
{
    applied += 1;
    // Stays true once one apply has changed something, whatever later ones report.
    changed = changed || result.changed;
    removedAttachments.insert(removedAttachments.end(), result.removedAttachments.begin(),
                              result.removedAttachments.end());
    overwritten += result.overwritten;
    // Replaced, not added: applies that report 3 and then 1 waiting leave 1, whereas overwritten
    // counts of 3 and 1 add up to 4.
    waiting = result.waiting;
    unusableKeys.insert(result.unusableKeys.begin(), result.unusableKeys.end());
}

// Device and end of wait are carried for the message and the caller; equality of errors looks at
// the code alone.
SyncEngineError SyncEngineError::heldByDamage(const Uuid& device, Date until)
{
    SyncEngineError error(Code::heldByDamage);
    error.device = device;
    error.until = until;
    return error;
}

std::string SyncEngineError::description() const
{
    switch (code) {
    case Code::noGroup:
        return "the folder holds no pelk sync group";
    case Code::wrongPassword:
        return "the password does not open this sync group";
    case Code::newerFormat:
        return "the sync password was set by a newer pelk";
    case Code::oldPassword:
        return "that password was replaced on another computer";
    case Code::folderUnavailable:
        return "the sync folder cannot be reached";
    case Code::notReady:
        return "the sync folder has not finished downloading";
    case Code::groupDamaged:
        return "the sync group's file is damaged; a computer already in the group writes it again";
    case Code::heldByDamage:
        // The first 8 characters of the UUID text are its first group, enough to tell computers
        // apart in a message.
        return "the description of computer " + device.lower().substr(0, 8)
               + " arrived damaged; it is waited for until its computer writes it again or a day has passed";
    }
    return {};
}

} // namespace pelk
