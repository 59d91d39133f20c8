/*
 * Turns engine result codes into errors, renders them as text and tests an error chain for a
 * primary code.
 */
#include "core/Database/DatabaseError.h"

namespace pelk {

// The low byte of an extended code is its primary code: 787 & 0xff gives 19, `constraint`, while
// `extendedCode` keeps 787.
DatabaseError::DatabaseError(int extended, std::string msg, std::string statement)
    : code(static_cast<Code>(extended & 0xff))
    , extendedCode(extended)
    , message(std::move(msg))
    , sql(std::move(statement))
{
}

DatabaseError::DatabaseError(Code c, int extended, std::string msg, std::string statement)
    : code(c), extendedCode(extended), message(std::move(msg)), sql(std::move(statement))
{
}

std::string DatabaseError::description() const
{
    std::string text = "SQLite error " + std::to_string(resultCode()) + ": " + message;
    if (!sql.empty())
        text += " - while executing `" + sql + "`";
    return text;
}

bool isDatabaseError(const Error& error, DatabaseError::Code code)
{
    const DatabaseError* e = error.find<DatabaseError>();
    return e && e->code == code;
}

} // namespace pelk
