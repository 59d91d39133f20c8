/*
 * Carries values into SQLite statements, runs them and reads their rows back. Arguments are bound
 * by position, then rows are either stepped by the caller or driven by a loop that hands each one
 * to a handler. A row is only a view on its running statement, so it has to be read before the
 * next step or reset. Reading a column that does not exist yields an empty value and leaves a note
 * on the statement handle; the loop checks that note after each row and turns it into a range
 * error.
 */
#include "core/Database/DatabasePrivate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pelk {

namespace {

// Folds only A to Z, so "ID" matches "id", while bytes beyond ASCII must be identical.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Rows are read through the column's value (`pelk_sqlite3_row_value`): a
// load of every card reads hundreds of thousands of columns, and each column
// call takes and leaves the connection's lock, a text's length a second time.
sqlite3_value* valueAt(const StatementHandle& h, int index) { return pelk_sqlite3_row_value(h.stmt, index); }

// The view points into memory SQLite owns: it lasts until the statement is stepped or reset, or
// the value is converted to another type. NULL has no text pointer and gives an empty view.
std::string_view textOf(sqlite3_value* value)
{
    // Text first, then its length: the order in which the pointer stays valid.
    const unsigned char* p = sqlite3_value_text(value);
    const int n = sqlite3_value_bytes(value);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
}

// Apart from the check every column read makes, which then stays small
// enough to be inlined into each read.
[[gnu::noinline, gnu::cold]] void recordMissing(StatementHandle& h, int index)
{
    // The first missing column is kept, so the later error names the earliest mistake; index 7 is
    // noted as "#7".
    if (!h.missingColumn)
        h.missingColumn = "#" + std::to_string(index);
}

Error rangeError(const StatementHandle& h, std::string message)
{
    return DatabaseError(DatabaseError::Code::range, SQLITE_RANGE, std::move(message), h.sql);
}

} // namespace

// MARK: DatabaseValue

std::int64_t DatabaseValue::int64() const
{
    switch (type()) {
    case Type::null:
        return 0;
    case Type::integer:
        return std::get<std::int64_t>(m_value);
    case Type::real: {
        // As the engine converts: saturated at the ends of the range (a cast
        // of a double out of range is undefined), NaN as 0.
        const double r = std::get<double>(m_value);
        if (std::isnan(r))
            return 0;
        if (r <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
            return std::numeric_limits<std::int64_t>::min();
        // The largest 64-bit integer has no exact double and rounds up to 2^63, so the comparison
        // must include equality: 2^63 itself no longer fits.
        if (r >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
            return std::numeric_limits<std::int64_t>::max();
        // In range by now, so the cast just drops the fraction: -2.7 becomes -2.
        return static_cast<std::int64_t>(r);
    }
    case Type::text:
        // Reads the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0.
        return std::strtoll(std::get<std::string>(m_value).c_str(), nullptr, 10);
    case Type::blob:
        return 0;
    }
    return 0;
}

double DatabaseValue::real() const
{
    switch (type()) {
    case Type::integer:
        return static_cast<double>(std::get<std::int64_t>(m_value));
    case Type::real:
        return std::get<double>(m_value);
    case Type::text:
        return std::strtod(std::get<std::string>(m_value).c_str(), nullptr);
    // NULL and blobs read as 0, as they do in int64().
    default:
        return 0;
    }
}

std::string DatabaseValue::text() const
{
    switch (type()) {
    case Type::null:
        return {};
    case Type::integer:
        return std::to_string(std::get<std::int64_t>(m_value));
    case Type::real: {
        // SQLite's own rendering of a double, so a value reads the same here
        // as through CAST(x AS TEXT).
        char* s = sqlite3_mprintf("%!.15g", std::get<double>(m_value));
        // The formatter returns null when memory runs out, which then reads as empty text. Its "!"
        // flag keeps a decimal point, so 1.0 reads "1.0" and not "1".
        std::string out = s ? s : "";
        sqlite3_free(s);
        return out;
    }
    case Type::text:
        return std::get<std::string>(m_value);
    case Type::blob: {
        const Bytes& b = std::get<Bytes>(m_value);
        // Bytes are taken over as they are, zero bytes included; nothing checks that they are
        // valid UTF-8.
        return std::string(b.begin(), b.end());
    }
    }
    return {};
}

Bytes DatabaseValue::blob() const
{
    switch (type()) {
    case Type::text:
        return toBytes(std::get<std::string>(m_value));
    case Type::blob:
        return std::get<Bytes>(m_value);
    case Type::null:
        return {};
    default:
        // Numbers become the bytes of their text, so 42 gives the two characters "42".
        return toBytes(text());
    }
}

// MARK: StatementHandle

Status StatementHandle::bind(const DatabaseValue* values, int count)
{
    // SQLite refuses to bind a statement that is in the middle of its rows, hence the reset. Its
    // result is not looked at because it reports the previous run's failure, not one of this call.
    // Bindings survive a reset and are cleared separately.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // This is the highest parameter number, not the count of question marks: a statement using ?1
    // twice expects one argument.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (count != expected)
        return rangeError(*this, "wrong number of statement arguments: expected " + std::to_string(expected) + ", got "
                                     + std::to_string(count));
    for (int i = 0; i < count; ++i) {
        const DatabaseValue& v = values[i];
        // SQLite numbers parameters from 1, the array from 0.
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (v.type()) {
        case DatabaseValue::Type::null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case DatabaseValue::Type::integer:
            rc = sqlite3_bind_int64(stmt, index, v.int64());
            break;
        case DatabaseValue::Type::real:
            rc = sqlite3_bind_double(stmt, index, v.real());
            break;
        case DatabaseValue::Type::text: {
            const std::string text = v.text();
            // The local string dies at the end of this case, so SQLITE_TRANSIENT makes SQLite take
            // its own copy. Empty text still has a non-null pointer and is therefore bound as ''
            // rather than NULL.
            rc = sqlite3_bind_text64(stmt, index, text.c_str(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case DatabaseValue::Type::blob: {
            const Bytes blob = v.blob();
            // A null pointer would bind NULL, so an empty blob is bound as
            // a zero-length blob explicitly.
            if (blob.empty())
                rc = sqlite3_bind_zeroblob(stmt, index, 0);
            else
                rc = sqlite3_bind_blob64(stmt, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return databaseError(sqlite3_db_handle(stmt), rc, sql);
    }
    return success();
}

Result<bool> StatementHandle::step()
{
    // beginRead() sets this flag on a connection that may itself be writable, so the refusal has
    // to happen here, before the statement runs.
    if (owner->readingOnly && !sqlite3_stmt_readonly(stmt))
        return DatabaseError(DatabaseError::Code::readOnly, SQLITE_READONLY, "attempt to write a readonly database",
                             sql);
    const int rc = sqlite3_step(stmt);
    // Stepping may recompile the statement after a schema change, and a SELECT * can then have
    // more or fewer columns. Row checks its indexes against this count, so it is refreshed on each
    // step.
    columns = sqlite3_column_count(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        // The reset comes first so that the statement has ended by the time commit observers run
        // and use the connection.
        sqlite3_reset(stmt);
        owner->afterStatement();
        return false;
    }
    // Built before afterStatement(), because an observer's own statements would replace the
    // connection's error message.
    Error e = databaseError(sqlite3_db_handle(stmt), rc, sql);
    sqlite3_reset(stmt);
    owner->afterStatement();
    return e;
}

// Steps until the rows run out. Without a handler the rows are discarded, but still stepped
// through so the statement finishes its work.
Status StatementHandle::run(const RowHandler* body)
{
    // A note left by an earlier run would otherwise fail this one at its first row.
    missingColumn.reset();
    for (;;) {
        PELK_TRY_ASSIGN(const bool hasRow, step());
        if (!hasRow)
            return success();
        if (!body)
            continue;
        Row row(*this);
        Status s = (*body)(row);
        if (!s.ok() || missingColumn) {
            // Leave the statement so it ends its implicit transaction.
            sqlite3_reset(stmt);
            owner->afterStatement();
            // The handler's own error takes precedence over a missing column, which may be what
            // caused it.
            if (!s.ok())
                return s;
            return rangeError(*this, "no such column in the result: " + *missingColumn);
        }
    }
}

// MARK: Statement

Statement::Statement(std::unique_ptr<StatementHandle> handle) : m_handle(std::move(handle)) { }
// Defaulted here rather than inline, since destroying the handle through its unique_ptr needs the
// complete type.
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;
Statement::~Statement() = default;

const std::string& Statement::sql() const { return m_handle->sql; }
int Statement::parameterCount() const { return sqlite3_bind_parameter_count(m_handle->stmt); }

Status Statement::bind(const Arguments& arguments)
{
    return m_handle->bind(arguments.data(), static_cast<int>(arguments.size()));
}

// After true, row() reads the current row. After false the statement is already reset, so another
// step would start it again from the first row with the same bindings.
Result<bool> Statement::step() { return m_handle->step(); }
Row Statement::row() { return Row(*m_handle); }

// Needed when the caller stops before step() has returned false; until then the statement can hold
// a read open. Ending it may also complete a commit, so observers get their turn here too.
void Statement::reset()
{
    sqlite3_reset(m_handle->stmt);
    m_handle->owner->afterStatement();
}

Status Statement::executeWith(const Arguments& arguments)
{
    PELK_TRY(bind(arguments));
    return m_handle->run(nullptr);
}

Status Statement::queryWith(const Arguments& arguments, const RowHandler& body)
{
    PELK_TRY(bind(arguments));
    return m_handle->run(&body);
}

// MARK: Row

int Row::columnCount() const { return m_handle->columns; }

std::string Row::columnName(int index) const
{
    // An index out of range gives an empty name and, unlike the value reads, leaves no
    // missing-column note.
    const char* name = sqlite3_column_name(m_handle->stmt, index);
    return name ? name : "";
}

// Scans from the left, so of two columns called "id" the first is found. Reads by name repeat this
// scan for each row; in large loops it is cheaper to look up the index once.
std::optional<int> Row::columnIndex(std::string_view name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        const char* c = sqlite3_column_name(m_handle->stmt, i);
        if (c && equalsIgnoringAsciiCase(c, name))
            return i;
    }
    return std::nullopt;
}

int Row::checkedIndex(int index) const
{
    if (index >= 0 && index < m_handle->columns) [[likely]]
        return index;
    recordMissing(*m_handle, index);
    return -1;
}

int Row::checkedIndex(std::string_view name) const
{
    if (auto i = columnIndex(name))
        return *i;
    if (!m_handle->missingColumn)
        m_handle->missingColumn = std::string(name);
    return -1;
}

DatabaseValue Row::value(int index) const
{
    const int i = checkedIndex(index);
    if (i < 0)
        return {};
    sqlite3_value* v = valueAt(*m_handle, i);
    // The stored type is asked for before any conversion, as SQLite leaves it undefined
    // afterwards.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return text(i);
    case SQLITE_BLOB:
        return blob(i);
    default:
        return {};
    }
}

bool Row::isNull(int index) const
{
    const int i = checkedIndex(index);
    return i < 0 || sqlite3_value_type(valueAt(*m_handle, i)) == SQLITE_NULL;
}

std::int64_t Row::int64(int index) const
{
    const int i = checkedIndex(index);
    return i < 0 ? 0 : sqlite3_value_int64(valueAt(*m_handle, i));
}

double Row::real(int index) const
{
    const int i = checkedIndex(index);
    return i < 0 ? 0 : sqlite3_value_double(valueAt(*m_handle, i));
}

// Does not convert, unlike optionalInt64(): a column holding the text "12" gives nothing here but
// 12 there.
std::optional<std::int64_t> Row::storedInteger(int index) const
{
    const int i = checkedIndex(index);
    if (i < 0)
        return std::nullopt;
    sqlite3_value* value = valueAt(*m_handle, i);
    if (sqlite3_value_type(value) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_value_int64(value);
}

std::string Row::text(int index) const { return std::string(textView(index)); }

// Valid only while the row is current; text() returns a copy that can be kept.
std::string_view Row::textView(int index) const
{
    const int i = checkedIndex(index);
    if (i < 0)
        return {};
    return textOf(valueAt(*m_handle, i));
}

// Tells NULL, which gives nothing, from empty text, which gives an empty view.
std::optional<std::string_view> Row::optionalTextView(int index) const
{
    const int i = checkedIndex(index);
    if (i < 0)
        return std::nullopt;
    sqlite3_value* value = valueAt(*m_handle, i);
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    return textOf(value);
}

Bytes Row::blob(int index) const
{
    const int i = checkedIndex(index);
    if (i < 0)
        return {};
    sqlite3_value* value = valueAt(*m_handle, i);
    // The blob first, then its length: the order in which the pointer stays
    // valid.
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(value));
    const int n = sqlite3_value_bytes(value);
    // SQLite returns a null pointer for a zero-length blob as well, so both it and NULL come out
    // empty; optionalBlob() tells them apart.
    return p ? Bytes(p, p + n) : Bytes();
}

std::optional<std::int64_t> Row::optionalInt64(int index) const
{
    // A missing column counts as NULL in isNull(), so it is noted there and the second read is
    // skipped.
    return isNull(index) ? std::nullopt : std::optional<std::int64_t>(int64(index));
}
std::optional<double> Row::optionalReal(int index) const
{
    return isNull(index) ? std::nullopt : std::optional<double>(real(index));
}
std::optional<std::string> Row::optionalText(int index) const
{
    return isNull(index) ? std::nullopt : std::optional<std::string>(text(index));
}
std::optional<Bytes> Row::optionalBlob(int index) const
{
    return isNull(index) ? std::nullopt : std::optional<Bytes>(blob(index));
}

// By name: a missing name is recorded once and reads as NULL.
DatabaseValue Row::value(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 ? DatabaseValue() : value(i);
}
bool Row::isNull(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 || isNull(i);
}
std::int64_t Row::int64(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 ? 0 : int64(i);
}
double Row::real(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 ? 0 : real(i);
}
std::string Row::text(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 ? std::string() : text(i);
}
Bytes Row::blob(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 ? Bytes() : blob(i);
}
std::optional<std::int64_t> Row::optionalInt64(std::string_view name) const
{
    // A missing column and a stored NULL both return nothing, but only the missing one is noted
    // and fails a query run with a handler.
    const int i = checkedIndex(name);
    return i < 0 ? std::nullopt : optionalInt64(i);
}
std::optional<double> Row::optionalReal(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 ? std::nullopt : optionalReal(i);
}
std::optional<std::string> Row::optionalText(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 ? std::nullopt : optionalText(i);
}
std::optional<Bytes> Row::optionalBlob(std::string_view name) const
{
    const int i = checkedIndex(name);
    return i < 0 ? std::nullopt : optionalBlob(i);
}

} // namespace pelk
