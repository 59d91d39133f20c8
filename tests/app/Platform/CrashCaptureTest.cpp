// The crash capture watched from outside: a helper program installs it and
// crashes; the record it leaves is turned into a report.
#include "app/Design/Strings.h"
#include "app/Platform/CrashCapture.h"
#include "app/Platform/CrashCaptureRecord.h"
#include "app/Services/CrashReports.h"

#include "core/Platform/FileTree.h"
#include "core/Platform/Time.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelk::crashCaptureTest {
namespace {

// How the helper ended, as the wait status tells it. The number means nothing without the flag: 2
// may be a signal or an exit status, so the tests check both together.
struct Ending {
    bool signalled = false;
    int number = 0; // the signal, or the exit status
};

// Runs the helper without core dumps (a dump of every crash would only
// slow the test down).
Ending runHelper(const std::filesystem::path& folder, const char* how)
{
    // Made before the fork, so the child has nothing to allocate and the pointer taken from it
    // below stays valid until the exec.
    const std::string folderText = folder.string();
    const pid_t child = ::fork();
    if (child == 0) {
        // The limit is set in the child alone and lasts through the exec; the test's own process
        // keeps its limit.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The first entry is the program's own name, and the null ends the list as execv requires.
        // execv returns only when it fails; the child then leaves with 127, which no test here
        // expects, and by _exit, so that it doesn't run the exit handlers or flush the buffers it
        // copied from the test.
        const char* arguments[] = {PELK_CRASH_HELPER, folderText.c_str(), how, nullptr};
        ::execv(PELK_CRASH_HELPER, const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The status is packed: each number may be read only once its kind of ending is known.
    if (WIFSIGNALED(status))
        return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

// Looks at the folder's direct entries only, and promises no order. The extension is given with
// its dot, and a folder that isn't there makes the iterator throw.
std::vector<std::filesystem::path> filesEndingIn(const std::filesystem::path& folder, const std::string& extension)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension)
            found.push_back(entry.path());
    }
    return found;
}

TEST(CrashCaptureTest, InstallMakesAPrivateFolderBesideTheDrawer)
{
    test::TempDir temp;
    // This word starts no crash: the helper ends by itself with status 2, and the folder must be
    // there all the same.
    const Ending ending = runHelper(temp.path(), "unknown");
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.number, 2);
    const std::filesystem::path folder = temp / CrashCapture::folderName;
    // lstat doesn't follow links, so a link to a folder would fail the check for a directory.
    struct stat status { };
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask drops the file type bits and leaves the permissions: 0700 opens the folder to its
    // owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(filesEndingIn(folder, ".crash").empty());
}

TEST(CrashCaptureTest, InstallRefusesAFolderThatIsALink)
{
    test::TempDir temp;
    std::filesystem::create_directory(temp / "elsewhere");
    std::filesystem::create_directory_symlink(temp / "elsewhere", temp / CrashCapture::folderName);
    // The helper is told to crash, so an exit with 3 and no signal shows that it stopped at the
    // refused folder, before the crash.
    const Ending ending = runHelper(temp.path(), "null");
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.number, 3);
}

TEST(CrashCaptureTest, ACrashDiesByItsSignalAndLeavesOneRecordThatBecomesAReport)
{
#ifdef PELK_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime owns the crash signals";
#endif
    struct Case {
        const char* how;
        int signal;
    };
    // Two of the cases die by the same signal, so the trace below goes by the word and not by the
    // number.
    const Case cases[] = {{"null", SIGSEGV}, {"abort", SIGABRT}, {"overflow", SIGSEGV}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new folder for each case: records left by the case before would upset the count of
        // one.
        test::TempDir temp;
        const Ending ending = runHelper(temp.path(), c.how);
        EXPECT_TRUE(ending.signalled) << "exited with " << ending.number;
        EXPECT_EQ(ending.number, c.signal);

        const std::filesystem::path folder = temp / CrashCapture::folderName;
        const auto records = filesEndingIn(folder, ".crash");
        // Must hold before records[0] is read.
        ASSERT_EQ(records.size(), 1u);
        struct stat status { };
        ASSERT_EQ(::lstat(records[0].c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        const auto record = CrashCaptureRecord::parse(test::readFile(records[0]));
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->signal, c.signal);
        EXPECT_FALSE(record->returnAddresses.empty());
        EXPECT_LE(record->returnAddresses.size(), 128u);
        EXPECT_FALSE(record->mappings.empty());
        // A lower bound is enough to tell wall-clock time from zero or from a count since boot.
        EXPECT_GT(record->seconds, 1'700'000'000);

        test::ManualMainQueue queue;
        // Starts at the real time, near the seconds the helper has just put in its record; from
        // here on time moves only by hand.
        test::ManualClock clock(SystemClock::shared().now());
        std::vector<QString> asked;
        CrashReports::Actions actions;
        // Keeps a reference to the list, which is declared before the reports and so outlives
        // them. The answer stands in for a person who dismisses the offer.
        actions.ask = [&asked](const QString& text) {
            asked.push_back(text);
            return CrashReports::Answer::dismiss;
        };
        const Strings strings{AppLanguage::english};
        CrashReports reports(folder, queue, clock, strings, actions);
        // Start takes the record in: the .crash file is gone and one report is pending. The
        // question comes only when the queue is advanced by the offer's delay.
        reports.start();
        EXPECT_TRUE(filesEndingIn(folder, ".crash").empty());
        ASSERT_EQ(reports.pending().size(), 1u);
        queue.advance(CrashReports::offerDelay);
        ASSERT_EQ(asked.size(), 1u);
        const QString text = asked[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("pelk crash report: 1 crash(es)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\ncrashed thread:\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("  pelk_crash_helper  ?  +0x"))) << text.toStdString();
        // The text is matched only up to the word "code", since the value after it isn't checked
        // here.
        EXPECT_TRUE(text.contains(QStringLiteral("exception type %1, code ")
                                      .arg(QString::fromStdString(CrashCaptureRecord::signalName(c.signal)))))
            << text.toStdString();
        // No full paths leave the machine.
        EXPECT_FALSE(text.contains(QString::fromStdString(temp.path().string())));
        // The helper's module shows by its bare name, as matched above, without the folder it was
        // run from.
        EXPECT_FALSE(text.contains(QStringLiteral("/tests/bin/")));
        // Once dismissed, a report isn't kept for another offer.
        EXPECT_TRUE(reports.pending().empty());
    }
}

TEST(CrashCaptureTest, AThreadCrashingWhileTheProcessExitsLeavesAWholeRecord)
{
#ifdef PELK_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime owns the crash signals";
#endif
    test::TempDir temp;
    const Ending ending = runHelper(temp.path(), "thread-at-exit");
    // The exit waited for the record, and the crash ended the process.
    EXPECT_TRUE(ending.signalled) << "exited with " << ending.number;
    EXPECT_EQ(ending.number, SIGSEGV);

    const auto records = filesEndingIn(temp / CrashCapture::folderName, ".crash");
    ASSERT_EQ(records.size(), 1u);
    // Read as raw text first: the last line shows whether the writing reached its end, apart from
    // what the parser accepts.
    const std::string text = test::readFile(records[0]);
    EXPECT_GT(text.size(), 4096u);
    EXPECT_TRUE(text.ends_with("\nend\n")) << text.size() << " bytes";
    const auto record = CrashCaptureRecord::parse(text);
    ASSERT_TRUE(record.has_value()) << text.substr(0, 1024);
    EXPECT_FALSE(record->cut);
    EXPECT_EQ(record->signal, SIGSEGV);
    // The sixty frames of the helper's descent, and more.
    EXPECT_GT(record->returnAddresses.size(), 60u);
    EXPECT_FALSE(record->mappings.empty());
}

} // namespace
} // namespace pelk::crashCaptureTest
