#pragma once

// Shared by the parts of SyncDatabase; not for other callers.

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Platform/ScopeExit.h"
#include "core/Sync/SyncDatabase.h"
#include "core/Vault/SyncSchema.h"
#include "core/Vault/VaultError.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelk {

template <class F> auto SyncDatabase::read(F&& body) -> std::invoke_result_t<F&, Database&>
{
    auto leave = admit();
    if (!leave)
        return VaultError::notOpen();
    ScopeExit out([&] { (*leave)(); });
    return m_queue->read(body);
}

template <class F> auto SyncDatabase::write(F&& body) -> std::invoke_result_t<F&, Database&>
{
    auto leave = admit();
    if (!leave)
        return VaultError::notOpen();
    ScopeExit out([&] { (*leave)(); });
    return m_queue->write(body);
}

// What the last projection through this register store left pending, with
// the connection's count of changed rows and the file's data version as it
// ended. While both still hold nothing has written the drawer since, on this
// connection or another, and the next projection may start from it instead
// of reading every register and row. Taken at the start of a write: whatever
// it holds is then spent.
class SyncDatabase::ProjectionMemo {
public:
    std::optional<Touched> take(Database& db);
    // Whether the last projection left nothing pending and nothing has
    // written the drawer since; the memo stays as it is.
    Result<bool> settled(Database& db);
    // Offered at the end of a write's body; counts only once `confirm` says
    // the write committed.
    Result<std::uint64_t> offer(Database& db, Touched pending);
    void confirm(std::uint64_t ticket);

private:
    struct Entry {
        std::int64_t changes = 0;
        std::int64_t dataVersion = 0;
        Touched pending;
        std::uint64_t ticket = 0;
        bool committed = false;
    };
    std::mutex m_lock;
    std::optional<Entry> m_entry;
    std::uint64_t m_tickets = 0;
};

// Answers of the reads every round makes (the attachments that want a
// blob, those deleted through sync), each with the stamp of the drawer it
// was read from: the connection's count of changed rows and the file's
// data version, as for the projection memo. While the stamp holds, nothing
// has written the drawer and the answer stands; it is taken first in the
// reading transaction, so a write between it and the rows only costs a
// read again.
class SyncDatabase::ReadMemo {
public:
    struct Stamp {
        std::int64_t changes = 0;
        std::int64_t dataVersion = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static Result<Stamp> stampOf(Database& db);

    template <class T, class Read>
    Result<T> answer(Database& db, std::optional<std::pair<Stamp, T>> ReadMemo::*slot, Read read)
    {
        PELK_TRY_ASSIGN(const Stamp stamp, stampOf(db));
        {
            std::lock_guard guard(m_lock);
            if (const auto& kept = this->*slot; kept && kept->first == stamp)
                return kept->second;
        }
        PELK_TRY_ASSIGN(T fresh, read());
        std::lock_guard guard(m_lock);
        this->*slot = std::make_pair(stamp, fresh);
        return fresh;
    }

    // Answers read at `before` stand at `after`: the write between them
    // touched nothing they were read from.
    void carry(const Stamp& before, const Stamp& after)
    {
        std::lock_guard guard(m_lock);
        if (wanted && wanted->first == before)
            wanted->first = after;
        if (deleted && deleted->first == before)
            deleted->first = after;
    }

    std::optional<std::pair<Stamp, std::vector<AttachmentDigest>>> wanted;
    std::optional<std::pair<Stamp, std::vector<Uuid>>> deleted;

private:
    std::mutex m_lock;
};

namespace SyncSql {

// A meta value, or nothing when the key is absent.
Result<std::optional<std::string>> meta(Database& db, std::string_view key);
Result<bool> hasMeta(Database& db, std::string_view key);
Status upsertMeta(Database& db, std::string_view key, std::string_view value);
// Sets "1" unless the key exists.
Status setFlag(Database& db, std::string_view key);
Status deleteMeta(Database& db, std::string_view key);

// What this device's own logs carried, so that a value another writer had
// read before it wrote is told from one it had not: every value of this
// identity stamped at or below `upTo[n]` went out in log n or an earlier
// one. Kept for the last logs of one identity in meta "syncSentClocks"
// ("<device>" then one "<log> <clock>" line per log).
struct SentClocks {
    static constexpr std::size_t kept = 256;
    Uuid device;
    std::map<std::int64_t, std::int64_t> upTo;
};
Result<std::optional<SentClocks>> sentClocks(Database& db);
// Notes log `seq` of `device` carrying `registers`.
Status noteSent(Database& db, const Uuid& device, std::int64_t seq, std::span<const SyncRegister> registers);

// A UUID in lower-case standard text, as registers name entities.
bool isLowerUuid(std::string_view text);
// The key as apply and replace take it: a real entity id and a clock of a
// real date.
bool isAcceptable(const SyncRegister& reg);
// Milliseconds since 1970 of a time given as `Date`.
inline std::int64_t millis(Date date) { return date.toMillis(); }
inline std::int64_t signedClock(SyncHLC clock) { return static_cast<std::int64_t>(clock.rawValue()); }

Status refuseUnrealClock(SyncHLC clock);

// ASCII lower case, as SQL's lower() gives it for ids.
std::string lowered(std::string_view text);

// The card row's id as stored for a register's lower-case card id.
Result<std::optional<std::string>> cardRowID(Database& db, std::string_view lowerID);

// From lower-case id to the id text as the table stores it.
using RowMap = std::unordered_map<std::string, std::string>;
Result<RowMap> rowIDs(Database& db, std::string_view table);

// Statements prepared on first use and kept for the rest of one call, for
// loops that run the same statements per register or per row.
class StatementCache {
public:
    explicit StatementCache(Database& db) : m_db(db) { }
    Result<Statement*> get(const std::string& sql);
    template <class... A> Status execute(const std::string& sql, A&&... args)
    {
        PELK_TRY_ASSIGN(Statement * s, get(sql));
        return s->execute(std::forward<A>(args)...);
    }
    template <class... T> Status query(const std::string& sql, T&&... argsThenBody)
    {
        PELK_TRY_ASSIGN(Statement * s, get(sql));
        return s->query(std::forward<T>(argsThenBody)...);
    }
    // The first column of the first row as an integer; nothing without a row
    // or for NULL.
    Result<std::optional<std::int64_t>> int64(const std::string& sql, const Arguments& arguments);
    Result<std::optional<std::string>> text(const std::string& sql, const Arguments& arguments);
    Database& db() { return m_db; }

private:
    template <class T, class Read>
    Result<std::optional<T>> first(const std::string& sql, const Arguments& arguments, Read read);
    Database& m_db;
    std::unordered_map<std::string, Statement> m_statements;
};

// The derived lists of the list registers, computed from the card tables
// with statements prepared on first use, for callers that derive many.
class DerivedLists {
public:
    explicit DerivedLists(Database& db);
    // With the card rows known, the card is found without a query.
    void useCardRows(const RowMap* rows) { m_cardRows = rows; }
    Result<std::optional<std::vector<std::string>>> of(const SyncRegisterKey& key);

private:
    Result<std::vector<std::string>> texts(const char* sql, const Arguments& arguments);
    StatementCache m_statements;
    const RowMap* m_cardRows = nullptr;
};

} // namespace SyncSql

} // namespace pelk
