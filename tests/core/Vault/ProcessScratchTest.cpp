/*
 * Checks that scratch paths are handed out only under a private directory per process.
 * Constructing ProcessScratch and asking for root() leave the disk alone; url() creates the
 * directories, checks them and returns a fresh name without creating the item itself. The refusal
 * cases prepare a bad directory between construction and url(), so the check has to happen in
 * url().
 */
#include "core/Platform/SystemError.h"
#include "core/Vault/ProcessScratch.h"
#include "tests/doubles/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace processScratchTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// The mask keeps the setuid, setgid and sticky bits, so comparing with 0700 also proves them
// absent. If lstat fails, the zeroed struct gives 0, which matches no expected mode.
mode_t modeOf(const fs::path& p)
{
    struct stat st { };
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(ProcessScratchTest, UrlsAreDistinctUnderOnePrivateRoot)
{
    test::TempDir dir;
    const fs::path temporaryRoot = dir / "cache" / "pelk" / "tmp";
    ProcessScratch scratch(temporaryRoot);
    EXPECT_EQ(scratch.root(), temporaryRoot / ("pelk-" + std::to_string(::getpid())));
    EXPECT_FALSE(fs::exists(temporaryRoot)) << "root() creates nothing";

    // The same prefix is asked for twice, so the names can differ only in their 36-character
    // suffix.
    Result<fs::path> first = scratch.url("backup");
    Result<fs::path> second = scratch.url("backup");
    ASSERT_OK(first);
    ASSERT_OK(second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), scratch.root());
    EXPECT_EQ(second->parent_path(), scratch.root());
    EXPECT_TRUE(first->filename().string().starts_with("backup-"));
    EXPECT_EQ(first->filename().string().size(), std::string("backup-").size() + 36);
    EXPECT_FALSE(fs::exists(*first));
    EXPECT_EQ(modeOf(temporaryRoot), 0700u);
    EXPECT_EQ(modeOf(scratch.root()), 0700u);
}

TEST(ProcessScratchTest, RefusesRootsOthersCouldReachOrRedirect)
{
    struct Case {
        const char* label;
        std::function<void(const fs::path& temporaryRoot, const fs::path& processRoot, const fs::path& outside)> make;
    };
    const std::vector<Case> cases = {
        {"temporary root is a link",
         [](const fs::path& t, const fs::path&, const fs::path& outside) { fs::create_directory_symlink(outside, t); }},
        {"temporary root is open to others",
         [](const fs::path& t, const fs::path&, const fs::path&) {
             // The umask limits the mode create_directory gives, so chmod sets the exact one. Even
             // 0755, which lets others read but not write, is refused.
             fs::create_directory(t);
             ::chmod(t.c_str(), 0755);
         }},
        {"temporary root is a file",
         [](const fs::path& t, const fs::path&, const fs::path&) { test::writeFile(t, "x"); }},
        {"process root is a link",
         [](const fs::path& t, const fs::path& p, const fs::path& outside) {
             // The temporary root is made acceptable here, leaving the process root as the only
             // cause of refusal.
             fs::create_directory(t);
             ::chmod(t.c_str(), 0700);
             fs::create_directory_symlink(outside, p);
         }},
        {"process root is open to others",
         [](const fs::path& t, const fs::path& p, const fs::path&) {
             fs::create_directory(t);
             ::chmod(t.c_str(), 0700);
             fs::create_directory(p);
             ::chmod(p.c_str(), 0777);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        const fs::path outside = dir / "outside";
        fs::create_directory(outside);
        ::chmod(outside.c_str(), 0700);
        ProcessScratch scratch(dir / "tmp");
        c.make(scratch.temporaryRoot(), scratch.root(), outside);

        Result<fs::path> url = scratch.url("sync-blob");
        ASSERT_FALSE(url.ok());
        EXPECT_TRUE(url.error().is<FileError>(FileError::Code::fileWriteUnknown)) << url.error().description();
        // An item in here would mean that url() had followed a link and created something at its
        // target.
        EXPECT_TRUE(fs::is_empty(outside));
    }
}

} // namespace processScratchTest
