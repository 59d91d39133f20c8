/*
 * Takes stock of a shared group folder: which devices are in it, whether group.json can be read,
 * and whether a newer group lies beside it. surveyDevices and readGroup gather the facts;
 * requireGroup runs both, group first, and turns them into success or one error. An undecodable
 * device description is given time: its first sighting goes into a map held by the engine and
 * saved to the database, and the age of that entry decides between waiting and damage. newerGroup
 * works under time budgets and keeps its progress in the engine, so repeated calls can cover what
 * one call could not.
 */
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncEngine+Steps.h"
#include "core/Sync/SyncFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include <sys/stat.h>

namespace pelk {

namespace {

using Steady = std::chrono::steady_clock;

// Zero or negative once the deadline has passed, which the loops below test for. The steady clock
// keeps a budget unaffected by changes to the wall clock.
double secondsLeft(Steady::time_point deadline)
{
    return std::chrono::duration<double>(deadline - Steady::now()).count();
}

} // namespace

// A missing stamp sorts before any present one, and two missing stamps are equal.
std::strong_ordering SyncEngineSteps::order(const std::optional<SyncStamp>& a, const std::optional<SyncStamp>& b)
{
    if (!a && !b)
        return std::strong_ordering::equal;
    if (!a)
        return std::strong_ordering::less;
    if (!b)
        return std::strong_ordering::greater;
    return *a <=> *b;
}

// Departed devices and those that state no format do not count. With devices asking for 1 and 3
// and a departed one asking for 5, the result is 3; with none left to count it is empty.
std::optional<std::int64_t> SyncEngineSteps::required(const std::map<Uuid, SyncDeviceInfo>& infos)
{
    std::optional<std::int64_t> highest;
    for (const auto& [id, info] : infos) {
        if (info.left.value_or(false) || !info.minReaderFormat)
            continue;
        highest = std::max(highest.value_or(*info.minReaderFormat), *info.minReaderFormat);
    }
    return highest;
}

// Numbers above the limit are refused here, before a path is built, so callers have to handle an
// error and not just a path.
Result<std::filesystem::path> SyncEngineSteps::logURL(const Uuid& device, std::int64_t number,
                                                      std::string_view subfolder) const
{
    if (number > SyncWriterRecord::maxNumber)
        return SyncWriteError(SyncWriteError::Code::numberTooLarge, std::string(subfolder), number, 0);
    return deviceFolder(device) / std::string(subfolder) / SyncFile::name(number);
}

std::filesystem::path SyncEngineSteps::blobURL(const Uuid& device, ByteView digest) const
{
    // The first two hex digits name a subfolder: a digest starting with ab12 lands in blobs/ab/
    // under its full hex text.
    const std::string hex = hexEncode(digest);
    return deviceFolder(device) / "blobs" / hex.substr(0, 2) / hex;
}

std::filesystem::path SyncEngineSteps::deviceFolder(const Uuid& device) const
{
    return SyncEngine::deviceFolder(m_engine.m_parts.folder, device);
}

Result<std::vector<Uuid>> SyncEngineSteps::devices() const
{
    PELK_TRY_ASSIGN(const std::vector<std::string> names, SyncEngine::list(m_engine.m_parts.folder));
    std::vector<Uuid> out;
    for (const std::string& name : names) {
        const auto id = Uuid::parse(name);
        // A name counts only when it is exactly the lower-case text of its UUID, so other
        // spellings of the same id cannot list one device twice.
        if (id && id->lower() == name)
            out.push_back(*id);
    }
    // Byte order of UUIDs is the order of their lower-case texts.
    std::sort(out.begin(), out.end());
    return out;
}

SyncReads::Answer SyncEngineSteps::readFile(const std::filesystem::path& url, double timeout, std::size_t limit) const
{
    return m_engine.m_parts.reads->read(url, timeout, limit, [this] { return stopped(); });
}

// The hook is optional. When it is set, its failure goes to the caller, which lets it stop a run
// at the named step.
Status SyncEngineSteps::checkpoint(std::string_view step) const
{
    if (m_engine.m_parts.checkpoint)
        return m_engine.m_parts.checkpoint(step);
    return success();
}

std::string SyncEngineSteps::logSightingKey(const Uuid& device, std::int64_t seq)
{
    return device.upper() + "/" + std::to_string(seq);
}

std::string SyncEngineSteps::deviceSightingKey(const Uuid& device) { return "device/" + device.upper(); }

std::string SyncEngineSteps::snapshotSightingKey(const Uuid& device, std::int64_t id)
{
    return "snapshot/" + device.upper() + "/" + std::to_string(id);
}

// Saves the whole map, not one entry. A failed save is ignored: the map in memory still holds, and
// the next change writes all of it again.
void SyncEngineSteps::saveSightings()
{
    (void)m_engine.m_parts.database->setUnreadableSince(m_engine.m_unreadableSince, m_engine.m_parts.groupId);
}

// The time is set on the first call for a key and returned unchanged by later ones. Were it
// renewed each time, the grace period would never run out; forgetSighting is what lets it start
// afresh.
Date SyncEngineSteps::firstSighting(const std::string& key)
{
    auto& since = m_engine.m_unreadableSince;
    if (auto it = since.find(key); it != since.end())
        return it->second;
    const Date at = now();
    since[key] = at;
    saveSightings();
    return at;
}

void SyncEngineSteps::forgetSighting(const std::string& key)
{
    // surveyDevices calls this for each description that decodes, so the database is written only
    // when there was an entry to drop.
    if (m_engine.m_unreadableSince.erase(key) > 0)
        saveSightings();
}

Status SyncEngineSteps::writeDescription(const std::filesystem::path& url, const SyncDeviceInfo& info) const
{
    PELK_TRY(ownFolderOf(url));
    const std::string text = info.json();
    return DurableFile::write(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), url);
}

// Sorts the listed devices by the state of their device.json: decoded, own but damaged, damaged
// past the grace period, or held until that period ends. If the folder cannot be listed, it
// returns before touching the sightings, since an empty list would look as if every device had
// gone.
SyncEngineSteps::DeviceSurvey SyncEngineSteps::surveyDevices(const std::function<bool()>& isCancelled)
{
    DeviceSurvey out;
    auto listed = devices();
    if (!listed) {
        out.unresolved = true;
        return out;
    }
    std::set<std::string> keys;
    for (const Uuid& device : *listed)
        keys.insert(deviceSightingKey(device));
    // Sightings of devices whose folders have gone are dropped, so a folder that comes back with a
    // bad description gets the full grace period again. The prefix test leaves log and snapshot
    // entries in the same map alone.
    auto& since = m_engine.m_unreadableSince;
    for (auto it = since.begin(); it != since.end();) {
        if (it->first.starts_with("device/") && !keys.contains(it->first)) {
            it = since.erase(it);
            saveSightings();
        } else {
            ++it;
        }
    }

    // Stays empty when the record cannot be loaded or belongs to another group; this device's own
    // description is then judged like any other.
    std::optional<Uuid> self;
    if (auto record = m_engine.m_parts.writer->load(); record && *record && (*record)->groupId == m_engine.groupId())
        self = (*record)->deviceId;

    for (const Uuid& device : *listed) {
        const std::string key = deviceSightingKey(device);
        const std::filesystem::path folder = deviceFolder(device);
        const std::filesystem::path json = folder / "device.json";
        SyncReads::Answer answer;
        if (FileTree::existsNoFollow(json))
            answer =
                rememberedRead(json, m_engine.timings().descriptionTimeout, SyncReads::descriptorLimit, isCancelled);
        if (answer.outcome != SyncReads::Outcome::absent) {
            // A file too large or not regular arrived and does not decode.
            auto info = answer ? SyncDeviceInfo::decode(asText(answer.view()))
                               : Result<SyncDeviceInfo>(GenericError("device.json is no readable file"));
            if (info) {
                out.infos[device] = *info;
                forgetSighting(key);
            } else if (self && *self == device) {
                out.ownDamaged = true;
            } else if (const Date first = firstSighting(key); now().secondsSince(first) >= SyncEngine::damageGrace) {
                out.damaged.push_back(device);
            } else {
                out.held.insert(device);
                out.heldUntil[device] = first.addingSeconds(SyncEngine::damageGrace);
            }
            continue;
        }
        // From here on the read found no description. An entry that cannot be listed is passed
        // over without making the survey unresolved.
        if (!SyncEngine::list(folder))
            continue;
        struct stat status { };
        // Looks again to tell a missing description from one that could not be had. Only "no such
        // file" settles the matter and clears the sighting; a file that is there after all, or
        // another error, leaves the survey unresolved.
        if (::lstat(json.c_str(), &status) == 0) {
            out.unresolved = true;
        } else if (errno == ENOENT || errno == ENOTDIR) {
            forgetSighting(key);
        } else {
            out.unresolved = true;
        }
    }
    return out;
}

// Three outcomes: nothing set when the file is absent, info alone when it decodes, and damaged
// when it was not absent but could not be read or decoded. In the damaged case info is the last
// good copy, if there is one. Decoded info may belong to another group, so callers have to compare
// the ids themselves.
SyncEngineSteps::GroupRead SyncEngineSteps::readGroup(const std::function<bool()>& isCancelled)
{
    SyncEngine& engine = m_engine;
    const std::filesystem::path url = engine.folder() / "group.json";
    const auto answer = rememberedRead(url, engine.timings().readTimeout, SyncReads::descriptorLimit, isCancelled);
    GroupRead out;
    if (answer.outcome == SyncReads::Outcome::absent)
        return out;
    if (answer) {
        const std::string_view text = asText(answer.view());
        if (auto decoded = SyncGroupInfo::decode(text)) {
            out.info = *decoded;
            // Only text that matches this engine's group and key is remembered here, because the
            // remembered text is what the repair below writes back.
            if (decoded->groupId == engine.groupId() && decoded->keyId == engine.keys().keyID()) {
                engine.m_lastGroup = *decoded;
                // The database is written only when the text differs from the last one, not on
                // every read.
                if (engine.m_lastGroupText != text) {
                    engine.m_lastGroupText = std::string(text);
                    (void)engine.m_parts.database->setGroupFile(text);
                }
            }
            return out;
        }
    }
    out.damaged = true;
    out.info = engine.m_lastGroup;
    // Written back only over a file that is there, in a group folder that is
    // no link: the same text every member read, so members writing it at
    // once agree.
    struct stat status { };
    if (engine.m_lastGroupText && FileTree::isDirectoryNoFollow(engine.folder()) && ::lstat(url.c_str(), &status) == 0
        && S_ISREG(status.st_mode)) {
        const std::string& text = *engine.m_lastGroupText;
        out.repaired =
            DurableFile::write(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), url).ok();
    }
    return out;
}

// A damaged group.json does not fail this by itself, as long as a remembered copy supplies the
// info. Devices in the survey's damaged list, past their grace period, do not block either; those
// still held do.
Status SyncEngineSteps::requireGroup()
{
    const GroupRead group = readGroup([this] { return stopped(); });
    if (!group.info)
        return group.damaged ? SyncEngineError::groupDamaged() : SyncEngineError::noGroup();
    const SyncGroupInfo& info = *group.info;
    if (info.groupId != m_engine.groupId() || info.keyId != m_engine.keys().keyID())
        return SyncEngineError::noGroup();
    if (info.minReaderFormat > 1)
        return SyncEngineError::newerFormat();
    const DeviceSurvey devices = surveyDevices([this] { return stopped(); });
    // Checked before the unresolved state, so a known need for a newer reader is reported even
    // when other devices could not be settled.
    if (const auto format = required(devices.infos); format && *format >= 2)
        return SyncEngineError::newerFormat();
    if (devices.unresolved)
        return SyncEngineError::notReady();
    // The description arrived and does not open: named, with the end of the
    // wait for its writer (the last, when several wait).
    if (!devices.heldUntil.empty()) {
        const auto last = std::max_element(devices.heldUntil.begin(), devices.heldUntil.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        return SyncEngineError::heldByDamage(last->first, last->second);
    }
    return success();
}

// Looks at the folders beside this group for one that orders after it, and reports the newest.
// Descriptions once read stay in m_groupsBeside, so later calls spend their time on groups not yet
// known.
std::optional<SyncProblem> SyncEngineSteps::newerGroup(const SyncGroupInfo& info,
                                                       const std::function<bool()>& isCancelled)
{
    auto cancelled = [&] { return isCancelled && isCancelled(); };
    const std::filesystem::path parent = m_engine.folder().parent_path();
    auto names = FileTree::listNames(parent);
    if (!names)
        return std::nullopt;
    std::map<Uuid, std::string> beside;
    for (const std::string& name : *names) {
        // Keyed by id, but the name is kept as found, since the path has to use the spelling on
        // disk.
        if (const auto id = Uuid::parse(name); id && *id != info.groupId)
            beside[*id] = name;
    }
    // Attempts for folders that have gone are dropped. Known groups may outlast their folders,
    // which does no harm because they are looked up only through the current listing.
    auto& tried = m_engine.m_groupsTried;
    for (auto it = tried.begin(); it != tried.end();)
        it = beside.contains(it->first) ? std::next(it) : tried.erase(it);

    auto& known = m_engine.m_groupsBeside;
    std::vector<Uuid> candidates;
    for (const auto& [id, name] : beside) {
        if (!known.contains(id))
            candidates.push_back(id);
    }
    // A group not yet tried counts as infinitely long ago. With A tried at 100, B at 50 and C not
    // at all, the order is C, B, A.
    auto triedAt = [&](const Uuid& id) {
        auto it = tried.find(id);
        return it == tried.end() ? -std::numeric_limits<double>::infinity() : it->second.secondsSince1970;
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Uuid& a, const Uuid& b) {
        if (triedAt(a) != triedAt(b))
            return triedAt(a) < triedAt(b);
        return a.upper() < b.upper();
    });
    const auto budget =
        Steady::now()
        + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(m_engine.timings().groupsBudget));
    for (const Uuid& id : candidates) {
        if (secondsLeft(budget) <= 0 || cancelled())
            break;
        // Noted before the attempt, so a group that uses up the budget moves to the back of the
        // queue for the next call.
        tried[id] = now();
        auto described = m_engine.m_describeGroup(parent / beside[id], secondsLeft(budget), isCancelled);
        // A description naming another id than its folder is not taken, and the group stays a
        // candidate.
        if (described && described->groupId == id) {
            known[id] = *described;
            tried.erase(id);
        }
    }

    const std::int64_t nowMs = now().toMillis();
    // Groups are compared by time key first and then by the upper-case id, so equal times still
    // give one definite order.
    const auto ownKey = std::make_pair(SyncEngine::groupOrderKey(info.createdAt, nowMs), info.groupId.upper());
    std::optional<std::pair<std::pair<std::int64_t, std::string>, Uuid>> newest;
    for (const auto& [id, name] : beside) {
        auto it = known.find(id);
        const std::int64_t createdAt = it == known.end() ? 0 : it->second.createdAt;
        // Groups not yet described are skipped, and so are those dated more than 24 hours ahead:
        // 25 hours ahead is ignored, 23 hours still counts.
        if (it == known.end() || (createdAt > nowMs && createdAt - nowMs > 86400000))
            continue;
        const auto key = std::make_pair(SyncEngine::groupOrderKey(it->second.createdAt, nowMs), id.upper());
        if (key > ownKey && (!newest || key > newest->first))
            newest = std::make_pair(key, id);
    }
    if (!newest)
        return std::nullopt;

    const SyncGroupInfo& group = known[newest->second];
    const std::filesystem::path groupFolder = parent / beside[newest->second];
    const auto devicesBudget =
        Steady::now()
        + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(m_engine.timings().devicesBudget));
    std::vector<std::string> devices;
    if (!cancelled()) {
        for (const std::string& name : SyncEngine::list(groupFolder).valueOr({})) {
            if (Uuid::parse(name))
                devices.push_back(name);
        }
        std::sort(devices.begin(), devices.end());
    }
    // Each call starts one device further on, so a budget that runs out early does not keep
    // cutting off the same ones. With 5 devices and the counter at 7, the start is 2 and the order
    // is 2, 3, 4, 0, 1.
    m_engine.m_devicesTriedFrom += 1;
    const std::size_t count = devices.size();
    const std::size_t start =
        count == 0 ? 0 : static_cast<std::size_t>(m_engine.m_devicesTriedFrom % static_cast<std::int64_t>(count));
    std::int64_t format = group.minReaderFormat;
    for (std::size_t i = 0; i < count; ++i) {
        if (secondsLeft(devicesBudget) <= 0 || cancelled())
            break;
        const std::string& name = devices[(start + i) % count];
        const auto answer = m_engine.m_parts.reads->read(groupFolder / name / "device.json", secondsLeft(devicesBudget),
                                                         SyncReads::descriptorLimit, isCancelled);
        if (!answer)
            continue;
        auto described = SyncDeviceInfo::decode(asText(answer.view()));
        // Departed devices do not raise the format, and a missing value counts as 0, which leaves
        // the group's own figure standing.
        if (described && !described->left.value_or(false))
            format = std::max(format, described->minReaderFormat.value_or(0));
    }
    return SyncProblem::newerGroup(format > 1);
}

} // namespace pelk
