#pragma once

#include "core/Model/PortableLimits.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Sync/SyncRegister.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// A payload of more registers than one file may hold.
struct SyncPayloadLimitError final : ErrorInfo {
    enum class Code { tooManyRegisters };
    Code code = Code::tooManyRegisters;
    std::size_t limit = 0;
    explicit SyncPayloadLimitError(std::size_t l) : limit(l) { }
    std::string description() const override;
};

// What a sync file carries: a log's changed registers; a snapshot's register
// set with the drawer's reading positions in the devices' logs; a restore
// file's empty list with the time of the backup it came from.
struct SyncPayload {
    // The most registers one file may hold. The drawer bounds each text but
    // not how many cards it keeps; the largest set of records pelk moves
    // whole is the portable document's, and a sync file gets ten times that.
    // A card, field or attachment is at most nine registers (its captured
    // columns, "createdAt", the derived ones and its terminal).
    static constexpr std::size_t maxRecords = 10 * static_cast<std::size_t>(PortableLimits::records);
    static constexpr std::size_t registersPerRecord = 9;
    static constexpr std::size_t maxRegisters = maxRecords * registersPerRecord;

    std::vector<SyncRegister> registers;
    // Device (lower-case UUID text) to the last log number read from it.
    std::optional<std::map<std::string, std::int64_t>> cursors;
    std::optional<std::int64_t> backupCreated; // milliseconds since 1970

    // {"backupCreated": ..., "cursors": {...}, "registers": [...]}: keys
    // sorted, "/" unescaped, absent fields left out.
    std::string json() const;
    // The same text in chunks of about `chunk` bytes, so a snapshot of
    // hundreds of thousands of registers is never held as one text.
    using Sink = std::function<Status(std::string_view)>;
    Status write(const Sink& sink, std::size_t chunk) const;

    // Reads the text event by event into registers, never through a JSON
    // tree. "registers" is required; "cursors" and "backupCreated" may be
    // missing or null; unknown keys are ignored; integers must be exact
    // 64-bit integers; a key twice in one object is refused. Failures are
    // DecodingErrors, or the JSON reader's error for text that is no JSON.
    static Result<SyncPayload> decode(std::string_view text);
    // The same from the text's raw DEFLATE form, expanded chunk by chunk and
    // never held whole; the expansion's failure (DeflateError: damaged, cut
    // short, followed by bytes, past `limit`) wins over the JSON reader's.
    // More than `registers` registers fail with SyncPayloadLimitError before
    // any is read.
    static Result<SyncPayload> inflate(ByteView deflated, std::size_t limit, std::size_t registers = maxRegisters);

    friend bool operator==(const SyncPayload&, const SyncPayload&) = default;
};

} // namespace pelk
