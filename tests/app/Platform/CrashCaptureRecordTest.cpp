/*
 * Checks the reader for the text record that is left behind by a crash. Such a record has a fixed
 * first line, facts about the program and system, the signal, code and time, then frame addresses
 * and a memory map closed by "end". A record that stops early is still used and marked as cut,
 * provided it got as far as its time, while a malformed one is refused whole. Addresses are
 * matched against the map afterwards, when frames() is called.
 */
#include "app/Platform/CrashCaptureRecord.h"

#include <gtest/gtest.h>

#include <csignal>

namespace pelk::crashCaptureRecordTest {
namespace {

// The opening lines that the tests put before their own signal, code and time lines. They make a
// valid start but no whole record.
const std::string header = "pelk crash record 1\n"
                           "version 1.2.0\n"
                           "build 7\n"
                           "os Linux 6.1.0-18-amd64\n"
                           "arch x86_64\n"
                           "pid 4242\n";

TEST(CrashCaptureRecordTest, ReadsAWholeRecord)
{
    const std::string text = header
                             + "signal 11\ncode 1\ntime 1714557296.000000042\n"
                               "frame 0x55d0c1a01234\nframe 0x7f0000011000\nframe 0x7f0000100000\nframe 0x10\n"
                               "maps\n"
                               "55d0c19f0000-55d0c1a00000 r--p 00000000 08:01 1234   /usr/bin/pelk\n"
                               "55d0c1a00000-55d0c1a10000 r-xp 00010000 08:01 1234   /usr/bin/pelk\n"
                               "7f0000000000-7f0000010000 r--p 00000000 08:01 99   /usr/lib/libQt6Core.so.6 (deleted)\n"
                               "7f0000010000-7f0000020000 r-xp 00010000 08:01 99   /usr/lib/libQt6Core.so.6 (deleted)\n"
                               "7f0000100000-7f0000101000 rw-p 00000000 00:00 0 \n"
                               "not a map line\n"
                               "end\n";
    const auto record = CrashCaptureRecord::parse(text);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->version, "1.2.0");
    EXPECT_EQ(record->build, "7");
    EXPECT_EQ(record->os, "Linux 6.1.0-18-amd64");
    EXPECT_EQ(record->architecture, "x86_64");
    EXPECT_EQ(record->pid, 4242);
    EXPECT_EQ(record->signal, 11);
    EXPECT_EQ(record->code, 1);
    EXPECT_EQ(record->seconds, 1714557296);
    EXPECT_EQ(record->nanoseconds, 42);
    EXPECT_FALSE(record->cut);
    // Five of the six lines in the map are mappings. The one that is not is skipped and does not
    // spoil the record.
    ASSERT_EQ(record->mappings.size(), 5u);
    // The " (deleted)" that Linux adds for a file replaced on disk is taken off, so that the name
    // matches the library.
    EXPECT_EQ(record->mappings[2].path, "/usr/lib/libQt6Core.so.6");
    EXPECT_EQ(record->mappings[4].path, "");

    const auto frames = record->frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].address, 0x55d0c1a01234u);
    EXPECT_EQ(frames[0].binaryName, "pelk");
    // The base is the start of the file's first mapping, not of the one that holds the address:
    // 0x55d0c1a01234 - 0x55d0c19f0000 = 0x11234. Measured from the executable mapping it would be
    // 0x1234.
    EXPECT_EQ(frames[0].offsetFromLoadBase, 0x11234u);
    EXPECT_EQ(frames[1].binaryName, "libQt6Core.so.6");
    EXPECT_EQ(frames[1].offsetFromLoadBase, 0x11000u);
    // Anonymous memory and no mapping at all: the address alone.
    for (std::size_t i : {2u, 3u}) {
        EXPECT_FALSE(frames[i].binaryName.has_value());
        EXPECT_FALSE(frames[i].offsetFromLoadBase.has_value());
    }
}

TEST(CrashCaptureRecordTest, AMapCutShortKeepsWhatCameBefore)
{
    // The text breaks off inside "3000-40", with no "end" after it. That half line is dropped, and
    // the mapping before it is kept.
    const auto record = CrashCaptureRecord::parse(header
                                                  + "signal 6\ncode -6\ntime 1.000000000\nframe 0x1000\nmaps\n"
                                                    "1000-2000 r-xp 00000000 08:01 1   /bin/x\n3000-40");
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->cut);
    EXPECT_EQ(record->code, -6);
    EXPECT_EQ(record->mappings.size(), 1u);
    // The frame lies exactly at 0x1000, so the start of a mapping belongs to it. The name is the
    // last part of the path.
    EXPECT_EQ(record->frames()[0].binaryName, "x");
}

// A record of forty frames cut where its writing could have stopped: within
// a frame line (512 bytes in, where a small write buffer ends), at a line's
// end, and before the map. The whole lines are kept and the record says it
// was cut; a record cut before its time names nothing and is refused.
TEST(CrashCaptureRecordTest, ARecordCutShortKeepsItsWholeLinesAndSaysSo)
{
    std::string whole = header + "signal 11\ncode 1\ntime 1714557296.000000000\n";
    // The counter has five decimal digits throughout, which also read as hexadecimal, so all frame
    // lines are 21 characters long. The first address comes out as 0x7f0000010000.
    for (int i = 0; i < 40; ++i)
        whole += "frame 0x7f00000" + std::to_string(10000 + i) + "\n";
    const std::size_t mapsAt = whole.size();
    whole += "maps\n1000-2000 r-xp 00000000 08:01 1   /bin/x\nend\n";
    ASSERT_GT(whole.size(), 600u);
    // Makes sure that the cut after 512 characters falls inside a line and not at its end.
    ASSERT_NE(whole[511], '\n');

    const auto complete = CrashCaptureRecord::parse(whole);
    ASSERT_TRUE(complete.has_value());
    EXPECT_FALSE(complete->cut);
    EXPECT_EQ(complete->returnAddresses.size(), 40u);

    // Counts the frame lines that are complete in the first length characters. A "frame " after
    // the last line break belongs to an unfinished line and is left out; when no more is found,
    // npos is not below lineEnd and the loop ends.
    const auto framesBefore = [&](std::size_t length) {
        const std::string kept = whole.substr(0, length);
        const std::size_t lineEnd = kept.rfind('\n');
        std::size_t count = 0;
        for (std::size_t at = kept.find("frame "); at < lineEnd; at = kept.find("frame ", at + 1))
            ++count;
        return count;
    };
    // The lengths leave 18, 12, 40, 40 and 40 whole frames. The last three stop before "maps",
    // right after it, and just before "end", so even a record with its full map counts as cut when
    // the closing line is absent.
    for (const std::size_t length :
         {std::size_t{512}, whole.rfind("frame ", 400), mapsAt, mapsAt + 5, whole.size() - 4}) {
        SCOPED_TRACE(length);
        const auto record = CrashCaptureRecord::parse(whole.substr(0, length));
        ASSERT_TRUE(record.has_value());
        EXPECT_TRUE(record->cut);
        EXPECT_EQ(record->signal, 11);
        EXPECT_EQ(record->returnAddresses.size(), std::min<std::size_t>(framesBefore(length), 40));
        EXPECT_EQ(record->returnAddresses.front(), 0x7f0000010000u);
    }
    // Eight characters from the start of the time line leave "time 171", which is neither a whole
    // line nor a whole time.
    EXPECT_FALSE(CrashCaptureRecord::parse(whole.substr(0, whole.find("time ") + 8)).has_value());
}

TEST(CrashCaptureRecordTest, GarbledRecordsAreRefused)
{
    const std::string good = "signal 11\ncode 1\ntime 1714557296.000000000\n";
    // Unlike a record that was cut, these have whole lines that are wrong, or lack one of signal,
    // code and time.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"another first line", "pelk crash record 2\n" + good},
        {"no signal", header + "code 1\ntime 1.000000000\n"},
        {"no code", header + "signal 11\ntime 1.000000000\n"},
        {"no time", header + "signal 11\ncode 1\n"},
        {"signal zero", header + "signal 0\ncode 1\ntime 1.000000000\n"},
        {"signal not a number", header + "signal SEGV\ncode 1\ntime 1.000000000\n"},
        {"time without nanoseconds", header + "signal 11\ncode 1\ntime 1714557296\n"},
        {"frame not hexadecimal", header + good + "frame 1234\n"},
        {"line without a value", header + good + "frame\n"},
        {"too many frames",
         [&] {
             std::string text = header + good;
             // The <= gives one frame more than the maximum, the smallest number that has to be
             // refused.
             for (int i = 0; i <= CrashCaptureRecord::maximumFrames; ++i)
                 text += "frame 0x1\n";
             return text;
         }()},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CrashCaptureRecord::parse(text).has_value());
    }
}

TEST(CrashCaptureRecordTest, SignalNames)
{
    // SIGUSR1 stands for the signals without a name of their own here, which are shown as "SIG"
    // and the number, 10 on x86-64 Linux.
    const std::pair<int, const char*> cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGILL, "SIGILL"},
                                                 {SIGFPE, "SIGFPE"},   {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"},
                                                 {SIGSYS, "SIGSYS"},   {SIGUSR1, "SIG10"}};
    for (const auto& [number, name] : cases)
        EXPECT_EQ(CrashCaptureRecord::signalName(number), name);
}

} // namespace
} // namespace pelk::crashCaptureRecordTest
