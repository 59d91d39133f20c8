/*
 * Checks that remembering files between reads never changes an answer. Each case warms the memory,
 * alters files on disk, asks once with the memory and once without it, and expects the same
 * result. The edits are chosen to be hard to notice, many of them keeping size and modification
 * time. Files must age before they are remembered, so the cases wait first; otherwise they would
 * compare two fresh reads and prove nothing. The last test does the same for attachment blobs,
 * with one device remembering and another looking again.
 */
#include "tests/core/Sync/SyncRoundFixture.h"

#include "core/Sync/SyncFileMemory.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace syncFileMemoryTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

// What a round learns from the folder files it reads, as text: the timed
// reads of the descriptors, the device survey and the verdict on this
// device's own files. Compared between an engine answering from its file
// memory and the same engine with the memory dropped.
using View = std::string;

timespec modifiedOf(const fs::path& path)
{
    // Uses lstat, so for a link this is the link's own time, matching AT_SYMLINK_NOFOLLOW when the
    // time is put back.
    struct stat status { };
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_mtim;
}

void putBackModified(const fs::path& path, const timespec& when)
{
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// New bytes into the same inode, its modification time put back: only the
// change time tells.
void rewriteInPlace(const fs::path& path, const std::string& text)
{
    // Has to be read before the write, which moves the modification time.
    const timespec before = modifiedOf(path);
    writeText(path, text);
    putBackModified(path, before);
}

// New bytes under the old name through a rename, with the old size and
// modification time.
void replaceThroughRename(const fs::path& path, const std::string& text)
{
    const timespec before = modifiedOf(path);
    // The replacement lies in the same folder, so the rename stays within one file system and
    // swaps the name in one step. The file then has another inode, unlike after rewriteInPlace.
    const fs::path beside = path.parent_path() / ".replacement";
    writeText(beside, text);
    putBackModified(beside, before);
    fs::rename(beside, path);
}

std::string sameLengthEdit(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A different length would change the file's size and give the edit away, and then the case
    // would no longer test what its name says.
    EXPECT_EQ(from.size(), to.size());
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Adds to the round fixture the paths of the files a round looks at, a text picture of what the
// engine learns from them, and a wait until they are old enough to be remembered. The picture is
// plain text so that two looks can be compared with one check and a mismatch can be read in the
// failure output.
class SyncFileMemoryTest : public SyncRoundFixture {
public:
    fs::path deviceJson(Member& member) { return SyncEngine::deviceFolder(folder(), member.id()) / "device.json"; }
    fs::path newestLog(Member& member)
    {
        const auto logs = SyncEngine::numbered(SyncEngine::deviceFolder(folder(), member.id()) / "log");
        EXPECT_TRUE(logs && !logs->empty());
        // The logs are keyed by number in ascending order, so the last entry is the newest.
        return logs && !logs->empty() ? logs->rbegin()->second : fs::path();
    }
    std::vector<fs::path> descriptors()
    {
        return {folder() / "group.json", deviceJson(ma), deviceJson(mb), deviceJson(mc)};
    }
    fs::path wrapOf(Member& member)
    {
        const fs::path device = SyncEngine::deviceFolder(folder(), member.id());
        // A wrap is recognised by whether its file name yields a rotation, so device.json and the
        // log folder are passed over. The first match in directory order is returned.
        for (const auto& entry : fs::directory_iterator(device))
            if (SyncKeyWrap::rotationFromName(entry.path().filename().string()))
                return entry.path();
        ADD_FAILURE() << "no wrap";
        return {};
    }

    View look(SyncEngineSteps& steps, const SyncWriterRecord& record)
    {
        View view;
        for (const fs::path& path : descriptors()) {
            // Outcome and bytes both go into the text, so a read that fails in another way shows
            // up as well as one that returns other content.
            const auto answer = steps.rememberedRead(path, 5, SyncReads::descriptorLimit, {});
            view += "read " + path.filename().string() + " " + std::to_string(static_cast<int>(answer.outcome)) + " "
                    + std::string(asText(answer.view())) + "\n";
        }
        const auto survey = steps.surveyDevices({});
        for (const auto& [device, info] : survey.infos)
            view += "info " + device.lower() + " " + info.json() + "\n";
        for (const Uuid& device : survey.damaged)
            view += "damaged " + device.lower() + "\n";
        view += "unresolved " + std::to_string(survey.unresolved) + " own damaged " + std::to_string(survey.ownDamaged)
                + "\n";
        const auto wraps = steps.scanWraps(false);
        for (const SyncKeyWrap& wrap : wraps.wraps)
            view += "wrap " + wrap.json() + "\n";
        for (const SyncStamp& stamp : wraps.pending)
            view += "pending wrap " + stamp.token() + "\n";
        // The record is passed in, not read again, so that differences in the verdict come from
        // the files and not from a newer record.
        const auto verdict = steps.classify(record);
        EXPECT_OK(verdict);
        if (verdict) {
            view += "verdict " + std::to_string(static_cast<int>(verdict->kind)) + " " + verdict->reason + " logs";
            for (const std::int64_t n : verdict->staleLogs)
                view += " " + std::to_string(n);
            view += " snapshots";
            for (const std::int64_t n : verdict->staleSnapshots)
                view += " " + std::to_string(n);
        }
        return view;
    }

    // Until every file (or folder) looked at has aged past the file system's
    // time granularity, so the memory keeps what it reads.
    void waitUntilAged(const std::vector<fs::path>& paths)
    {
        // At most 300 rounds of 20 ms, about 6 seconds of sleep, before the test fails.
        for (int i = 0; i < 300; ++i) {
            bool aged = true;
            for (const fs::path& path : paths) {
                // Tried as a file first and then as a folder. A path that yields no identity
                // either way counts as aged, so it does not hold up the wait.
                auto identity = SyncFileMemory::identify(path);
                if (!identity)
                    identity = SyncFileMemory::identifyFolder(path);
                aged = aged && (!identity || SyncFileMemory::agedBefore(*identity, SyncFileMemory::fileClock()));
            }
            if (aged)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "files did not age";
    }
};

TEST_F(SyncFileMemoryTest, RememberedReadsAndDigestsEqualFreshOnesWhateverHappensToTheFiles)
{
    a.addCard("one");
    b.addCard("two");
    settle();
    a.addCard("three");
    settle();
    // The later wrap case needs a key wrap in this device's folder, and wrapOf fails the test when
    // it finds none.
    ASSERT_OK(ma.engine->changePassword("one", 100000));
    SyncEngineSteps steps(*ma.engine);
    const SyncWriterRecord record = steps.currentRecord().value();
    // One case removes the newest log and the next one calls newestLog again, so a single log
    // would not be enough.
    ASSERT_GE(record.lastSeq, 2);

    struct Shape {
        const char* name;
        std::function<void()> change;
    };
    // The cases run in order on the same files and build on each other. The first edit turns "Mac
    // B" into "Mac X" and the second looks for "Mac X", so moving or dropping one can break those
    // after it.
    const std::vector<Shape> shapes{
        {"nothing changes", [] {}},
        {"a description rewritten in place with its size and modification time",
         [&] { rewriteInPlace(deviceJson(mb), sameLengthEdit(readText(deviceJson(mb)), "Mac B", "Mac X")); }},
        {"a description replaced through a rename with its size and modification time",
         [&] { replaceThroughRename(deviceJson(mb), sameLengthEdit(readText(deviceJson(mb)), "Mac X", "Mac Y")); }},
        {"the group descriptor asks for a newer reader, same size and time",
         [&] {
             const fs::path group = folder() / "group.json";
             rewriteInPlace(group, sameLengthEdit(readText(group), "\"minReaderFormat\":1", "\"minReaderFormat\":2"));
         }},
        {"this device's newest log changed in place, same size and time",
         [&] {
             const fs::path log = newestLog(ma);
             std::string bytes = readText(log);
             // Flips some bits of the last byte and keeps the length. The next case applies the
             // same 0x5a again, which restores the byte: x ^ 0x5a ^ 0x5a is x.
             bytes.back() = static_cast<char>(bytes.back() ^ 0x5a);
             rewriteInPlace(log, bytes);
         }},
        {"the same log put back",
         [&] {
             const fs::path log = newestLog(ma);
             std::string bytes = readText(log);
             bytes.back() = static_cast<char>(bytes.back() ^ 0x5a);
             rewriteInPlace(log, bytes);
         }},
        {"a key wrap rewritten in place, same size and time",
         [&] {
             std::string text = readText(wrapOf(ma));
             // The 7 is the length of the searched text "mac":" with its quotes, so the position
             // is the first character of the value. Swapping it between A and B always changes it
             // and keeps the length.
             const auto at = text.find("\"mac\":\"") + 7;
             text[at] = text[at] == 'A' ? 'B' : 'A';
             rewriteInPlace(wrapOf(ma), text);
         }},
        {"a description cut short",
         [&] {
             const std::string text = readText(deviceJson(mc));
             // Here the size does change; just the modification time is put back.
             rewriteInPlace(deviceJson(mc), text.substr(0, text.size() / 2));
         }},
        {"a description turned into a link",
         [&] {
             // The link leads to a readable copy of another device's description, so following it
             // would give valid JSON with the wrong device id.
             const fs::path target = deviceJson(mc).parent_path() / "elsewhere.json";
             writeText(target, readText(deviceJson(mb)));
             fs::remove(deviceJson(mc));
             fs::create_symlink(target, deviceJson(mc));
         }},
        {"this device's newest log removed", [&] { fs::remove(newestLog(ma)); }},
        {"a description removed", [&] { fs::remove(deviceJson(mb)); }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<fs::path> paths = descriptors();
        paths.push_back(newestLog(ma));
        paths.push_back(wrapOf(ma));
        waitUntilAged(paths);
        // Start from an empty memory, so that the look below reads the files as they are now and
        // fills the memory for the look after the change.
        steps.forgetFiles();
        const View before = look(steps, record);
        if (std::string_view(shape.name) == "nothing changes") {
            // The memory answers: the same bytes come back, not a new read.
            const auto first = steps.rememberedRead(folder() / "group.json", 5, SyncReads::descriptorLimit, {});
            const auto second = steps.rememberedRead(folder() / "group.json", 5, SyncReads::descriptorLimit, {});
            ASSERT_TRUE(first && second);
            // Comparing the buffers' addresses, not their contents, tells a remembered answer from
            // a second read of the same bytes.
            EXPECT_EQ(first.bytes.get(), second.bytes.get());
        }
        shape.change();
        // Must run before forgetFiles: this is the look that could give a stale answer. The one
        // after it reads everything anew and serves as the truth.
        const View remembered = look(steps, record);
        steps.forgetFiles();
        const View fresh = look(steps, record);
        EXPECT_EQ(remembered, fresh);
        if (std::string_view(shape.name) != "nothing changes") {
            // Guards the test itself: if an edit did not show even in a fresh look, the equality
            // above would hold without having tested anything. The name is compared as text, so
            // renaming "nothing changes" means changing it here and above as well.
            EXPECT_NE(fresh, before) << "the change shows in no answer";
        }
    }
}

// A file read while it changed, or one that changed within the file
// system's time granularity of the read, is not kept: its times might not
// move with the next change.
TEST_F(SyncFileMemoryTest, OnlyFilesThatHaveAgedAreKept)
{
    settle();
    SyncEngineSteps steps(*ma.engine);
    const fs::path group = folder() / "group.json";
    waitUntilAged({group});
    steps.forgetFiles();
    const auto aged = steps.rememberedRead(group, 5, SyncReads::descriptorLimit, {});
    ASSERT_TRUE(aged);
    EXPECT_EQ(aged.bytes.get(), steps.rememberedRead(group, 5, SyncReads::descriptorLimit, {}).bytes.get());

    // Touched just now: read again every time until it ages.
    rewriteInPlace(group, readText(group));
    // The clock counts nanoseconds; dividing by 1,000,000,000 and leaving the rest at 0 gives the
    // current whole second, so 1,700,000,000.9 s becomes 1,700,000,000 s.
    const timespec now{static_cast<std::time_t>(SyncFileMemory::fileClock() / 1'000'000'000), 0};
    putBackModified(group, now);
    const auto fresh = steps.rememberedRead(group, 5, SyncReads::descriptorLimit, {});
    ASSERT_TRUE(fresh);
    // The first answer is still held while the second is read, so its buffer cannot be freed and
    // its address reused; different addresses therefore mean a second read.
    EXPECT_NE(fresh.bytes.get(), steps.rememberedRead(group, 5, SyncReads::descriptorLimit, {}).bytes.get());
}

} // namespace

namespace {

// B remembers which blobs its drawer held; C looks at every one each time.
// Both take the same changes to their drawers' blobs.
TEST_F(SyncFileMemoryTest, DownloadsRememberingHeldBlobsEqualThoseLookingAtEveryBlob)
{
    const auto [card, first] = a.addCardWithAttachment("scan", asBytes(std::string("first scan")));
    const auto [other, second] = a.addCardWithAttachment("photo", asBytes(std::string("a photo")));
    settle();
    SyncEngineSteps remembering(*mb.engine);
    SyncEngineSteps looking(*mc.engine);
    auto blobOf = [](SyncTestDevice& device, const Uuid& id) { return device.attachments->sealedBlob(id); };
    // The cases below dereference these paths, so both devices must hold both blobs before
    // anything is changed.
    ASSERT_TRUE(blobOf(b, first) && blobOf(c, first) && blobOf(b, second) && blobOf(c, second));
    const fs::path folderB = blobOf(b, first)->parent_path();
    const fs::path folderC = blobOf(c, first)->parent_path();

    struct Shape {
        const char* name;
        std::function<void(SyncTestDevice&)> change;
    };
    // These cases also build on each other. The second removes the first blob and the third asks
    // for its path again, so the download in between has to bring it back.
    const std::vector<Shape> shapes{
        {"nothing changes", [](SyncTestDevice&) {}},
        {"a blob removed from the drawer", [&](SyncTestDevice& device) { fs::remove(*blobOf(device, first)); }},
        {"a file put beside the blobs",
         [&](SyncTestDevice& device) { writeText(blobOf(device, first)->parent_path() / "stray", "x"); }},
        {"a blob replaced by a link",
         [&](SyncTestDevice& device) {
             const fs::path blob = *blobOf(device, second);
             // One level above the blobs, so the moved file is no longer among them and just the
             // link stands under the blob's name.
             const fs::path moved = blob.parent_path().parent_path() / "moved-blob";
             fs::rename(blob, moved);
             fs::create_symlink(moved, blob);
         }},
        {"the link gone again",
         [&](SyncTestDevice& device) { fs::remove(blobOf(device, first)->parent_path() / second.upper()); }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The folders are waited for, not the single blobs: adding, removing or renaming an entry
        // moves the folder's own times.
        waitUntilAged({folderB, folderC});
        SyncRoundReport warm;
        // Fills B's memory before the change. Without this there would be nothing remembered that
        // could be out of date.
        ASSERT_OK(remembering.download(warm, {}));
        shape.change(b);
        shape.change(c);
        SyncRoundReport remembered, looked;
        ASSERT_OK(remembering.download(remembered, {}));
        // Drops what C's steps kept from the case before, so this download looks at the blobs
        // again.
        looking.forgetFiles();
        ASSERT_OK(looking.download(looked, {}));
        EXPECT_EQ(remembered.downloaded, looked.downloaded);
        EXPECT_EQ(remembered.downloadsPending, looked.downloadsPending);
        // The reports could agree while the drawers differ, so what each device now holds is
        // compared too.
        for (const Uuid& id : {first, second})
            EXPECT_EQ(blobOf(b, id).has_value(), blobOf(c, id).has_value());
        if (std::string_view(shape.name) == "a blob removed from the drawer") {
            // Makes sure the removal really led to a download; two reports of 0 would also have
            // been equal.
            EXPECT_EQ(looked.downloaded, 1);
        }
    }
}

} // namespace

} // namespace syncFileMemoryTest
