/*
 * Pins the JSON form of BackupIndex in both directions: the exact text encoded() writes, and what
 * load() and decode() accept, refuse and report. load() takes a path and has three outcomes: an
 * error, success with nothing in it when there is no file, or success with an index. decode()
 * takes the text itself and gives the precise reason for a refusal, where load() reports one
 * damaged-index error that names the path. The tables hold one document per row, and those that go
 * through load() write it to a fresh folder first.
 */
#include "core/Backup/BackupIndex.h"
#include "core/Model/BackupError.h"
#include "tests/doubles/HostileText.h"
#include "tests/doubles/TestSupport.h"

namespace backupIndexTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

const Uuid writer = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
const Uuid done1 = *Uuid::parse("11111111-2222-4333-8444-555555555555");

BackupIndex sample()
{
    BackupIndex index;
    index.writerID = writer;
    // The bytes 0xff 0xfe split into the six-bit values 63, 63 and 56, which is //4= in Base64.
    // That shows the standard alphabet, the padding and a slash that JSON output leaves unescaped.
    // The rounds differ by one so that mixed-up entries would show.
    index.generations = {{1, Bytes{0xff, 0xfe}, 600000}, {2, Bytes{0x01}, 600001}};
    index.currentGeneration = 2;
    return index;
}

// Adjacent raw strings join into one line without any white space. There is no rewrapping key,
// because an index that is not re-sealing leaves it out instead of writing null.
const char* const sampleText = R"({"currentGeneration":2,"format":1,"generations":[{"generation":1,"rounds":600000,)"
                               R"("salt":"//4="},{"generation":2,"rounds":600001,"salt":"AQ=="}],)"
                               R"("writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})";

} // namespace

TEST(BackupIndexTest, EncodesCompactWithSortedKeys)
{
    EXPECT_EQ(sample().encoded(), sampleText);

    BackupIndex rewrapping = sample();
    // The fields are given as from, to, done, but the text below has done first: nested objects
    // are sorted by key as well.
    rewrapping.rewrapping = BackupIndex::Rewrap{1, 2, {done1}};
    EXPECT_EQ(rewrapping.encoded(),
              R"({"currentGeneration":2,"format":1,"generations":[{"generation":1,"rounds":600000,"salt":"//4="},)"
              R"({"generation":2,"rounds":600001,"salt":"AQ=="}],"rewrapping":{"done":)"
              R"(["11111111-2222-4333-8444-555555555555"],"from":1,"to":2},)"
              R"("writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})");
}

TEST(BackupIndexTest, SavesAndLoadsBack)
{
    TempDir tmp;
    const fs::path url = tmp / "backup.json";
    // No file is a success with an empty optional, so a caller can tell a first backup from a
    // damaged index.
    auto none = BackupIndex::load(url);
    ASSERT_OK(none);
    EXPECT_FALSE(*none);

    BackupIndex index = sample();
    index.rewrapping = BackupIndex::Rewrap{1, 2, {done1}};
    ASSERT_OK(index.save(url));
    auto loaded = BackupIndex::load(url);
    ASSERT_OK(loaded);
    ASSERT_TRUE(*loaded);
    // Two dereferences: the first opens the result, the second the optional inside it.
    EXPECT_EQ(**loaded, index);
    // The file holds exactly the encoded text, with no newline or other framing added.
    EXPECT_EQ(readFile(url), index.encoded());
}

TEST(BackupIndexTest, LoadTable)
{
    // Has no comma at either end, so each row that uses it supplies its own separators.
    const std::string gens = R"("generations":[{"generation":1,"rounds":600000,"salt":"//4="}])";
    // The three rows that load show what is tolerated: a writer id in lower case, a format number
    // of 2 along with an unknown key, and a null rewrapping, which counts as absent. The other
    // rows each spoil one thing, from an empty file to a rewrapping without its done list.
    const struct {
        const char* name;
        std::string text;
        bool damaged;
    } cases[] = {
        {"lower-case writer id",
         R"({"currentGeneration":1,"format":1,)" + gens + R"(,"writerID":"0a1b2c3d-4e5f-4061-8273-8495a6b7c8d9"})",
         false},
        {"format 2 and an unknown key",
         R"({"currentGeneration":1,"format":2,"extra":[1],)" + gens
             + R"(,"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})",
         false},
        {"rewrapping null",
         R"({"currentGeneration":1,"format":1,"rewrapping":null,)" + gens
             + R"(,"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})",
         false},
        {"empty file", "", true},
        {"not an object", "[]", true},
        {"truncated", R"({"currentGeneration":1,"format":1,)", true},
        {"no generations", R"({"currentGeneration":1,"format":1,"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})",
         true},
        {"no currentGeneration", R"({"format":1,)" + gens + R"(,"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})",
         true},
        {"bad writer id", R"({"currentGeneration":1,"format":1,)" + gens + R"(,"writerID":"nope"})", true},
        {"bad base64",
         R"({"currentGeneration":1,"format":1,"generations":[{"generation":1,"rounds":1,"salt":"!"}],)"
         R"("writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})",
         true},
        {"negative rounds",
         R"({"currentGeneration":1,"format":1,"generations":[{"generation":1,"rounds":-1,)"
         R"("salt":"AQ=="}],"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})",
         true},
        {"rewrap without done",
         R"({"currentGeneration":1,"format":1,"rewrapping":{"from":1,"to":2},)" + gens
             + R"(,"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path url = tmp / "backup.json";
        writeFile(url, c.text);
        const auto loaded = BackupIndex::load(url);
        if (c.damaged) {
            ASSERT_FALSE(loaded.ok());
            // Must stop the test on failure, because the next line dereferences the error as a
            // BackupError.
            ASSERT_TRUE(loaded.error().is<BackupError>(BackupError::Code::damagedIndex));
            EXPECT_EQ(loaded.error().as<BackupError>()->url, url);
            // The message names the path but not the fault, so it is the same for each damaged
            // row.
            EXPECT_EQ(loaded.error().description(), "the backup index at " + url.string() + " cannot be read");
        } else {
            ASSERT_OK(loaded);
            ASSERT_TRUE(*loaded);
            EXPECT_EQ((*loaded)->writerID, writer);
            EXPECT_FALSE((*loaded)->rewrapping);
            // In the row with an explicit null this also shows that the null is not written back.
            EXPECT_EQ((*loaded)->encoded().find("rewrapping"), std::string::npos);
        }
    }
}

TEST(BackupIndexTest, AFolderOrFifoInPlaceOfTheIndexIsDamaged)
{
    TempDir tmp;
    // Makes backup.json itself a directory, not just its parent.
    fs::create_directories(tmp / "dir/backup.json");
    // Opening a FIFO for reading normally waits for a writer, and none comes here. load() has to
    // refuse it without waiting, or the test would hang.
    ASSERT_TRUE(makeFifo(tmp / "backup.json"));
    for (const fs::path& url : {tmp / "dir/backup.json", tmp / "backup.json"}) {
        SCOPED_TRACE(url.string());
        const auto loaded = BackupIndex::load(url);
        ASSERT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.error().is<BackupError>(BackupError::Code::damagedIndex));
    }
}

namespace {

// An index as the writer makes it, `snapshots` re-sealed so far.
std::string realIndex(std::size_t generations, std::size_t snapshots)
{
    BackupIndex index;
    index.writerID = writer;
    for (std::size_t g = 1; g <= generations; ++g)
        index.generations.push_back({static_cast<std::int64_t>(g), Bytes(16, 0xA5), 600000});
    index.currentGeneration = static_cast<std::int64_t>(generations);
    // The vector first gets its full length from copies of one id; the loop below then replaces
    // each with a random one, so that the list does not consist of one repeated id.
    index.rewrapping = BackupIndex::Rewrap{1, 2, std::vector<Uuid>(snapshots, done1)};
    for (Uuid& id : index.rewrapping->done)
        id = Uuid::random();
    return index.encoded();
}

} // namespace

// backup.json lies on a disk anyone may have written: what no writer makes
// is refused by the strict reader before a tree of it is built.
TEST(BackupIndexTest, HostileIndexesAreRefusedAndRealOnesOfEverySizeRead)
{
    // Ends in a comma with the object still open, so a row adds one more member and the closing
    // brace. The duplicate-key row works by giving writerID a second time.
    const std::string head = R"({"currentGeneration":1,"format":1,"generations":[{"generation":1,"rounds":1,)"
                             R"("salt":"AQ=="}],"writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9",)";
    // The refused rows are mostly well-formed JSON, so size, depth or count has to stop them:
    // 200,000 times "0," and a last 0 make 200,001 values, while the accepted row has 999 + 1 =
    // 1,000. The big accepted row matters as much: its 100,000 ids take 39 bytes each with quotes
    // and comma, about 3.9 million bytes, so limits tightened below that would lock out real
    // indexes.
    const struct {
        const char* name;
        std::string text;
        bool damaged;
    } cases[] = {
        {"8 MiB of [", std::string(8 * 1024 * 1024, '['), true},
        {"one byte over the size bound", realIndex(1, 0) + std::string(8 * 1024 * 1024, ' '), true},
        {"nesting deeper than any index", head + R"("extra":)" + repeated("[", 40) + repeated("]", 40) + "}", true},
        {"a duplicate key", head + R"("writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"})", true},
        {"a 2 MiB string", head + R"("extra":")" + std::string(2 * 1024 * 1024, 'a') + "\"}", true},
        {"200,001 small values", head + R"("extra":[)" + repeated("0,", 200000) + "0]}", true},
        {"a million empty objects", head + R"("extra":[)" + repeated("{},", 1000000) + "{}]}", true},
        {"10,000 generations and 100,000 snapshots re-sealed", realIndex(10000, 100000), false},
        {"an index with an unknown member of 1,000 values", head + R"("extra":[)" + repeated("1,", 999) + "1]}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path url = tmp / "backup.json";
        writeFile(url, c.text);
        const auto loaded = BackupIndex::load(url);
        if (c.damaged) {
            ASSERT_FALSE(loaded.ok());
            EXPECT_TRUE(loaded.error().is<BackupError>(BackupError::Code::damagedIndex));
        } else {
            ASSERT_OK(loaded);
            ASSERT_TRUE(*loaded);
            // Checking the writer shows that the content was read, not merely that no error came
            // back.
            EXPECT_EQ((*loaded)->writerID, writer);
        }
    }
}

// The index is read from the JSON library's events, never as a tree: what
// it refuses, it refuses with the error a reader of the whole tree gives,
// the first in that reader's order (format, writer, generations in turn,
// current generation, re-sealing), and what it passes over costs nothing.
TEST(BackupIndexTest, DecodeRefusesAsTheMemberReadersDo)
{
    const std::string gens = R"("generations":[{"generation":1,"rounds":600000,"salt":"//4="}])";
    const std::string id = R"("writerID":"0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9")";
    // Adds the outer braces, so a row lists its members bare; rows built on `valid` append theirs
    // after a leading comma.
    auto index = [&](const std::string& members) { return "{" + members + "}"; };
    const std::string valid = R"("currentGeneration":1,"format":1,)" + gens + "," + id;
    // Several rows put two faults in one text to fix which is reported. With generations [7]
    // standing before the writer id "nope", the answer is still "not a UUID", so a fault found
    // early in the text has to wait for the members ranked above it. A duplicate key outranks even
    // a shape fault that comes before it. A null generations reads as a missing key, and a wrong
    // element in an array is reported under the array's own key. The row of unknown members reuses
    // known names at other depths, where they must not count.
    const struct {
        const char* name;
        std::string text;
        std::string error; // empty: read
    } cases[] = {
        {"a container in place of the format", index(R"("currentGeneration":1,"format":[1],)" + gens + "," + id),
         R"(type mismatch at "format": expected a 64-bit integer)"},
        {"no format and a bad writer: the format first",
         index(R"("currentGeneration":1,)" + gens + R"(,"writerID":"nope")"), R"(key not found: "format")"},
        {"a bad writer and a bad generation: the writer first",
         index(R"("currentGeneration":1,"format":1,"generations":[7],"writerID":"nope")"), "not a UUID"},
        {"generations an object", index(R"("currentGeneration":1,"format":1,"generations":{},)" + id),
         R"(type mismatch at "generations": expected an array)"},
        {"generations null", index(R"("currentGeneration":1,"format":1,"generations":null,)" + id),
         R"(key not found: "generations")"},
        {"a generation that is an array",
         index(R"("currentGeneration":1,"format":1,"generations":[[{"generation":1}]],)" + id),
         R"(type mismatch at "generations": expected an object)"},
        {"the first bad generation of two",
         index(R"("currentGeneration":1,"format":1,"generations":[{"generation":1,"rounds":1,"salt":"!"},)"
               R"({"generation":1,"rounds":1},7],)"
               + id),
         "not Base64"},
        {"a bad generation before a missing current generation",
         index(R"("format":1,"generations":[{"generation":1,"salt":"AQ=="}],)" + id), R"(key not found: "rounds")"},
        {"rewrapping an array", index(valid + R"(,"rewrapping":[])"),
         R"(type mismatch at "rewrapping": expected an object)"},
        {"done an object", index(valid + R"(,"rewrapping":{"done":{},"from":1,"to":2})"),
         R"(type mismatch at "done": expected an array)"},
        {"done holding an object", index(valid + R"(,"rewrapping":{"done":[{}],"from":1,"to":2})"),
         R"(type mismatch at "done": expected a string)"},
        {"a bad id after a good one",
         index(valid + R"(,"rewrapping":{"done":["11111111-2222-4333-8444-555555555555","x"],"from":1,"to":2})"),
         "not a UUID"},
        {"a missing from before a bad id", index(valid + R"(,"rewrapping":{"done":["x"],"to":2})"),
         R"(key not found: "from")"},
        {"unknown members of every kind, anywhere",
         index(R"("a":{"format":[],"generations":{"x":[{}]}},"currentGeneration":1,"format":1,)"
               R"("generations":[{"extra":{"salt":7},"generation":1,"rounds":1,"salt":"AQ=="}],)"
               R"("rewrapping":{"done":[],"from":1,"more":[[["x"]]],"to":2},"z":null,)"
               + id),
         ""},
        {"a top level that is an array", "[" + index(valid) + "]", R"(type mismatch at "": expected an object)"},
        {"a duplicate key after a shape fault",
         index(R"("currentGeneration":1,"format":"x","format":1,)" + gens + "," + id),
         "Cannot import portable data: duplicate JSON key. The current drawer has not been changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes to decode() directly, because load() would replace these descriptions with its
        // single message.
        const Result<BackupIndex> decoded = BackupIndex::decode(c.text);
        if (c.error.empty()) {
            ASSERT_OK(decoded);
            EXPECT_EQ(decoded->writerID, writer);
            continue;
        }
        ASSERT_FALSE(decoded.ok());
        // Compares the whole description, so a change in wording or in the key named fails here as
        // well.
        EXPECT_EQ(decoded.error().description(), c.error);
    }
}

} // namespace backupIndexTest
