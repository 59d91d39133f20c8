/*
 * Reads the text a crashing process left behind and turns its return addresses into file names and
 * offsets. `parse` walks the text line by line, first the keyword lines and then the memory map,
 * with small helpers that report failure through their return value. `frames` then joins the
 * addresses and mappings that `parse` gathered, working the result out anew at each call. The
 * record holds copies, so it does not depend on the parsed text afterwards.
 */
#include "app/Platform/CrashCaptureRecord.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <limits>
#include <map>

namespace pelk {

namespace {

// The whole text must be the number: "12x" is refused, and so is a value too big for the type.
// `out` may be written even when the answer is false, as with "12x", so it counts only after true.
template <typename Number> bool parseNumber(std::string_view text, Number& out, int base = 10)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseHex(std::string_view text, std::uint64_t& out)
{
    // std::from_chars does not take a "0x" itself, so the prefix is checked and cut off here; a
    // bare "0x" is too short.
    if (text.size() < 3 || text.substr(0, 2) != "0x")
        return false;
    return parseNumber(text.substr(2), out, 16);
}

// "1714557296.123456789": whole seconds and exactly nine digits.
bool parseTime(std::string_view text, std::int64_t& seconds, std::int64_t& nanoseconds)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot - 1 != 9)
        return false;
    // A minus sign would pass as one of the nine characters, so "5.-12345678" gets past the length
    // check and is refused here for being negative.
    return parseNumber(text.substr(0, dot), seconds) && seconds >= 0 && parseNumber(text.substr(dot + 1), nanoseconds)
           && nanoseconds >= 0;
}

// The next field of a map line, skipping the spaces before it.
std::string_view nextField(std::string_view& line)
{
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    // For the last field on the line `find` answers npos, which the minimum turns into the length
    // of what is left.
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

// "start-end perms offset dev inode   path", the path optional.
std::optional<CrashCaptureRecord::Mapping> parseMapping(std::string_view line)
{
    CrashCaptureRecord::Mapping mapping;
    const std::string_view range = nextField(line);
    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos || !parseNumber(range.substr(0, dash), mapping.start, 16)
        || !parseNumber(range.substr(dash + 1), mapping.end, 16) || mapping.end < mapping.start)
        return std::nullopt;
    const std::string_view permissions = nextField(line);
    const std::string_view offset = nextField(line);
    const std::string_view device = nextField(line);
    const std::string_view inode = nextField(line);
    // An empty offset needs no check of its own, since `parseNumber` refuses empty text.
    if (permissions.empty() || device.empty() || inode.empty() || !parseNumber(offset, mapping.fileOffset, 16))
        return std::nullopt;
    // The path is the whole rest of the line, not one more field, so a name with spaces in it
    // stays in one piece.
    const std::size_t path = line.find_first_not_of(' ');
    if (path != std::string_view::npos) {
        std::string_view name = line.substr(path);
        // A file replaced since it was mapped keeps its old name.
        constexpr std::string_view deleted = " (deleted)";
        if (name.size() > deleted.size() && name.substr(name.size() - deleted.size()) == deleted)
            name.remove_suffix(deleted.size());
        mapping.path = std::string(name);
    }
    return mapping;
}

} // namespace

std::optional<CrashCaptureRecord> CrashCaptureRecord::parse(std::string_view text)
{
    CrashCaptureRecord record;
    // These flags tell a missing line from a recorded zero: a code of 0 is valid and is also the
    // field's default.
    bool hasSignal = false;
    bool hasCode = false;
    bool hasTime = false;
    bool inMaps = false;
    bool first = true;
    bool ended = false;
    while (!text.empty()) {
        // Without its line break, "signal 1" might be the start of "signal 11", so such a line
        // must not be read. A final "end" is complete either way.
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A line without its line break is where the writing stopped.
        if (end == std::string_view::npos && !first && line != "end")
            break;
        // Drops the line and its break. With no break left, `end` is npos and the minimum makes
        // the count the full size: for a last "end", min(npos, 2) + 1 = 3.
        text.remove_prefix(std::min(end, text.size() - 1) + 1);
        if (first) {
            if (line != firstLine)
                return std::nullopt;
            first = false;
            continue;
        }
        if (line == "end") {
            ended = true;
            break;
        }
        if (inMaps) {
            if (auto mapping = parseMapping(line))
                record.mappings.push_back(std::move(*mapping));
            continue;
        }
        if (line == "maps") {
            inMaps = true;
            continue;
        }
        // A value may be empty but the space may not be missing, so a blank line before the map
        // refuses the whole record.
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, space);
        const std::string_view value = line.substr(space + 1);
        bool good = true;
        if (key == "version")
            record.version = value;
        else if (key == "build")
            record.build = value;
        else if (key == "os")
            record.os = value;
        else if (key == "arch")
            record.architecture = value;
        else if (key == "pid")
            good = parseNumber(value, record.pid);
        else if (key == "signal")
            good = hasSignal = parseNumber(value, record.signal) && record.signal > 0;
        else if (key == "code")
            good = hasCode = parseNumber(value, record.code);
        else if (key == "time")
            good = hasTime = parseTime(value, record.seconds, record.nanoseconds);
        else if (key == "frame") {
            // A 129th frame line refuses the record instead of being dropped.
            std::uint64_t address = 0;
            good = parseHex(value, address) && record.returnAddresses.size() < maximumFrames;
            record.returnAddresses.push_back(address);
        }
        // Other keywords are left for later writers.
        if (!good)
            return std::nullopt;
    }
    if (first || !hasSignal || !hasCode || !hasTime)
        return std::nullopt;
    record.cut = !ended;
    return record;
}

std::string CrashCaptureRecord::signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGSYS:
        return "SIGSYS";
    default:
        return "SIG" + std::to_string(signal);
    }
}

std::vector<CrashCaptureRecord::Frame> CrashCaptureRecord::frames() const
{
    // A file is loaded where its mapping of file offset 0 would begin: the
    // lowest start − offset of its mappings.
    std::map<std::string, std::uint64_t> loadBases;
    for (const Mapping& mapping : mappings) {
        if (mapping.path.empty() || mapping.fileOffset > mapping.start)
            continue;
        // With the file's first mapping at 0x55d0c19f0000, offset 0, and another at
        // 0x55d0c1a00000, offset 0x10000, both give the base 0x55d0c19f0000. Return address
        // 0x55d0c1a0b1c3 then lies at offset 0x1b1c3. The check above keeps this unsigned
        // subtraction from wrapping.
        const std::uint64_t base = mapping.start - mapping.fileOffset;
        auto [at, added] = loadBases.emplace(mapping.path, base);
        if (!added)
            at->second = std::min(at->second, base);
    }
    std::vector<Frame> result;
    result.reserve(returnAddresses.size());
    for (const std::uint64_t address : returnAddresses) {
        Frame frame;
        frame.address = address;
        const auto mapping = std::find_if(mappings.begin(), mappings.end(), [&](const Mapping& candidate) {
            // The end is exclusive, so an address equal to it belongs to the mapping that starts
            // there, if there is one.
            return candidate.start <= address && address < candidate.end;
        });
        if (mapping != mappings.end() && !mapping->path.empty()) {
            const std::size_t slash = mapping->path.rfind('/');
            // A name without a slash, such as "[vdso]", is kept whole. The base is looked up by
            // full path, so two files with the same base name are not mixed up.
            frame.binaryName = slash == std::string::npos ? mapping->path : mapping->path.substr(slash + 1);
            if (const auto base = loadBases.find(mapping->path); base != loadBases.end())
                frame.offsetFromLoadBase = address - base->second;
        }
        // An address outside the known mappings still gets its frame, with only the address set,
        // so the result keeps the order and length of `returnAddresses`.
        result.push_back(std::move(frame));
    }
    return result;
}

} // namespace pelk
