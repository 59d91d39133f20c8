/*
 * Sets up an engine for one group folder and handles the parts of the folder layout that need no
 * round. make checks the parts and derives the keys; the constructor then loads what the drawer
 * kept for this group, such as the last good group.json and the read mark. The static functions
 * work without an engine: create makes a group, survey sorts the groups it finds by whether they
 * can be joined, and list and numbered give the listings the write steps build on.
 */
#include "core/Sync/SyncEngine.h"

#include "core/Attachments/BlobWriter.h"
#include "core/Backup/BackupCloudFiles.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncEngine+Steps.h"
#include "core/Sync/SyncFile.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string_view>

#include <sys/stat.h>

namespace pelk {

namespace {

} // namespace

std::string SyncWriteError::description() const
{
    switch (code) {
    case Code::numberTooLarge:
        return name + " number " + std::to_string(value) + " has more than 16 digits";
    case Code::fileTooLarge:
        return name + " of " + std::to_string(value) + " bytes is over the readers' limit of " + std::to_string(limit)
               + " bytes";
    case Code::clockExhausted:
        return name + " clock has no newer value";
    case Code::linkInFolder:
        return name + " is a link or no folder; nothing is written through it";
    }
    return {};
}

std::int64_t SyncEngine::groupOrderKey(std::int64_t createdAt, std::int64_t nowMs)
{
    // The first test also keeps the subtraction from overflowing on a very old date. With now at
    // 1000000, a creation date of 87400000 is exactly a day ahead and keeps its rank; 87400001
    // ranks as the oldest.
    if (createdAt > nowMs && createdAt - nowMs > 86400000)
        return std::numeric_limits<std::int64_t>::min();
    return createdAt;
}

std::int64_t SyncEngine::maximumBlobBytes() { return BlobWriter::headerBytes + 4096 * BlobWriter::recordBytes; }

Result<std::unique_ptr<SyncEngine>> SyncEngine::make(Parts parts)
{
    if (!parts.newDeviceID)
        parts.newDeviceID = [] { return Uuid::random(); };
    // Checked here because the constructor and later calls use these pointers without testing
    // them. Keys are derived before construction too, since the constructor has no way to return
    // an error.
    if (!parts.clock || !parts.reads || !parts.scratch || !parts.database || !parts.blobs || !parts.writer)
        return GenericError("a sync engine needs its clock, drawer, writer store, scratch folder and table of reads");
    PELK_TRY_ASSIGN(SyncKeys keys, SyncKeys::derive(parts.syncKey));
    return std::unique_ptr<SyncEngine>(new SyncEngine(std::move(parts), std::move(keys)));
}

// Members are initialised in the order the class declares them, so m_contentKeys can use m_parts
// and m_keys, which are already filled. The parameters are moved from by then and must not be read
// in the body.
SyncEngine::SyncEngine(Parts parts, SyncKeys keys)
    : m_parts(std::move(parts))
    , m_keys(std::move(keys))
    , m_contentKeys(m_parts.wrapping, m_keys, [blobs = m_parts.blobs](const Uuid& id) -> Result<Bytes> {
        PELK_TRY_ASSIGN(const Digest digest, blobs->verifiedBlobDigest(id));
        return Bytes(digest.begin(), digest.end());
    })
{
    SyncReads* reads = m_parts.reads;
    m_describeGroup = [reads](const std::filesystem::path& folder, double timeout,
                              const std::function<bool()>& isCancelled) -> std::optional<SyncGroupInfo> {
        auto info = groupInfo(*reads, folder, timeout, isCancelled);
        return info ? std::optional<SyncGroupInfo>(*info) : std::nullopt;
    };
    m_unreadableSince = m_parts.database->unreadableSince(m_parts.groupId);
    if (auto text = m_parts.database->groupFile()) {
        auto info = SyncGroupInfo::decode(*text);
        // The kept text counts only if it decodes and names this group and this key; otherwise
        // m_lastGroup and its text stay empty together.
        if (info && info->groupId == m_parts.groupId && info->keyId == m_keys.keyID()) {
            m_lastGroup = *info;
            m_lastGroupText = std::move(*text);
        }
    }
    m_readMark = keptReadMark();
}

std::optional<SyncDatabase::ReadMark> SyncEngine::keptReadMark()
{
    SyncDatabase& database = *m_parts.database;
    auto cursors = database.cursors();
    auto clock = database.clock();
    if (!cursors || !clock)
        return std::nullopt;
    // A kept mark ahead of the drawer (a restore or sync off moved a cursor
    // or the clock back since) claims reads the drawer no longer holds.
    if (auto kept = database.readMark(m_parts.groupId); kept && kept->clock <= *clock) {
        bool behind = true;
        // A device without a cursor in the drawer counts as 0. With 7 kept and 5 in the drawer the
        // mark is ahead and is dropped; with 5 kept and 7 in the drawer it still holds and is
        // returned.
        for (const auto& [device, seq] : kept->cursors) {
            const auto now = cursors->find(device);
            behind = behind && seq <= (now == cursors->end() ? 0 : now->second);
        }
        if (behind)
            return kept;
    }
    // Every value stamped from here on is written after the reads the drawer
    // holds now.
    return SyncDatabase::ReadMark{std::move(*cursors), *clock};
}

std::filesystem::path SyncEngine::groupFolder(const std::filesystem::path& chosen, const Uuid& group)
{
    return chosen / std::string(directoryName) / group.lower();
}

std::filesystem::path SyncEngine::deviceFolder(const std::filesystem::path& groupFolder, const Uuid& device)
{
    return groupFolder / device.lower();
}

Result<Uuid> SyncEngine::create(const std::filesystem::path& chosen, ByteView syncKey, Date now)
{
    const Uuid group = Uuid::random();
    const std::filesystem::path folder = groupFolder(chosen, group);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return posixError(error.value(), "mkdir", folder.string());
    PELK_TRY_ASSIGN(const SyncKeys keys, SyncKeys::derive(syncKey));
    const SyncGroupInfo info{group, 1, now.toMillis(), keys.keyID()};
    const std::string text = info.json();
    // Written last, so a stop before this leaves a folder without group.json, which survey lists
    // as missing and not as a group to join.
    PELK_TRY(DurableFile::write(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                folder / "group.json"));
    return group;
}

Result<SyncGroupInfo> SyncEngine::groupInfo(SyncReads& reads, const std::filesystem::path& groupFolder, double timeout,
                                            const std::function<bool()>& isCancelled)
{
    const auto answer = reads.read(groupFolder / "group.json", timeout, SyncReads::descriptorLimit, isCancelled);
    // Any read without content, whether late or failed, becomes the same download failure; only
    // content that arrived can give a decoding error.
    if (!answer)
        return BackupCloudFiles::Failure::download();
    return SyncGroupInfo::decode(asText(answer.view()));
}

Result<std::vector<std::string>> SyncEngine::list(const std::filesystem::path& folder)
{
    auto names = FileTree::listNames(folder);
    // Only a folder that does not exist counts as empty. Other errors are passed on, so a folder
    // that cannot be read is not mistaken for one without files.
    if (!names && isNoSuchFile(names.error()))
        return std::vector<std::string>{};
    return names;
}

// Names that are no file number are skipped. The map sorts by number and not by text, so 10 comes
// after 9, and snapshotIfDue relies on that order to start just past prunedThrough.
Result<std::map<std::int64_t, std::filesystem::path>> SyncEngine::numbered(const std::filesystem::path& folder)
{
    PELK_TRY_ASSIGN(const std::vector<std::string> names, list(folder));
    std::map<std::int64_t, std::filesystem::path> out;
    for (const std::string& name : names) {
        if (const auto number = SyncFile::number(name))
            out[*number] = folder / name;
    }
    return out;
}

// Each folder entry whose name is an ID ends up in one list, sets unresolved, or is passed over as
// no folder. One bad group does not stop the loop, so the others can still be joined.
SyncEngine::GroupSurvey SyncEngine::survey(SyncReads& reads, const std::filesystem::path& chosen, Date now,
                                           double timeout)
{
    const std::filesystem::path sync = chosen / std::string(directoryName);
    if (!FileTree::existsNoFollow(sync))
        return {};
    GroupSurvey out;
    auto names = FileTree::listNames(sync);
    if (!names) {
        out.unresolved = true;
        return out;
    }
    const std::int64_t nowMs = now.toMillis();
    std::vector<std::pair<std::int64_t, Uuid>> kept;
    for (const std::string& name : *names) {
        const auto id = Uuid::parse(name);
        if (!id)
            continue;
        const std::filesystem::path json = sync / name / "group.json";
        const auto answer = reads.read(json, timeout, SyncReads::descriptorLimit);
        if (answer.outcome == SyncReads::Outcome::absent) {
            // No file at all is told apart from one still downloading: it
            // may never come, and must not hold the folder shut. A file
            // named like a group is no group folder at all.
            struct stat status { };
            // lstat does not follow links, so a link counts as present even when its target is
            // gone. errno has to be read right after the call, before anything else can change it.
            if (::lstat(json.c_str(), &status) == 0)
                out.unresolved = true;
            else if (errno == ENOENT)
                out.missing.push_back(*id);
            else if (errno != ENOTDIR)
                out.unresolved = true;
            continue;
        }
        // A read that failed without being absent is made an error here, so it lands in damaged
        // together with text that does not decode.
        const auto info = answer ? SyncGroupInfo::decode(asText(answer.view()))
                                 : Result<SyncGroupInfo>(GenericError("group.json is no readable file"));
        if (!info) {
            out.damaged.push_back(*id);
            continue;
        }
        if (info->groupId != *id) {
            out.unresolved = true;
            continue;
        }
        kept.emplace_back(groupOrderKey(info->createdAt, nowMs), *id);
    }
    // Newest first. Groups with equal keys, such as all those dated too far ahead, are ordered by
    // ID, so the result does not depend on the order of the listing.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second.upper() > b.second.upper();
    });
    for (const auto& entry : kept)
        out.groups.push_back(entry.second);
    return out;
}

std::map<Uuid, SyncDeviceInfo> SyncEngine::deviceInfos(const std::function<bool()>& isCancelled)
{
    return SyncEngineSteps(*this).surveyDevices(isCancelled).infos;
}

Status SyncEngine::markLeft()
{
    PELK_TRY_ASSIGN(const auto record, m_parts.writer->load());
    if (!record || record->groupId != m_parts.groupId)
        return success();
    const std::filesystem::path device = deviceFolder(m_parts.folder, record->deviceId);
    // Without a device folder there is no description to mark, and none is created just to say
    // that the device left.
    if (!FileTree::isDirectoryNoFollow(device))
        return success();
    PELK_TRY(SyncEngineSteps::ownFolder(m_parts.folder, device));
    // The last field marks the device as left; prepare builds the same description with that field
    // empty.
    const SyncDeviceInfo info{record->deviceId, m_parts.deviceName, 1, 1, true};
    const std::string text = info.json();
    return DurableFile::write(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                              device / "device.json");
}

} // namespace pelk
