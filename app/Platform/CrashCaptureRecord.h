#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// A crash record as the signal handler writes it: lines of text, a keyword
// and a value each, then the memory map as the kernel listed it.
//
//     pelk crash record 1
//     version 1.0.0
//     build 1
//     os Linux 6.1.0-18-amd64
//     arch x86_64
//     pid 4242
//     signal 11
//     code 1
//     time 1714557296.123456789
//     frame 0x55d0c1a0b1c3          (up to 128, innermost first)
//     maps
//     55d0c19f0000-55d0c1a00000 r--p 00000000 08:01 1234   /usr/bin/pelk
//     ...
//     end
//
// A record without its "end" was cut short: the process ended while the
// record was being written. Raw records hold full paths; what leaves the
// machine keeps base names.
struct CrashCaptureRecord {
    static constexpr std::string_view firstLine = "pelk crash record 1";
    static constexpr int maximumFrames = 128;

    struct Mapping {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t fileOffset = 0;
        std::string path; // empty for anonymous memory
    };

    // A return address with the file mapped where it points, when any.
    struct Frame {
        std::uint64_t address = 0;
        std::optional<std::string> binaryName;           // the file's base name
        std::optional<std::uint64_t> offsetFromLoadBase; // address − where the file was loaded
    };

    std::string version;
    std::string build;
    std::string os;
    std::string architecture;
    std::int64_t pid = 0;
    int signal = 0;
    std::int64_t code = 0;
    std::int64_t seconds = 0; // since 1970
    std::int64_t nanoseconds = 0;
    std::vector<std::uint64_t> returnAddresses;
    std::vector<Mapping> mappings;
    // No "end" line: what follows the last whole line was lost.
    bool cut = false;

    // The record, or none for anything garbled: no first line, a missing or
    // malformed signal, code or time, a malformed line before the map. A
    // map line that cannot be read is passed over, and a record cut short
    // keeps its whole lines (its frames are still worth reporting).
    static std::optional<CrashCaptureRecord> parse(std::string_view text);

    // "SIGSEGV" and the like; "SIG" and the number for one without a name.
    static std::string signalName(int signal);

    // The return addresses with their files.
    std::vector<Frame> frames() const;
};

} // namespace pelk
