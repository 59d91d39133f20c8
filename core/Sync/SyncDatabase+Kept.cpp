/*
 * Keeps two values in the drawer's meta table beside the registers: the read mark, as JSON, and
 * the group file's text. Both setters go through writeAside, which keeps the projection and read
 * memos valid across the write, so storing them does not force the next round to read everything
 * again. The getters report failure and absence alike as nothing.
 */
#include "core/Platform/Json.h"
#include "core/Sync/SyncDatabase+Internal.h"

namespace pelk {

// Each kept value names the group it was kept for and is checked against
// the drawer when read; sync off removes both.
using SyncSchema::groupFileKey;
using SyncSchema::readMarkKey;

// Only for keys that neither the projection nor the memoized reads depend on, since their answers
// are declared still valid afterwards.
Status SyncDatabase::writeAside(std::string_view key, std::string_view value)
{
    std::optional<std::uint64_t> memo;
    Status written = write([&](Database& db) -> Status {
        PELK_TRY_ASSIGN(const ReadMemo::Stamp before, ReadMemo::stampOf(db));
        // Taken before the upsert: the upsert changes the row count the memo is matched by. The
        // same pending set is then offered again under the new count.
        std::optional<Touched> known = m_projected->take(db);
        PELK_TRY(SyncSql::upsertMeta(db, key, value));
        PELK_TRY_ASSIGN(const ReadMemo::Stamp after, ReadMemo::stampOf(db));
        m_reads->carry(before, after);
        if (known) {
            PELK_TRY_ASSIGN(memo, m_projected->offer(db, std::move(*known)));
        }
        return success();
    });
    if (written && memo)
        m_projected->confirm(*memo);
    return written;
}

// One cursor that cannot be read discards the whole mark, so a caller never gets a partial set.
std::optional<SyncDatabase::ReadMark> SyncDatabase::readMark(const Uuid& group)
{
    auto text = read([&](Database& db) { return SyncSql::meta(db, readMarkKey); });
    if (!text.ok() || !*text)
        return std::nullopt;
    auto json = parseJson(**text);
    if (!json.ok() || !json->is_object())
        return std::nullopt;
    const Json& record = *json;
    const auto g = record.find("group");
    const auto clock = record.find("clock");
    const auto cursors = record.find("cursors");
    if (g == record.end() || !g->is_string() || clock == record.end() || !clock->is_number_integer()
        || cursors == record.end() || !cursors->is_object())
        return std::nullopt;
    const auto recordGroup = Uuid::parse(g->get<std::string>());
    // A negative clock would turn into a huge one in the unsigned cast below: -1 would become 2^64
    // - 1.
    if (!recordGroup || *recordGroup != group || clock->get<std::int64_t>() < 0)
        return std::nullopt;
    ReadMark mark;
    mark.clock = SyncHLC(static_cast<std::uint64_t>(clock->get<std::int64_t>()));
    for (auto it = cursors->begin(); it != cursors->end(); ++it) {
        const auto device = Uuid::parse(it.key());
        if (!device || !it->is_number_integer())
            return std::nullopt;
        mark.cursors[*device] = it->get<std::int64_t>();
    }
    return mark;
}

Status SyncDatabase::setReadMark(const ReadMark& mark, const Uuid& group)
{
    PELK_TRY(SyncSql::refuseUnrealClock(mark.clock));
    Json cursors = Json::object();
    for (const auto& [device, seq] : mark.cursors)
        cursors[device.lower()] = seq;
    // The group is written in upper case and the devices in lower; readMark compares parsed ids,
    // not this text.
    const Json record = {
        {"clock", SyncSql::signedClock(mark.clock)}, {"cursors", std::move(cursors)}, {"group", group.upper()}};
    return writeAside(readMarkKey, dumpJson(record));
}

std::optional<std::string> SyncDatabase::groupFile()
{
    auto text = read([&](Database& db) { return SyncSql::meta(db, groupFileKey); });
    if (!text.ok())
        return std::nullopt;
    return *text;
}

Status SyncDatabase::setGroupFile(std::string_view text) { return writeAside(groupFileKey, text); }

} // namespace pelk
