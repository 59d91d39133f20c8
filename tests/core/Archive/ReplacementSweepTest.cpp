/*
 * Checks how folders left behind by an interrupted archive write are cleared away, and which
 * lookalikes have to stay. The first test makes real leftovers: a forked child exports until its
 * partial file has bytes, halts there and is killed, after which an import or a later export must
 * clear the folder. The second lays out a removable folder by hand beside variants of it and runs
 * the sweep directly. Both compare sorted directory listings, so a stray file shows up as a
 * difference.
 */
#include "core/Archive/VaultArchive.h"
#include "tests/core/Archive/ArchiveTestSupport.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace replacementSweepTest {

using namespace pelk;
using namespace pelk::test;
using namespace pelk::test::archive;
namespace fs = std::filesystem;

namespace {

// Sorted because directory iteration has no defined order, while the tests compare against literal
// lists. Subfolders are named but not entered.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> replacementFolders(const fs::path& folder)
{
    std::vector<std::string> names = entries(folder);
    std::erase_if(names, [](const std::string& name) { return !name.starts_with(VaultArchive::replacementPrefix); });
    return names;
}

struct Export {
    std::vector<VaultArchive::FileToArchive> files;
    VaultArchive::Manifest manifest = wholeDrawerManifest();
    SecretBytes key;
};

// A drawer of three chunks, so a write spans several records.
Export makeExport(const fs::path& source)
{
    fs::create_directories(source);
    std::string database(3 * VaultArchive::chunkBytes, '\0');
    // Neighbouring bytes differ, and the cast wraps the values at 256: index 0 gives 0, index 1
    // gives 131 >> 5 = 4, index 8 gives 1048 >> 5 = 32.
    for (std::size_t i = 0; i < database.size(); ++i)
        database[i] = static_cast<char>((i * 131) >> 5);
    writeFile(source / "vault.sqlite", database);
    Export e;
    e.files = {{"vault.sqlite", source / "vault.sqlite"}};
    // Uses the manifest's own salt and rounds, because reading the archive with "pw" later has to
    // arrive at the same key.
    e.key = VaultArchive::derive("pw", e.manifest.salt, e.manifest.rounds).value();
    return e;
}

// Runs inside the child's cancel check, so it judges by what is on disk and not by the writer's
// state. The record is passed over because its own content would count as progress before any
// archive byte exists. A partial file of size 0 does not count either.
bool partialWritten(const fs::path& folder)
{
    std::error_code error;
    for (const std::string& name : replacementFolders(folder)) {
        for (const auto& inner : fs::directory_iterator(folder / name, error)) {
            if (inner.path().filename() != VaultArchive::replacementRecord && fs::file_size(inner.path(), error) > 0)
                return true;
        }
    }
    return false;
}

// An export to `destination` in a child process, killed once its partial
// file has bytes. Returns the child, stopped midway, for `finish` to kill.
pid_t exportStoppedMidway(const Export& e, const fs::path& destination)
{
    // One byte on this pipe tells the parent that the child has halted. The parent closes its copy
    // of the write end, so a child that exits early causes end of file and the read returns 0
    // instead of 1.
    int signal[2];
    EXPECT_EQ(::pipe(signal), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(signal[0]);
        // The writer takes this as its cancel check, but it never reports a cancellation, since
        // that would let the writer return and tidy up. It blocks inside the check instead, which
        // freezes the folder as it is at that moment.
        const auto stopWhenWritten = [&] {
            if (partialWritten(destination.parent_path())) {
                (void)!::write(signal[1], "w", 1);
                // The loop is needed because pause returns once a signal handler has run.
                for (;;)
                    ::pause();
            }
            return false;
        };
        (void)VaultArchive::write(e.files, Bytes(32, 0x5A), e.manifest, e.key, stopWhenWritten, destination);
        ::_exit(3); // never stopped: the test fails on the pipe
    }
    ::close(signal[1]);
    pollfd wait{signal[0], POLLIN, 0};
    char byte = 0;
    // poll also reports a closed pipe, so its result of 1 is not enough and the byte itself must
    // arrive. The wait ends after 60000 ms.
    const bool stopped = ::poll(&wait, 1, 60000) == 1 && ::read(signal[0], &byte, 1) == 1;
    ::close(signal[0]);
    EXPECT_TRUE(stopped) << "the export never reached its partial file";
    return child;
}

// SIGKILL cannot be caught, so no cleanup code runs in the child. waitpid returns once the process
// has ended, so the caller's next step cannot meet a living writer. A child that left by itself
// with status 3 fails the last check.
void killChild(pid_t child)
{
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
}

// A folder laid out as a killed writer leaves it, by hand: `record` is the
// record's text (none: no record), `file` the one entry beside it.
fs::path leftover(const fs::path& folder, const std::optional<std::string>& record, const std::string& file = "a.pelk")
{
    const fs::path directory = folder / (std::string(VaultArchive::replacementPrefix) + Uuid::random().upper());
    fs::create_directory(directory);
    // Replacing the mode outright gives 0700 whatever the umask is.
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::replace);
    if (record)
        writeFile(directory / VaultArchive::replacementRecord, *record);
    if (!file.empty())
        writeFile(directory / file, "partial archive bytes");
    return directory;
}

} // namespace

TEST(ReplacementSweepTest, AKilledExportsFolderGoesAtTheNextExportOrImportThere)
{
    TempDir dir;
    const Export e = makeExport(dir / "src");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    ASSERT_OK(VaultArchive::write(e.files, Bytes(32, 0x5A), e.manifest, e.key, VaultArchive::neverCancelled,
                                  out / "drawer.pelk"));

    // While the writer lives, its folder is in use and no sweep touches it.
    const pid_t child = exportStoppedMidway(e, out / "second.pelk");
    // An ASSERT, because front() on an empty list in the next step would be undefined.
    ASSERT_EQ(replacementFolders(out).size(), 1u);
    const fs::path killed = out / replacementFolders(out).front();
    VaultArchive::sweepReplacementDirectories(out);
    EXPECT_TRUE(fs::exists(killed / "second.pelk"));
    killChild(child);
    // The partial file already bears its destination's name, but inside the folder; nothing called
    // second.pelk stands in `out` itself.
    EXPECT_EQ(entries(killed), (std::vector<std::string>{std::string(VaultArchive::replacementRecord), "second.pelk"}));

    // An import from the folder removes it.
    TempDir staging;
    // The output goes to a separate directory, so what disappears from `out` is due to the folder
    // the archive is read from.
    ASSERT_OK(VaultArchive::read(out / "drawer.pelk", "pw", staging / "drawer"));
    EXPECT_TRUE(replacementFolders(out).empty());

    // So does the next export into it, whatever its name.
    killChild(exportStoppedMidway(e, out / "third.pelk"));
    ASSERT_EQ(replacementFolders(out).size(), 1u);
    ASSERT_OK(VaultArchive::write(e.files, Bytes(32, 0x5A), e.manifest, e.key, VaultArchive::neverCancelled,
                                  out / "fourth.pelk"));
    // Neither second.pelk nor third.pelk is listed, since a killed export never reached its
    // destination.
    EXPECT_EQ(entries(out), (std::vector<std::string>{"drawer.pelk", "fourth.pelk"}));
}

TEST(ReplacementSweepTest, OnlyPelksOwnAbandonedFoldersAndTheirOwnFileGo)
{
    TempDir dir;
    const fs::path folder = dir / "exports";
    fs::create_directories(folder);
    writeFile(dir / "victim", "the user's own file");

    // Names the file that `leftover` creates by default, so a folder given this record is complete
    // and removable.
    const std::string named = R"({"file":"a.pelk"})";
    const fs::path plain = leftover(folder, named);
    const fs::path noRecord = leftover(folder, std::nullopt);
    const fs::path userFileInside = leftover(folder, named);
    writeFile(userFileInside / "notes.txt", "the user's");
    // The recorded name leads out of the folder, so the record must not be acted on and the folder
    // stays.
    const fs::path climbing = leftover(folder, R"({"file":"../victim"})", "");
    // Here the recorded entry is a symlink to a user's file. Both the link and the file behind it
    // must survive.
    const fs::path linkedFile = leftover(folder, named, "");
    fs::create_symlink(dir / "victim", linkedFile / "a.pelk");
    // The record itself is a link this time. Its target holds valid text, so the folder is kept
    // because of the link and not because of the content.
    const fs::path linkedRecord = leftover(folder, std::nullopt);
    writeFile(dir / "record.json", named);
    fs::create_symlink(dir / "record.json", linkedRecord / VaultArchive::replacementRecord);
    // Record and file are in order; the name is what rules this folder out, with a word where
    // `leftover` puts a UUID.
    const fs::path notUuid = folder / ".pelk-replace-notes";
    fs::create_directory(notUuid);
    writeFile(notUuid / VaultArchive::replacementRecord, named);
    writeFile(notUuid / "a.pelk", "x");
    // A link named as pelk's folder, to a folder laid out as one.
    const fs::path target = leftover(dir.path(), named);
    const fs::path linkedFolder = folder / (std::string(VaultArchive::replacementPrefix) + Uuid::random().upper());
    fs::create_directory_symlink(target, linkedFolder);
    // One whose writer lives.
    auto live = VaultArchive::makeReplacementDirectory(folder / "b.pelk", FileMover::system(), "b.pelk");
    ASSERT_OK(live);
    // `live->claim` is held by this same process, so the sweep has to respect a claim even when
    // the holder is its own caller.
    writeFile(live->path / "b.pelk", "being written");

    VaultArchive::sweepReplacementDirectories(folder);

    EXPECT_FALSE(fs::exists(plain));
    EXPECT_TRUE(fs::exists(noRecord / "a.pelk"));
    // pelk's file goes, the user's stays and keeps the folder.
    EXPECT_EQ(entries(userFileInside),
              (std::vector<std::string>{std::string(VaultArchive::replacementRecord), "notes.txt"}));
    EXPECT_TRUE(fs::exists(climbing));
    EXPECT_EQ(readFile(dir / "victim"), "the user's own file");
    EXPECT_TRUE(fs::is_symlink(linkedFile / "a.pelk"));
    EXPECT_TRUE(fs::is_symlink(linkedRecord / VaultArchive::replacementRecord));
    EXPECT_EQ(readFile(dir / "record.json"), named);
    EXPECT_TRUE(fs::exists(notUuid / "a.pelk"));
    EXPECT_TRUE(fs::is_symlink(linkedFolder));
    // The target lies outside the swept folder and would qualify for removal by its layout, so an
    // intact listing shows that the link was not followed.
    EXPECT_EQ(entries(target), (std::vector<std::string>{std::string(VaultArchive::replacementRecord), "a.pelk"}));
    EXPECT_EQ(readFile(live->path / "b.pelk"), "being written");

    // Once its writer is gone, that one goes as well.
    live->claim.reset();
    VaultArchive::sweepReplacementDirectories(folder);
    EXPECT_FALSE(fs::exists(live->path));
}

} // namespace replacementSweepTest
