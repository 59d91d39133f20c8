/*
 * Publishes this device's part of a sync group: its description, its numbered logs and the
 * snapshots that replace them. The writer record ties the steps together. It is saved before a log
 * or snapshot is written and again once the file is in place, so recover can settle a write that
 * stopped in between. send seals unsent registers into one log, after the blobs they name, and
 * snapshotIfDue replaces logs with a snapshot when they become too many, too large or too old.
 * Methods take the record by value and return the newer one, which the caller must carry on with.
 */
#include "core/Platform/Base64.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncEngine+Steps.h"
#include "core/Sync/SyncFile.h"

#include <algorithm>

namespace pelk {

namespace {

// Removal is best effort: a file that stays does not stop the caller. writeSnapshot lists the
// folder anew each time, so a log or snapshot left behind is tried again at the next one.
void removeQuietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Sealed bytes no reader would take are never published.
Status checkSize(const Bytes& file, const char* what)
{
    // A file of exactly fileLimit bytes still passes; one byte more is refused before anything
    // reaches the folder.
    if (file.size() > SyncReads::fileLimit)
        return SyncWriteError(SyncWriteError::Code::fileTooLarge, what, static_cast<std::int64_t>(file.size()),
                              static_cast<std::int64_t>(SyncReads::fileLimit));
    return success();
}

// A digest that cannot be computed becomes an empty optional, which recover treats as no match
// with the recorded one.
std::optional<Bytes> digestOf(ByteView file)
{
    auto digest = SyncFile::digest(file);
    return digest ? std::optional<Bytes>(*digest) : std::nullopt;
}

} // namespace

Result<SyncWriterRecord> SyncEngineSteps::currentRecord()
{
    PELK_TRY_ASSIGN(const auto stored, m_engine.m_parts.writer->load());
    // A record of another group is not reused: a fresh device ID is made and the new record is
    // saved in its place. Saving comes before returning, so a folder made under this ID is found
    // again after a restart.
    if (stored && stored->groupId == m_engine.groupId())
        return *stored;
    SyncWriterRecord record(m_engine.groupId(), m_engine.m_parts.newDeviceID());
    PELK_TRY(m_engine.m_parts.writer->save(record));
    return record;
}

Status SyncEngineSteps::prepare(const SyncWriterRecord& record)
{
    const std::filesystem::path folder = deviceFolder(record.deviceId);
    for (const char* sub : {"log", "snapshot", "blobs"})
        PELK_TRY(ownFolder(m_engine.folder(), folder / sub));
    SyncDeviceInfo wanted{record.deviceId, m_engine.m_parts.deviceName, 1, 1, std::nullopt};
    const std::filesystem::path json = folder / "device.json";
    if (FileTree::existsNoFollow(json)) {
        const auto answer = rememberedRead(json, m_engine.timings().descriptionTimeout, SyncReads::descriptorLimit,
                                           [this] { return stopped(); });
        // The name is there but its content did not arrive. Writing now could replace a
        // description that asks for a higher reader format, so it is left alone and m_described
        // stays as it was.
        if (answer.outcome == SyncReads::Outcome::absent)
            return success();
        if (answer) {
            if (auto found = SyncDeviceInfo::decode(asText(answer.view()))) {
                // A higher reader format already asked for is kept: with 3 in the file and 1 here,
                // wanted becomes 3, so a rewrite for a changed device name does not lower it.
                if (found->minReaderFormat && *found->minReaderFormat > 1)
                    wanted.minReaderFormat = found->minReaderFormat;
                if (*found == wanted) {
                    m_described = wanted;
                    return success();
                }
            }
        }
    }
    PELK_TRY(writeDescription(json, wanted));
    m_described = wanted;
    return success();
}

// Tells recover whether a file is a finished log of this device; what fails here gets deleted
// there. The header must name this group, this device, the log kind and the expected number, so a
// file named as log 12 whose header says 11 fails.
bool SyncEngineSteps::writtenWhole(ByteView data, std::int64_t log, const Uuid& device) const
{
    std::optional<SyncFileHeader> header;
    if (auto opened = SyncFile::decode(data, m_engine.keys())) {
        header = opened->header;
    } else if (const auto* file = opened.error().as<SyncFileError>()) {
        // A newer format cannot be opened here, but it counts as whole so that recover does not
        // delete it.
        if (file->code == SyncFileError::Code::newerFormat)
            return true;
        // Contents that do not decode may still have a header peek can read, which is then
        // compared below. With other errors the header stays empty and the answer is false.
        if (file->code == SyncFileError::Code::undecodable) {
            if (auto peeked = SyncFile::peek(data))
                header = peeked->header;
        }
    }
    return header && header->groupId == m_engine.groupId() && header->deviceId == device
           && header->kind == SyncFileHeader::Kind::log && header->seq == log;
}

// Settles what an interrupted send or writeSnapshot left pending. The first flag returned says the
// pending log's content has not arrived, the second that a whole log with another digest than the
// recorded one stands under its number. In both cases the log stays pending and a pending snapshot
// is not looked at yet.
Result<SyncEngineSteps::Recovery> SyncEngineSteps::recover(SyncWriterRecord record)
{
    SyncWriterStorage& writer = *m_engine.m_parts.writer;
    if (const auto pending = record.pendingLog) {
        auto url = logURL(record.deviceId, *pending, "log");
        if (!url || !FileTree::existsNoFollow(*url)) {
            record = record.abandoningPendingLog();
            PELK_TRY(writer.save(record));
        } else {
            const auto answer = readFile(*url, m_engine.timings().readTimeout, SyncReads::fileLimit);
            if (answer.outcome == SyncReads::Outcome::absent)
                return Recovery{record, true, false};
            const auto digest = answer ? digestOf(answer.view()) : std::nullopt;
            // Equal digests show that this is the file send sealed, so only the commit was still
            // to be done.
            if (digest && record.pendingLogDigest && *digest == *record.pendingLogDigest) {
                record = record.committingLog();
                PELK_TRY(writer.save(record));
            } else if (!answer || !writtenWhole(answer.view(), *pending, record.deviceId)) {
                // The file goes before the record forgets it. A stop between the two leaves a
                // pending number without a file, which the first branch above settles on the next
                // run.
                removeQuietly(*url);
                record = record.abandoningPendingLog();
                PELK_TRY(writer.save(record));
            } else {
                return Recovery{record, false, true};
            }
        }
    }
    if (const auto pending = record.pendingSnapshot) {
        // A pending snapshot is dropped, not resumed: writeSnapshot hands over its digest only at
        // the commit, so there is nothing to compare the file with. The logs it was to replace are
        // still wanted, as they are removed only after that commit.
        if (auto url = logURL(record.deviceId, *pending, "snapshot"))
            removeQuietly(*url);
        record = record.abandoningPendingSnapshot();
        PELK_TRY(writer.save(record));
    }
    return Recovery{record, false, false};
}

Result<SyncOwnListing::Verdict> SyncEngineSteps::classify(const SyncWriterRecord& record)
{
    const std::filesystem::path folder = deviceFolder(record.deviceId);
    PELK_TRY_ASSIGN(const auto logs, SyncEngine::numbered(folder / "log"));
    PELK_TRY_ASSIGN(const auto snapshots, SyncEngine::numbered(folder / "snapshot"));
    // At most the last four logs are digested from disk. With lastSeq 20 and prunedThrough 10 the
    // floor is 16, so 17 to 20 are read; with prunedThrough 18 only 19 and 20 are.
    const std::int64_t floor = std::max(record.lastSeq - 4, record.prunedThrough);
    SyncOwnListing listing;
    for (const auto& [n, url] : logs) {
        // Outside that range the recorded digest stands in for the file's, so such an entry shows
        // only that the file exists. A number the record does not know gets an empty digest.
        if (n <= floor || n > record.lastSeq) {
            auto it = record.logDigests.find(n);
            listing.logs[n] = it == record.logDigests.end() ? Bytes() : it->second;
            continue;
        }
        auto digest = ownFileDigest(url);
        if (!digest)
            continue;
        listing.logs[n] = std::move(*digest);
    }
    for (const auto& [id, url] : snapshots) {
        if (id != record.snapshot) {
            listing.snapshots[id] = Bytes();
            continue;
        }
        listing.snapshots[id] = ownFileDigest(url);
    }
    return listing.classify(record);
}

// Sends at most one log per call. The blobs go first, then the record with the log's digest, the
// file, the commit, and markSent last, so registers count as sent only once their log is in the
// folder. A cancelled upload, or nothing left to send, returns the record unchanged.
Result<SyncWriterRecord> SyncEngineSteps::send(SyncWriterRecord record, SyncRoundReport& report,
                                               const std::function<bool()>& isCancelled)
{
    SyncDatabase& database = *m_engine.m_parts.database;
    PELK_TRY_ASSIGN(std::vector<SyncRegister> registers, database.unsent(record.deviceId, m_engine.m_contentKeys));
    if (registers.empty())
        return record;

    PELK_TRY_ASSIGN(const auto held, uploadBlobs(registers, record.deviceId, isCancelled));
    if (!held)
        return record;
    // The whole attachment is held back, not just its blobDigest: its registers in this batch stay
    // unsent until a later call finds the blob uploaded.
    std::erase_if(registers, [&](const SyncRegister& reg) {
        return reg.key.entity == SyncEntity::attachment && held->contains(reg.key.id);
    });
    if (registers.empty())
        return record;

    const std::int64_t seq = record.nextSeq();
    PELK_TRY_ASSIGN(const std::filesystem::path url, logURL(record.deviceId, seq, "log"));
    const std::int64_t createdAt = now().toMillis();
    PELK_TRY_ASSIGN(const SyncDatabase::Epoch epoch, database.epoch());
    const SyncFileHeader header =
        SyncFileHeader::log(m_engine.groupId(), record.deviceId, m_engine.keys().keyID(), seq, createdAt, epoch.stamp);
    // More than one file may hold goes out over several rounds, each log
    // within what the readers take; what is left stays unsent.
    if (registers.size() > SyncFile::maxRegisters)
        registers.resize(SyncFile::maxRegisters);
    // The logs of other devices read before these values were written go
    // along, so a reader can tell whether this device had seen its value
    // before writing over it.
    PELK_TRY_ASSIGN(const auto cursors, database.cursors());
    SyncPayload payload;
    payload.registers = registers;
    payload.cursors = readBefore(registers, record.deviceId, cursors);
    Result<Bytes> sealed = SyncFile::encode(header, payload, m_engine.keys());
    // An oversized payload shows only when it is sealed, so it is halved and sealed again: 1000
    // registers become 500, then 250. A single register that is still too large ends the loop and
    // its error is returned.
    while (!sealed && SyncFile::isTooLarge(sealed.error()) && payload.registers.size() > 1) {
        payload.registers.resize(payload.registers.size() / 2);
        sealed = SyncFile::encode(header, payload, m_engine.keys());
    }
    PELK_TRY_ASSIGN(const Bytes file, std::move(sealed));
    // Cut to what was really sealed, so markSent does not cover registers the halving left out.
    registers.resize(payload.registers.size());
    PELK_TRY(checkSize(file, "log"));
    PELK_TRY_ASSIGN(Bytes digest, SyncFile::digest(file));

    record = record.beginningLog(std::move(digest)).first;
    PELK_TRY(m_engine.m_parts.writer->save(record));
    PELK_TRY(checkpoint("log.recorded"));
    PELK_TRY(ownFolderOf(url));
    PELK_TRY(DurableFile::write(file, url));
    PELK_TRY(checkpoint("log.written"));
    record = record.committingLog();
    PELK_TRY(m_engine.m_parts.writer->save(record));
    PELK_TRY(database.markSent(registers, SyncDatabase::Cursor{record.deviceId, seq}));
    report.sent += static_cast<std::int64_t>(registers.size());
    return record;
}

// Brings the blobs these registers name into the folder before a log refers to them. An empty
// optional means cancelled; a set, even an empty one, means finished and holds the IDs whose blob
// is not uploaded yet.
Result<std::optional<std::set<std::string>>> SyncEngineSteps::uploadBlobs(const std::vector<SyncRegister>& registers,
                                                                          const Uuid& device,
                                                                          const std::function<bool()>& isCancelled)
{
    std::set<std::string> held;
    for (const SyncRegister& reg : registers) {
        if (reg.key.entity != SyncEntity::attachment || reg.key.name != "blobDigest")
            continue;
        const auto* text = reg.value.asString();
        const auto id = Uuid::parse(reg.key.id);
        if (!text || !id)
            continue;
        auto digest = base64Decode(*text);
        if (!digest)
            continue;
        if (isCancelled && isCancelled())
            return std::optional<std::set<std::string>>();
        PELK_TRY_ASSIGN(const bool uploaded, ensureUploaded(*id, *digest, device));
        if (!uploaded)
            held.insert(reg.key.id);
    }
    return std::optional<std::set<std::string>>(std::move(held));
}

// Any one of four things makes a snapshot due: 10 MiB of logs past prunedThrough, a counted
// erasure, enough log numbers past it (500 by default), or an oldest log at least a day old. With
// prunedThrough 40, log 540 reaches the default count.
Result<SyncWriterRecord> SyncEngineSteps::snapshotIfDue(SyncWriterRecord record, SyncRoundReport& report)
{
    SyncDatabase& database = *m_engine.m_parts.database;
    PELK_TRY_ASSIGN(const auto logs, SyncEngine::numbered(deviceFolder(record.deviceId) / "log"));
    std::int64_t bytes = 0;
    for (auto it = logs.upper_bound(record.prunedThrough); it != logs.end(); ++it) {
        std::error_code error;
        const auto size = std::filesystem::file_size(it->second, error);
        if (!error)
            bytes += static_cast<std::int64_t>(size);
    }
    PELK_TRY_ASSIGN(const std::int64_t erasures, database.erasures());
    // The record knows of no log and no snapshot, so there is no published file an erased value
    // would have to leave; the count is cleared without writing one.
    if (erasures >= 1 && record.lastSeq == 0 && record.snapshot == 0) {
        PELK_TRY(database.clearErasures(erasures));
        return record;
    }
    bool old = false;
    if (auto oldest = logs.find(record.prunedThrough + 1); oldest != logs.end()) {
        if (const auto date = modified(oldest->second))
            old = now().secondsSince(*date) >= SyncEngine::snapshotAge;
    }
    const bool due = bytes >= SyncEngine::snapshotBytes || erasures > 0
                     || record.lastSeq - record.prunedThrough >= m_engine.snapshotEvery() || old;
    if (!due)
        return record;
    return writeSnapshot(std::move(record), report);
}

Result<SyncWriterRecord> SyncEngineSteps::writeSnapshot(SyncWriterRecord record, SyncRoundReport& report)
{
    SyncDatabase& database = *m_engine.m_parts.database;
    // Read before the state is taken, and this same number goes to clearErasures at the end, so an
    // erasure counted in between is not part of it.
    PELK_TRY_ASSIGN(const std::int64_t erasures, database.erasures());
    PELK_TRY_ASSIGN(SyncDatabase::Snapshot state, database.snapshot());
    // Sets this device's own cursor to its last log, in line with the covers value the header
    // gets.
    state.cursors[record.deviceId] = record.lastSeq;

    // Refused before an id is spent: no listing would read it back.
    PELK_TRY(logURL(record.deviceId, record.lastAllocatedSnapshotId + 1, "snapshot"));
    auto [allocated, id] = record.allocatingSnapshot();
    record = std::move(allocated);
    // Saved before the file is written, so a stop after this leaves a pending ID from which
    // recover finds the file to remove.
    PELK_TRY(m_engine.m_parts.writer->save(record));
    PELK_TRY(checkpoint("snapshot.allocated"));

    PELK_TRY_ASSIGN(const SyncDatabase::Epoch epoch, database.epoch());
    const std::int64_t covers = record.lastSeq;
    const SyncFileHeader header = SyncFileHeader::snapshot(m_engine.groupId(), record.deviceId, m_engine.keys().keyID(),
                                                           id, covers, now().toMillis(), epoch.stamp);
    SyncPayload payload;
    payload.registers = std::move(state.registers);
    std::map<std::string, std::int64_t> cursors;
    for (const auto& [device, seq] : state.cursors)
        cursors[device.lower()] = seq;
    payload.cursors = std::move(cursors);
    PELK_TRY_ASSIGN(const Bytes file, SyncFile::encode(header, payload, m_engine.keys()));
    PELK_TRY(checkSize(file, "snapshot"));
    PELK_TRY_ASSIGN(const std::filesystem::path url, logURL(record.deviceId, id, "snapshot"));
    PELK_TRY(ownFolderOf(url));
    PELK_TRY(DurableFile::write(file, url));
    PELK_TRY(checkpoint("snapshot.written"));
    PELK_TRY_ASSIGN(Bytes digest, SyncFile::digest(file));
    PELK_TRY_ASSIGN(record, record.committingSnapshot(id, std::move(digest), covers));
    PELK_TRY(m_engine.m_parts.writer->save(record));
    PELK_TRY(database.markSnapshotRead(record.deviceId, id));
    PELK_TRY(checkpoint("snapshot.committed"));

    const std::filesystem::path folder = deviceFolder(record.deviceId);
    // Removal waits for the commit, so the older files stay until the snapshot that replaces them
    // is recorded. With covers 25, log 25 goes and 26 stays. A folder that cannot be listed counts
    // as empty here.
    for (const auto& [n, path] : SyncEngine::numbered(folder / "log").valueOr({})) {
        if (n <= covers)
            removeQuietly(path);
    }
    for (const auto& [n, path] : SyncEngine::numbered(folder / "snapshot").valueOr({})) {
        if (n < id)
            removeQuietly(path);
    }
    // Cleared only after the removals: a stop any earlier leaves a counted erasure standing, and
    // snapshotIfDue then writes another snapshot.
    PELK_TRY(database.clearErasures(erasures));
    PELK_TRY(database.clearEpochSnapshot());

    // Built from the registers just published, so collectBlobs goes by the snapshot's state and
    // not by later changes in the drawer.
    std::set<Bytes> live;
    for (const SyncRegister& reg : payload.registers) {
        if (reg.key.entity != SyncEntity::attachment || reg.key.name != "blobDigest")
            continue;
        if (const auto* text = reg.value.asString()) {
            if (auto digestBytes = base64Decode(*text))
                live.insert(*digestBytes);
        }
    }
    collectBlobs(record.deviceId, live);
    report.snapshotWritten = true;
    return record;
}

} // namespace pelk
