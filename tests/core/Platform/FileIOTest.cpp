/*
 * Checks FileIO::readRegularFile, which reads a whole file into memory under a size bound given by
 * the caller. The first test runs a table of things that can lie at a path, such as links, FIFOs,
 * folders and huge files, and expects either the content or a particular error. The second reads
 * files of sizes around the internal step and compares every byte. Together they require that a
 * read gives the whole file or fails, and never returns a shortened one.
 */
#include "core/Platform/FileIO.h"
#include "core/Platform/SystemError.h"
#include "tests/doubles/TestSupport.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

namespace fileIOTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t bound = 4096;

} // namespace

// Files that may have been planted: each answer comes without reading more
// than the bound and without waiting on a FIFO (a blocking open or read would
// hang the test).
TEST(FileIOTest, ReadRegularFileReadsOnlyRegularFilesWithinTheBound)
{
    test::TempDir dir;
    // Holds the write ends of the FIFOs open until the test ends. A FIFO with a writer can be
    // opened for reading at once, so there it is the file type that has to be refused.
    std::vector<FileIO::Descriptor> writers;
    auto fifo = [](const fs::path& p) { ASSERT_TRUE(test::makeFifo(p)); };
    auto fifoWithWriter = [&](const fs::path& p) { ASSERT_TRUE(test::makeFifo(p, &writers.emplace_back())); };
    // 4096 bytes with a different last one, so a read that loses the final byte is noticed.
    const std::string atBound = std::string(bound - 1, 'a') + "z";

    // A case sets either content, for a read that succeeds, or expected, for one that fails. The
    // unused one stays empty, and calling an empty std::function would throw.
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> make;
        FileIO::Links links;
        std::optional<std::string> content; // else the error below
        std::function<bool(const Error&)> expected;
    };
    // These build the check for a case: one matches a FileError code, the other the system's error
    // number.
    auto fileError = [](FileError::Code code) { return [code](const Error& e) { return e.is<FileError>(code); }; };
    auto errnoIs = [](int code) { return [code](const Error& e) { return posixCode(e) == code; }; };
    const auto follow = FileIO::Links::follow;
    // The same link to /dev/zero is used with both settings. Followed, it fails for not leading to
    // a regular file; refused, it fails with ELOOP because it is a link.
    const auto refuse = FileIO::Links::refuse;
    const std::vector<Case> cases = {
        {"regular file at the bound", [&](const fs::path& p) { test::writeFile(p, atBound); }, refuse, atBound, {}},
        {"empty file", [](const fs::path& p) { test::writeFile(p, ""); }, refuse, "", {}},
        {"one byte over the bound",
         [&](const fs::path& p) { test::writeFile(p, atBound + "!"); },
         refuse,
         {},
         fileError(FileError::Code::fileReadTooLarge)},
        {"64 GiB sparse file",
         [](const fs::path& p) { ASSERT_TRUE(test::makeSparseFile(p, std::uintmax_t{64} << 30)); },
         refuse,
         {},
         fileError(FileError::Code::fileReadTooLarge)},
        {"FIFO", fifo, follow, {}, fileError(FileError::Code::fileReadCorruptFile)},
        {"FIFO with a writer", fifoWithWriter, follow, {}, fileError(FileError::Code::fileReadCorruptFile)},
        {"directory",
         [](const fs::path& p) { fs::create_directory(p); },
         refuse,
         {},
         fileError(FileError::Code::fileReadCorruptFile)},
        {"followed link to /dev/zero",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         follow,
         {},
         fileError(FileError::Code::fileReadCorruptFile)},
        {"refused link to /dev/zero",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         refuse,
         {},
         errnoIs(ELOOP)},
        {"followed link to a file",
         [&](const fs::path& p) {
             test::writeFile(dir / "target", "linked");
             fs::create_symlink(dir / "target", p);
         },
         follow,
         "linked",
         {}},
        {"missing file", [](const fs::path&) {}, follow, {}, [](const Error& e) { return isNoSuchFile(e); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a path of its own, so what an earlier one left behind is not in the way.
        const fs::path path = dir / ("case-" + std::to_string(n++));
        c.make(path);
        Result<Bytes> read = FileIO::readRegularFile(path, bound, c.links);
        if (c.content) {
            ASSERT_OK(read);
            EXPECT_EQ(asText(*read), *c.content);
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_TRUE(c.expected(read.error())) << read.error().description();
        }
    }
}

// The read fills the room reserved for the file's size in steps: sizes on
// either side of a step, and of the bound, read whole.
TEST(FileIOTest, ReadRegularFileReadsEverySizeAroundItsSteps)
{
    test::TempDir dir;
    // 65536 is the step, with one byte less and one more; 200000 takes three full steps and 3392
    // bytes of a fourth.
    for (const std::size_t size : {std::size_t{65535}, std::size_t{65536}, std::size_t{65537}, std::size_t{200000}}) {
        // A bound equal to the size must still succeed, as must one with a byte or far more to
        // spare.
        for (const std::size_t limit : {size, size + 1, std::size_t{1} << 20}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, bound " << limit);
            std::string text(size, 'x');
            // Every 997th byte gets a letter that depends on its position, for example 'j' at 997,
            // so a piece that is misplaced or read twice shows up in the comparison.
            for (std::size_t i = 0; i < size; i += 997)
                text[i] = static_cast<char>('a' + i % 26);
            const fs::path path = dir / "file";
            test::writeFile(path, text);
            Result<Bytes> read = FileIO::readRegularFile(path, limit, FileIO::Links::refuse);
            ASSERT_OK(read);
            EXPECT_EQ(asText(*read), text);
            // One byte under the size is refused outright, not answered with the part that fits.
            EXPECT_FALSE(FileIO::readRegularFile(path, size - 1, FileIO::Links::refuse).ok());
        }
    }
}

} // namespace fileIOTest
