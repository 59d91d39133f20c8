/*
 * Manages the key wraps: files in the device folders, named by rotation, that each seal the sync
 * key under a password. scanWraps collects them, along with stamps of wraps that could not be read
 * and a flag for folders that could not be listed. The other methods first ask whether something
 * newer could be hidden there, and answer "not ready" instead of judging a password on partial
 * knowledge. changePassword and adoptPassword write the wrap first and then save the rotation in
 * the writer record, which wrapProblems later compares with the rotation in force.
 */
#include "core/Platform/DurableFile.h"
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncEngine+Steps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <set>

namespace pelk {

namespace {

// An unreadable wrap further ahead than this is no wrap anyone could have
// written yet, so it cannot hold back the operations.
constexpr std::int64_t pendingWindowMs = 86400000;

std::filesystem::path wrapURL(const std::filesystem::path& groupFolder, const Uuid& writer, const SyncStamp& rotation)
{
    return SyncEngine::deviceFolder(groupFolder, writer) / SyncKeyWrap::fileName(rotation);
}

// True when the file is gone afterwards, whether removed now or before.
bool removeWrap(const std::filesystem::path& url) { return std::remove(url.c_str()) == 0 || errno == ENOENT; }

// With no wrap in force, every stamp counts as newer, so readyWrap treats any pending wrap as a
// reason to wait.
bool newerThan(const SyncStamp& stamp, const std::optional<SyncKeyWrap>& inForce)
{
    return !inForce || stamp > inForce->rotation;
}

} // namespace

// Needs no engine, so join can use it before the sync key is known.
SyncEngineSteps::WrapScan SyncEngineSteps::scanWraps(SyncReads& reads, const std::filesystem::path& groupFolder,
                                                     Date now, double timeout, const std::function<bool()>& isCancelled)
{
    return scanWraps(
        [&](const std::filesystem::path& url) {
            return reads.read(url, timeout, SyncReads::descriptorLimit, isCancelled);
        },
        groupFolder, now);
}

// Sorts wrap files into decoded ones and pending ones, whose name gives a rotation but whose
// content could not be read or decoded. The way of reading is passed in, so the same rules serve
// join and a running engine.
SyncEngineSteps::WrapScan SyncEngineSteps::scanWraps(const WrapRead& read, const std::filesystem::path& groupFolder,
                                                     Date now)
{
    WrapScan scan;
    auto names = SyncEngine::list(groupFolder);
    if (!names) {
        scan.unlisted = true;
        return scan;
    }
    // Halving the lowest value leaves room for the subtraction below: a clock of at most 48 bits
    // minus -2^62 stays well under 2^63.
    const std::int64_t nowMs = std::max<std::int64_t>(now.toMillis(), std::numeric_limits<std::int64_t>::min() / 2);
    for (const std::string& name : *names) {
        const auto writer = Uuid::parse(name);
        if (!writer)
            continue;
        const std::filesystem::path folder = groupFolder / name;
        auto files = SyncEngine::list(folder);
        if (!files) {
            // The scan goes on, so callers get the wraps that were found together with the warning
            // that some may be missing.
            scan.unlisted = true;
            continue;
        }
        for (const std::string& file : *files) {
            const auto stamp = SyncKeyWrap::rotationFromName(file);
            if (!stamp)
                continue;
            const auto answer = read(folder / file);
            auto wrap =
                answer ? SyncKeyWrap::decode(asText(answer.view())) : Result<SyncKeyWrap>(GenericError("unread"));
            if (!wrap) {
                // Clocks are milliseconds shifted left by 16 bits; both
                // sides fit a signed 64-bit number without overflow.
                const std::int64_t ahead = stamp->hlc.milliseconds() - nowMs;
                // With now at 1,000,000,000 ms, an unreadable wrap stamped 1,086,400,000 is still
                // pending; one stamped a millisecond later is left out.
                if (ahead <= pendingWindowMs)
                    scan.pending.push_back(*stamp);
                continue;
            }
            // The content has to agree with the file name and the device folder. A wrap copied
            // into another device's folder therefore counts neither as a wrap nor as pending.
            if (wrap->rotation == *stamp && wrap->writer == *writer)
                scan.wraps.push_back(std::move(*wrap));
        }
    }
    return scan;
}

SyncEngineSteps::WrapScan SyncEngineSteps::scanWraps(bool cancellable)
{
    // Left empty when the scan is not cancellable. changePassword asks for that, because a scan
    // cut short could miss the newest rotation it has to exceed.
    std::function<bool()> cancelled;
    if (cancellable)
        cancelled = [this] { return stopped(); };
    const double timeout = m_engine.timings().readTimeout;
    return scanWraps(
        [&](const std::filesystem::path& url) {
            return rememberedRead(url, timeout, SyncReads::descriptorLimit, cancelled);
        },
        m_engine.folder(), now());
}

// The new wrap is on disk before old ones are removed, so an interruption leaves one wrap too
// many, not none. A failed write returns before anything is removed.
Status SyncEngineSteps::writeWrap(const std::filesystem::path& groupFolder, const Uuid& group, ByteView syncKey,
                                  std::string_view password, const SyncStamp& rotation, const Uuid& writer,
                                  std::uint32_t rounds)
{
    const std::filesystem::path folder = SyncEngine::deviceFolder(groupFolder, writer);
    PELK_TRY(ownFolder(groupFolder, folder));
    PELK_TRY_ASSIGN(const SyncKeyWrap wrap, SyncKeyWrap::make(syncKey, password, group, rotation, writer, rounds));
    const std::string json = wrap.json();
    PELK_TRY(DurableFile::write(asBytes(json), folder / wrap.fileName()));
    // Older wraps of this writer go; a failure leaves them to the next write
    // or round.
    if (auto names = SyncEngine::list(folder)) {
        for (const std::string& name : *names) {
            const auto stamp = SyncKeyWrap::rotationFromName(name);
            // Files whose names give no rotation stay, and so does the wrap just written. All
            // other rotations in this writer's folder go.
            if (stamp && *stamp != rotation)
                (void)removeWrap(folder / name);
        }
    }
    return success();
}

// Turns a password into the group's sync key. A wrap has to open, yield the key named in
// group.json and be the one in force, with nothing newer possibly hidden. The different errors
// tell a wrong password from an old one, a newer format and a folder that is not complete yet.
Result<SecretBytes> SyncEngine::join(SyncReads& reads, const std::filesystem::path& groupFolder,
                                     std::string_view password, Date now, double timeout)
{
    const auto answer = reads.read(groupFolder / "group.json", timeout, SyncReads::descriptorLimit, {});
    if (answer.outcome == SyncReads::Outcome::absent)
        return SyncEngineError::noGroup();
    // Arrived and does not open: the members' rounds write it again.
    auto info = answer ? SyncGroupInfo::decode(asText(answer.view()))
                       : Result<SyncGroupInfo>(GenericError("group.json is no readable file"));
    if (!info)
        return SyncEngineError::groupDamaged();
    if (info->minReaderFormat > 1)
        return SyncEngineError::newerFormat();

    SyncEngineSteps::WrapScan scan = SyncEngineSteps::scanWraps(reads, groupFolder, now, timeout);
    std::vector<SyncKeyWrap> ordered = scan.wraps;
    // Newest first, so the first wrap that opens with the group's key is the newest one this
    // password opens.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SyncKeyWrap& a, const SyncKeyWrap& b) { return a.rotation > b.rotation; });
    std::set<std::size_t> foreign;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const SyncKeyWrap& wrap = ordered[i];
        auto opened = wrap.unwrap(password, info->groupId);
        if (!opened)
            continue;
        auto keys = SyncKeys::derive(*opened);
        // The password fits, but the key is not this group's. The index is kept so that this wrap
        // does not count as a readable one in the format check at the end.
        if (!keys || keys->keyID() != info->keyId) {
            foreign.insert(i);
            continue;
        }
        // Which wrap is in force can be worked out only now, as it takes the keys. If rotation 5
        // is in force and the password opened rotation 3, the password is an old one.
        const auto inForce = SyncKeyWrap::effective(scan.wraps, *keys, info->groupId);
        if (inForce && !inForce->isReadable())
            return SyncEngineError::newerFormat();
        if (!inForce || inForce->rotation != wrap.rotation)
            return SyncEngineError::oldPassword();
        if (scan.unlisted)
            return SyncEngineError::notReady();
        // Pending wraps older than the opened one cannot change the outcome; a newer one might
        // carry another password.
        for (const SyncStamp& stamp : scan.pending) {
            if (stamp > wrap.rotation)
                return SyncEngineError::notReady();
        }
        return std::move(*opened);
    }
    // Nothing opened, but an unread wrap might have, so the password is not called wrong yet.
    if (scan.unlisted || !scan.pending.empty())
        return SyncEngineError::notReady();
    // Tells a newer format from a wrong password. With the newest readable wrap at rotation 4, an
    // unreadable one at 6 means a newer format, while one at 2 is outdated and the password is
    // wrong.
    std::optional<SyncStamp> newestReadable;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (ordered[i].isReadable() && !foreign.contains(i))
            newestReadable = std::max(newestReadable.value_or(ordered[i].rotation), ordered[i].rotation);
    }
    for (const SyncKeyWrap& wrap : ordered) {
        if (!wrap.isReadable() && (!newestReadable || wrap.rotation > *newestReadable))
            return SyncEngineError::newerFormat();
    }
    return SyncEngineError::wrongPassword();
}

// Success with an empty result means the scan was complete, nothing was pending and no wrap is in
// force. Callers decide for themselves whether that is an error.
Result<std::optional<SyncKeyWrap>> SyncEngineSteps::readyWrap()
{
    const WrapScan scan = scanWraps();
    if (scan.unlisted)
        return SyncEngineError::notReady();
    auto inForce = SyncKeyWrap::effective(scan.wraps, m_engine.keys(), m_engine.groupId());
    for (const SyncStamp& stamp : scan.pending) {
        if (newerThan(stamp, inForce))
            return SyncEngineError::notReady();
    }
    return inForce;
}

// False is a definite no: the wrap in force did not open, or it gave a key other than this
// engine's. Whatever keeps the question open comes back as an error instead.
Result<bool> SyncEngine::opens(std::string_view password)
{
    SyncEngineSteps steps(*this);
    PELK_TRY_ASSIGN(const auto inForce, steps.readyWrap());
    if (!inForce)
        return SyncEngineError::notReady();
    if (!inForce->isReadable())
        return SyncEngineError::newerFormat();
    auto opened = inForce->unwrap(password, groupId());
    if (!opened)
        return false;
    auto keys = SyncKeys::derive(*opened);
    return keys.ok() && keys->keyID() == m_keys.keyID();
}

// Writes a wrap under a new rotation that has to exceed all those known. The group and wrap checks
// come first, so a group that is not ready is left unchanged.
Status SyncEngine::changePassword(std::string_view password, std::uint32_t rounds)
{
    SyncEngineSteps steps(*this);
    PELK_TRY(steps.requireGroup());
    PELK_TRY(steps.readyWrap());
    PELK_TRY_ASSIGN(SyncWriterRecord record, steps.currentRecord());

    // Newer than every authentic wrap, the drawer's clock and this device's
    // last rotation, even when this device's clock lags behind.
    const SyncEngineSteps::WrapScan scan = steps.scanWraps(false);
    std::uint64_t newest = 0;
    for (const SyncKeyWrap& wrap : scan.wraps) {
        const SyncKeyWrap written = wrap.asWritten(m_keys, groupId());
        if (written.isAuthentic(m_keys, groupId()))
            newest = std::max(newest, written.rotation.hlc.rawValue());
    }
    PELK_TRY_ASSIGN(const SyncHLC drawerClock, m_parts.database->clock());
    newest = std::max(newest, drawerClock.rawValue());
    if (record.rotation)
        newest = std::max(newest, record.rotation->hlc.rawValue());
    // Any member can write an authentic wrap at the largest clock; adding
    // one would wrap round to an older rotation and leave the old password
    // in force, so refuse before writing anything.
    if (newest == std::numeric_limits<std::uint64_t>::max())
        return SyncWriteError(SyncWriteError::Code::clockExhausted, "rotation", 0, 0);
    // A clock before 1970 is raised to 0 before it becomes an unsigned value.
    const std::int64_t nowMs = std::max<std::int64_t>(m_parts.clock->now().toMillis(), 0);
    const std::uint64_t fromNow = SyncHLC::fromMilliseconds(nowMs).rawValue();
    // At 1000 ms the clock gives 65,536,000. If the newest known value is 65,536,010, the rotation
    // becomes 65,536,011; if it is lower than the clock's, the clock's own value is used.
    const SyncStamp rotation{SyncHLC(std::max(fromNow, newest + 1)), record.deviceId};

    PELK_TRY(
        SyncEngineSteps::writeWrap(folder(), groupId(), m_parts.syncKey, password, rotation, record.deviceId, rounds));
    // Recorded only after the wrap is written. If the save fails, the new wrap is already in the
    // folder while the record still shows the old rotation.
    record.rotation = rotation;
    return m_parts.writer->save(record);
}

// Brings this device up to a password changed elsewhere. Its wrap reuses the rotation in force
// instead of making a new one, so this is no further password change for the other members.
Status SyncEngine::adoptPassword(std::string_view password, std::uint32_t rounds)
{
    SyncEngineSteps steps(*this);
    PELK_TRY(steps.requireGroup());
    PELK_TRY_ASSIGN(SyncWriterRecord record, steps.currentRecord());
    PELK_TRY_ASSIGN(const auto inForce, steps.readyWrap());
    if (!inForce)
        return SyncEngineError::noGroup();
    if (!inForce->isReadable())
        return SyncEngineError::newerFormat();
    // The opened key only proves the password; the new wrap seals this
    // engine's own key.
    if (!inForce->unwrap(password, groupId()))
        return SyncEngineError::wrongPassword();
    PELK_TRY(SyncEngineSteps::writeWrap(folder(), groupId(), m_parts.syncKey, password, inForce->rotation,
                                        record.deviceId, rounds));
    // With the record level with the rotation in force, wrapProblems no longer reports a password
    // changed elsewhere.
    record.rotation = inForce->rotation;
    return m_parts.writer->save(record);
}

// Clears out superseded wraps as well as reporting, so calling it can delete files. With no wrap
// in force there is nothing to compare against, and it neither removes nor reports anything.
std::vector<SyncProblem> SyncEngineSteps::wrapProblems(const SyncWriterRecord& record)
{
    std::vector<SyncProblem> problems;
    const WrapScan scan = scanWraps();
    const SyncKeys& keys = m_engine.keys();
    const Uuid& group = m_engine.groupId();
    const auto inForce = SyncKeyWrap::effective(scan.wraps, keys, group);
    if (!inForce)
        return problems;
    const SyncStamp& current = inForce->rotation;

    // Own wraps go only when they are older than the one in force and authentic under this group's
    // keys.
    for (const SyncKeyWrap& wrap : scan.wraps) {
        if (wrap.writer == record.deviceId && wrap.rotation < current
            && wrap.asWritten(keys, group).isAuthentic(keys, group))
            (void)removeWrap(wrapURL(m_engine.folder(), record.deviceId, wrap.rotation));
    }
    // This device has recorded no rotation, or an older one, so it has not yet taken up the
    // password in force.
    if (!record.rotation || *record.rotation < current)
        problems.push_back(SyncProblem::of(SyncProblem::Kind::passwordChangedElsewhere));

    // Other devices that still have a wrap older than the one in force, which an earlier password
    // may open.
    std::set<Uuid> stale;
    for (const SyncKeyWrap& wrap : scan.wraps) {
        if (wrap.writer != record.deviceId && wrap.rotation < current)
            stale.insert(wrap.writer);
    }
    for (auto it = stale.begin(); it != stale.end();) {
        const auto answer = readFile(deviceFolder(*it) / "device.json", m_engine.timings().descriptionTimeout,
                                     SyncReads::descriptorLimit);
        const auto info =
            answer ? SyncDeviceInfo::decode(asText(answer.view())) : Result<SyncDeviceInfo>(GenericError("unread"));
        bool gone = false;
        // An unreadable description is no proof of departure; such a device keeps its files and
        // stays in the report.
        if (info && info->left.value_or(false)) {
            // The one place a device removes files outside its own folder:
            // a departed device can no longer clear its old wraps itself.
            gone = true;
            for (const SyncKeyWrap& wrap : scan.wraps) {
                // The removal stands before gone in the expression, so one failure does not stop
                // the attempts on the remaining wraps. A single failure still keeps the device in
                // the report.
                if (wrap.writer == *it && wrap.rotation < current)
                    gone = removeWrap(wrapURL(m_engine.folder(), *it, wrap.rotation)) && gone;
            }
        }
        it = gone ? stale.erase(it) : std::next(it);
    }
    if (!stale.empty()) {
        std::vector<Uuid> named(stale.begin(), stale.end());
        std::sort(named.begin(), named.end(), [](const Uuid& a, const Uuid& b) { return a.upper() < b.upper(); });
        problems.push_back(SyncProblem::oldPasswordStillOpens(std::move(named)));
    }
    return problems;
}

} // namespace pelk
