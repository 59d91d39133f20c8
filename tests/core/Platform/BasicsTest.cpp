/*
 * Tests the small building blocks the rest of the program stands on: identifiers, dates, Unicode
 * text, errors and the serial queue. The first groups compare results with fixed expected values.
 * The queue tests depend on order instead: jobs are handed over asynchronously, and a later
 * synchronous call, which waits for everything queued before it, makes their effects readable. The
 * last test holds a job back with a promise so that the queue is destroyed while another job is
 * still waiting.
 */
#include "core/Platform/Error.h"
#include "core/Platform/SerialQueue.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Time.h"
#include "core/Platform/Unicode.h"
#include "core/Platform/Uuid.h"
#include "tests/doubles/TestSupport.h"

#include <stdexcept>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <set>

namespace basicsTest {

using namespace pelk;

TEST(UuidTest, ParsesEitherCaseAndRejectsMalformedText)
{
    auto u = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->upper(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(Uuid::parse(u->upper()), u);
    // In turn: nothing at all, no dashes, enclosing braces, a letter that is no hex digit, one
    // digit short, and an underscore where a dash belongs.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC_0C247A3E6E5F"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Uuid::parse(bad));
    }
    const Uuid r = Uuid::random();
    // Index 14 is the first digit of the third group, after 8 digits, a dash, 4 digits and a dash;
    // it holds the version, 4 for random identifiers.
    EXPECT_EQ(r.upper()[14], '4');
    EXPECT_NE(r, Uuid::random());
}

// Every byte value in every digit position (the digits are decoded sixteen
// at a time): only the 22 hex digits parse, and each to its own value; a
// dash position takes nothing but a dash.
TEST(UuidTest, ParsingAcceptsExactlyTheHexDigits)
{
    const std::string base = "00000000-0000-4000-8000-000000000000";
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const bool isHex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        for (std::size_t at = 0; at < base.size(); ++at) {
            // Dash positions follow another rule and are tried below, at index 13.
            if (base[at] == '-')
                continue;
            std::string text = base;
            text[at] = ch;
            SCOPED_TRACE(testing::Message() << "byte " << c << " at " << at);
            const auto parsed = Uuid::parse(text);
            ASSERT_EQ(parsed.has_value(), isHex);
            if (parsed) {
                // Takes the integer c rather than ch, because tolower is undefined for the
                // negative values that a signed char would give from 0x80 up.
                EXPECT_EQ(parsed->lower()[at], static_cast<char>(std::tolower(c)));
            }
        }
        std::string dashless = base;
        dashless[13] = ch;
        EXPECT_EQ(Uuid::parse(dashless).has_value(), c == '-') << "byte " << c;
    }
    EXPECT_EQ(Uuid::parse("0123abCD-EF45-6789-aBcD-eF0123456789")->upper(), "0123ABCD-EF45-6789-ABCD-EF0123456789");
}

TEST(DateTest, MillisecondsRoundHalfAwayFromZero)
{
    // 1.0005 seconds is 1000.5 milliseconds and becomes 1001; its negative becomes -1001, where
    // rounding halves upwards would give -1000.
    struct Case {
        double seconds;
        std::int64_t millis;
    } cases[] = {{1.0005, 1001}, {1.0004, 1000}, {-1.0005, -1001}, {0.0, 0}, {1700000000.123, 1700000000123}};
    for (auto c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Date{c.seconds}.toMillis(), c.millis);
    }
    // The reference date is 2001-01-01T00:00:00Z, which is 11,323 days of 86,400 seconds after
    // 1970.
    EXPECT_DOUBLE_EQ(Date::fromReference(0).secondsSince1970, 978307200.0);
}

TEST(UnicodeTest, CountsGraphemeClustersNotBytes)
{
    EXPECT_EQ(Unicode::characterCount(""), 0u);
    EXPECT_EQ(Unicode::characterCount("abc"), 3u);
    EXPECT_EQ(Unicode::characterCount("e\xCC\x81"), 1u);                        // e + combining acute
    EXPECT_EQ(Unicode::characterCount("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"), 1u); // flag: two regional indicators
    EXPECT_EQ(Unicode::lastCharacters("12345e\xCC\x81", 2), "5e\xCC\x81");
    // CR LF is one character, on the ASCII path and through ICU alike.
    EXPECT_EQ(Unicode::characterCount("a\r\nb\n\r"), 5u);
    // The text above counts as a, CR LF, b, LF and CR, since LF followed by CR does not join. The
    // é adds a sixth character and is what takes this text off the ASCII path.
    EXPECT_EQ(Unicode::characterCount("a\r\nb\n\r\xC3\xA9"), 6u);
    EXPECT_EQ(Unicode::lastCharacters("x\r\n", 1), "\r\n");
    EXPECT_EQ(Unicode::nfc("e\xCC\x81"), "\xC3\xA9");
    EXPECT_TRUE(Unicode::canonicallyEquivalent("caf\xC3\xA9", "cafe\xCC\x81"));
    EXPECT_FALSE(Unicode::canonicallyEquivalent("cafe", "caf\xC3\xA9"));
    // The letter is one UTF-16 unit and the emoji a surrogate pair, so 1 + 2.
    EXPECT_EQ(Unicode::utf16Length("a\xF0\x9F\x98\x80"), 3u);
    // The ß folds to two letters, so folding can change the length. The literal is split because
    // the E would otherwise be read as a further hex digit of the escape before it.
    EXPECT_EQ(Unicode::foldCase("Stra\xC3\x9F"
                                "E"),
              "strasse");
}

TEST(UnicodeTest, BoundedCountStopsAtItsLimit)
{
    std::string accents;
    for (int i = 0; i < 30; ++i)
        accents += "e\xCC\x81";
    // There are 30 characters of 3 bytes each. A limit of 25 cuts the count off there, while a
    // limit of 31 yields the true 30, so a result below the limit is the exact count.
    EXPECT_EQ(Unicode::characterCount(accents, 25), 25u);
    EXPECT_EQ(Unicode::characterCount(accents, 31), 30u);
    EXPECT_EQ(Unicode::characterCount(std::string(100, 'a'), 25), 25u);
    EXPECT_EQ(Unicode::characterCount("a\r\nb", 25), 3u);
    EXPECT_EQ(Unicode::characterCount("abc", 0), 0u);
}

TEST(UnicodeTest, TrimsSpacesAndOptionallyLineBreaks)
{
    const std::string padded = "\t\xE3\x80\x80 a b\xC2\xA0\n\xE2\x80\xA8 "; // tab, U+3000, ..., U+00A0, LF, U+2028
    // At the end just the last space goes: U+2028 is a line break, so trimming stops there and the
    // no-break space further in stays. With line breaks included, the whole tail is removed.
    EXPECT_EQ(Unicode::trimmingSpaces(padded), "a b\xC2\xA0\n\xE2\x80\xA8");
    EXPECT_EQ(Unicode::trimmingSpacesAndLineBreaks(padded), "a b");
    EXPECT_EQ(Unicode::trimmingSpaces(" \t "), "");
    EXPECT_TRUE(Unicode::isLineBreak(0x85));
    EXPECT_FALSE(Unicode::isLineBreak(0x09));
}

TEST(UuidTest, ManyAtOnceAreDistinctVersionFour)
{
    const std::vector<Uuid> ids = Uuid::random(50);
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(std::set<Uuid>(ids.begin(), ids.end()).size(), 50u);
    for (const Uuid& id : ids) {
        // The top four bits of byte 6 hold the version. The top two bits of byte 8 are binary 10,
        // the standard variant, hence 2.
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] >> 6, 2);
    }
    EXPECT_TRUE(Uuid::random(0).empty());
}

TEST(ErrorTest, CauseChainKeepsNoSuchFileRecognisable)
{
    Error inner = posixError(ENOENT, "open", "/x");
    // The outer error carries no system code of its own, so both checks below have to follow the
    // cause to find ENOENT.
    Error outer = Error(GenericError("could not read"), inner);
    EXPECT_TRUE(isNoSuchFile(outer));
    EXPECT_EQ(posixCode(outer), ENOENT);
    EXPECT_FALSE(isNoSuchFile(posixError(EACCES, "open")));
    Result<int> r = GenericError("x");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(), "x");
}

TEST(SerialQueueTest, RunsInOrderAndInlineFromItsOwnThread)
{
    SerialQueue q("test");
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        q.async([&order, i] { order.push_back(i); });
    // The outer call waits for the five jobs queued before it, which is why order can be read
    // below without a lock. The inner call comes from the queue's own thread and must run at once;
    // if it were queued, it would wait for the job that is waiting for it.
    int nested = q.sync([&] { return q.sync([] { return 7; }); });
    EXPECT_EQ(nested, 7);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(SerialQueueTest, SyncHandsBackWhatTheJobReturnsOfAnyKind)
{
    SerialQueue q("results");
    // Move-only, without a default, by reference, and nothing at all.
    auto owned = q.sync([] { return std::make_unique<int>(3); });
    ASSERT_TRUE(owned);
    EXPECT_EQ(*owned, 3);
    struct NoDefault {
        explicit NoDefault(int v) : value(v) { }
        int value;
    };
    // The type has no default constructor, so the result cannot be made in advance and assigned;
    // it has to be built from what the job returns.
    EXPECT_EQ(q.sync([] { return NoDefault(4); }).value, 4);
    int shared = 5;
    int& same = q.sync([&shared]() -> int& { return shared; });
    // Equal addresses prove that the reference itself came back and not a copy.
    EXPECT_EQ(&same, &shared);
    bool ran = false;
    q.sync([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    // A job handed over by name, const or not.
    int calls = 0;
    const auto count = [&calls] { ++calls; };
    q.sync(count);
    auto twice = [&calls] { return ++calls; };
    // The const job has already raised calls to 1, so this one returns 2; each was run exactly
    // once.
    EXPECT_EQ(q.sync(twice), 2);
}

TEST(SerialQueueTest, AThrowingJobDoesNotEndTheProcess)
{
    SerialQueue q("throws");
    q.async([] { throw std::runtime_error("lost"); });
    // Not derived from std::exception, so a handler for that type alone would let it escape and
    // end the process.
    q.async([] { throw 42; });
    EXPECT_EQ(q.sync([] { return 7; }), 7);
    // Through `sync` the exception reaches the caller, as a direct call would.
    EXPECT_THROW(q.sync([]() -> int { throw std::runtime_error("mine"); }), std::runtime_error);
}

TEST(SerialQueueTest, MayBeDestroyedByOneOfItsOwnJobs)
{
    auto queue = std::make_unique<SerialQueue>("self");
    std::promise<bool> destroyed;
    std::promise<void> later;
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    // A plain pointer, because the job below empties the owning one. It must not be used once the
    // gate opens, as the queue may be gone by then.
    SerialQueue* q = queue.get();
    q->async([&, gate] {
        // Holds this job until the next one is queued; otherwise the queue could be destroyed
        // before there was anything waiting behind it.
        gate.wait();
        // Runs the destructor on the queue's own thread, where waiting for that thread to finish
        // would block forever.
        queue.reset();
        destroyed.set_value(true);
    });
    // Queued behind the job that destroys the queue: still run.
    q->async([&] { later.set_value(); });
    go.set_value();
    auto done = destroyed.get_future();
    auto ran = later.get_future();
    EXPECT_TRUE(done.get());
    // The wait has a time limit, so a dropped job shows up as a failure and not as a test that
    // hangs.
    EXPECT_EQ(ran.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

} // namespace basicsTest
