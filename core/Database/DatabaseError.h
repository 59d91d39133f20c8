#pragma once

#include "core/Platform/Error.h"

#include <string>

namespace pelk {

// A failure reported by the database engine: its primary and extended result
// codes, its message and the statement that failed (empty for the opening
// itself). Test with `error.is<DatabaseError>(DatabaseError::Code::busy)`.
struct DatabaseError final : ErrorInfo {
    // SQLite's primary result codes, under names callers can use without the
    // engine's header. Other primary codes are carried by their number.
    enum class Code : int {
        ok = 0,
        error = 1,
        internal = 2,
        permission = 3,
        abort = 4,
        busy = 5,
        locked = 6,
        noMemory = 7,
        readOnly = 8,
        interrupt = 9,
        ioError = 10,
        corrupt = 11,
        notFound = 12,
        full = 13,
        cantOpen = 14,
        protocol = 15,
        empty = 16,
        schema = 17,
        tooBig = 18,
        constraint = 19,
        mismatch = 20,
        misuse = 21,
        noLargeFileSupport = 22,
        authorization = 23,
        format = 24,
        range = 25,
        notADatabase = 26,
    };

    // Extended codes worth naming (SQLite's numbers).
    static constexpr int constraintCheck = 275;
    static constexpr int constraintForeignKey = 787;
    static constexpr int constraintNotNull = 1299;
    static constexpr int constraintPrimaryKey = 1555;
    static constexpr int constraintTrigger = 1811;
    static constexpr int constraintUnique = 2067;

    Code code = Code::error;
    int extendedCode = 1;
    std::string message;
    std::string sql;

    DatabaseError(int extended, std::string msg, std::string statement = {});
    DatabaseError(Code c, int extended, std::string msg, std::string statement = {});

    int resultCode() const { return static_cast<int>(code); }
    std::string description() const override;
};

// True when `error` (or an error along its cause chain) is a database error
// with that primary code.
bool isDatabaseError(const Error& error, DatabaseError::Code code);

} // namespace pelk
