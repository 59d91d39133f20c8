/*
 * Checks that a RowPipe delivers the same rows, in the same order, as reading the database
 * directly, and that the earliest failure is the one it reports. The fixture fills an in-memory
 * table, `direct` reads it without the pipe for the expected rows, and `pipeAll` sends it through
 * the pipe with optional failures at chosen rows. Statements are queued on one pipe and `finish`
 * gives the outcome, so the tests look at the collected rows after `finish` has returned. The
 * suite runs once with the pipe's constructor flag true and once with it false.
 */
#include "core/Repository/RowPipe.h"

#include "core/Database/Database.h"
#include "core/Database/DatabaseError.h"

#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pelk;
using namespace pelk::CardRepositoryRows;

namespace {

constexpr int rowCount = 10'000; // more rows than the pipe lets the engine run ahead

// An owned copy of one row that can be compared as a whole. The optionals keep NULL apart from
// zero and from empty text.
struct Seen {
    std::int64_t i = 0;
    std::string text;
    std::optional<std::int64_t> number;
    std::optional<std::string> note;
    friend bool operator==(const Seen&, const Seen&) = default;
};

class RowPipeTest : public ::testing::TestWithParam<bool> {
public:
    void SetUp() override
    {
        auto opened = Database::open(":memory:");
        ASSERT_OK(opened);
        db = std::move(*opened);
        ASSERT_OK(db->execute("CREATE TABLE t (i INTEGER PRIMARY KEY, text TEXT, number INTEGER, note TEXT)"));
        // The recursion stops at the bound value 9,999, so i runs from 0 to 9,999 and makes 10,000
        // rows. NULLs fall at different places in the two optional columns: row 3 has no number
        // and the note 'xxx', row 5 has the number 35 and no note, row 7 has 49 and seven x's, and
        // row 15 has neither.
        ASSERT_OK(db->execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?)\n"
                              "INSERT INTO t SELECT i, 'text ' || i, CASE WHEN i % 3 = 0 THEN NULL ELSE i * 7 END,\n"
                              "    CASE WHEN i % 5 = 0 THEN NULL ELSE printf('%.*c', i % 40, 'x') END FROM n",
                              rowCount - 1));
    }

    // The rows as the engine gives them, read directly.
    std::vector<Seen> direct()
    {
        std::vector<Seen> rows;
        EXPECT_OK(db->query("SELECT * FROM t ORDER BY i", [&](Row& row) {
            rows.push_back(Seen{row.int64(0), row.text(1), row.optionalInt64(2), row.optionalText(3)});
        }));
        return rows;
    }

    // Pipes the table's rows to `rows`; the handler fails at row `failAt`
    // and the engine at row `engineFailsAt` (an integer overflow), if any.
    void pipeAll(RowPipe& pipe, std::vector<Seen>& rows, int failAt = -1, int engineFailsAt = -1)
    {
        // Makes the engine itself fail in the middle of a result. At the chosen row the expression
        // is 0 - 9223372036854775807 - 1, the smallest 64-bit integer, whose absolute value does
        // not fit, so SQLite reports an integer overflow. The i - i term ties the expression to
        // the row. With the default of -1 no row matches, since i starts at 0.
        const std::string sql = "SELECT *, CASE WHEN i = " + std::to_string(engineFailsAt)
            + " THEN abs(i - i - 9223372036854775807 - 1) END AS boom FROM t ORDER BY i";
        // The handler may still be needed after this function returns, so `failAt` is captured by
        // value, while `rows` refers to the caller's vector, which must outlive the pipe's work.
        // The extra boom column is not among the requested ones.
        pipe.query(*db, sql.c_str(), {},
                   {{"i", ColumnKind::integer},
                    {"text", ColumnKind::text},
                    {"number", ColumnKind::optionalInteger},
                    {"note", ColumnKind::optionalText}},
                   [&rows, failAt](const CopiedRow& row) -> Status {
                       // Fails before the row is recorded, so a failure at row 4321 leaves exactly
                       // rows 0 to 4320, which is 4,321 of them.
                       if (row.int64(0) == failAt)
                           return GenericError("row " + std::to_string(failAt));
                       auto note = row.optionalTextView(3);
                       // The text views are copied into strings, since the collected rows are read
                       // long after the handler has returned.
                       rows.push_back(Seen{row.int64(0), std::string(row.textView(1)), row.optionalInt64(2),
                                           note ? std::optional<std::string>(*note) : std::nullopt});
                       return success();
                   });
    }

    std::unique_ptr<Database> db;
};

} // namespace

// Two statements go through one pipe, so rows must neither leak from the first into the second nor
// change order between them.
TEST_P(RowPipeTest, HandlersSeeEveryRowInOrderAsTheEngineGaveIt)
{
    const auto expected = direct();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(rowCount));
    std::vector<Seen> first, second;
    RowPipe pipe(GetParam());
    pipeAll(pipe, first);
    pipeAll(pipe, second);
    ASSERT_OK(pipe.finish());
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

TEST_P(RowPipeTest, TheEarliestFailureEndsTheRead)
{
    const auto expected = direct();
    struct Case {
        const char* name;
        int failAt;                // a handler's failure at this row, or none
        int engineFailsAt;         // the engine's failure at this row, or none
        bool missingColumn;        // a later statement names a column the result lacks
        std::string expectedError; // the failure `finish` returns
        int handled;               // rows the handler took
    };
    // Rows count from 0, so the number of rows handled equals the number of the failing row: an
    // engine failure at 4330 comes after rows 0 to 4329. Rows 4321 and 4330 are close together so
    // that the engine can run into its error before the handler has reached its own.
    const Case cases[] = {
        {"handler", 4321, -1, false, "row 4321", 4321},
        // The engine fails before the failing row's batch reached the
        // handler: the handler's row came first.
        {"handler, then the engine", 4321, 4330, false, "row 4321", 4321},
        {"engine", -1, 4330, false, "integer overflow", 4330},
        {"handler, then a later statement", 4321, -1, true, "row 4321", 4321},
        {"a statement after every row was handled", -1, -1, true, "no such column: absent", rowCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> rows;
        bool laterRan = false;
        RowPipe pipe(GetParam());
        pipeAll(pipe, rows, c.failAt, c.engineFailsAt);
        if (c.missingColumn)
            pipe.query(*db, "SELECT i FROM t", {}, {{"absent", ColumnKind::integer}},
                       [&](const CopiedRow&) -> Status { return success(); });
        // Nothing is wrong with this statement itself; its handler stays uncalled because
        // something before it failed.
        pipe.query(*db, "SELECT i FROM t", {}, {{"i", ColumnKind::integer}}, [&](const CopiedRow&) -> Status {
            laterRan = true;
            return success();
        });
        const Status finished = pipe.finish();
        ASSERT_FALSE(finished.ok());
        EXPECT_NE(finished.error().description().find(c.expectedError), std::string::npos)
            << finished.error().description();
        EXPECT_FALSE(laterRan);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.handled));
        // What was handled must be an unbroken run from the first row, not just the right number
        // of rows.
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, RowPipeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& threaded) { return threaded.param ? "OnAThreadOfItsOwn" : "OnTheCallersThread"; });
