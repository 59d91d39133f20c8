#include "app/Platform/CrashCaptureRecord.h"

#include <gtest/gtest.h>

#include <csignal>

namespace pelk::crashCaptureRecordTest {
namespace {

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
    ASSERT_EQ(record->mappings.size(), 5u);
    EXPECT_EQ(record->mappings[2].path, "/usr/lib/libQt6Core.so.6");
    EXPECT_EQ(record->mappings[4].path, "");

    const auto frames = record->frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].address, 0x55d0c1a01234u);
    EXPECT_EQ(frames[0].binaryName, "pelk");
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
    const auto record = CrashCaptureRecord::parse(header
                                                  + "signal 6\ncode -6\ntime 1.000000000\nframe 0x1000\nmaps\n"
                                                    "1000-2000 r-xp 00000000 08:01 1   /bin/x\n3000-40");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->code, -6);
    EXPECT_EQ(record->mappings.size(), 1u);
    EXPECT_EQ(record->frames()[0].binaryName, "x");
}

TEST(CrashCaptureRecordTest, GarbledRecordsAreRefused)
{
    const std::string good = "signal 11\ncode 1\ntime 1714557296.000000000\n";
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
    const std::pair<int, const char*> cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGILL, "SIGILL"},
                                                 {SIGFPE, "SIGFPE"},   {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"},
                                                 {SIGSYS, "SIGSYS"},   {SIGUSR1, "SIG10"}};
    for (const auto& [number, name] : cases)
        EXPECT_EQ(CrashCaptureRecord::signalName(number), name);
}

} // namespace
} // namespace pelk::crashCaptureRecordTest
