/*
 * Gives tests their files and folders: temporary directories that clean up after themselves,
 * whole-file reads and writes, repeatable byte patterns, and awkward cases such as pipes, huge
 * sparse files and a small private disk. The helpers for awkward cases report failure as false, so
 * a test can decide what to do where the system refuses.
 */
#include "tests/doubles/TestSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pelk-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path is taken from the buffer afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = std::filesystem::path(pattern);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests take write permission away from folders; give it back so the tree
    // can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Runs before the iterator steps into the folder, which needs the permission. Links are
        // skipped because chmod follows them and would change a folder outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            chmod(it->path().c_str(), 0700);
    }
    chmod(m_path.c_str(), 0700);
    std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Bytes readBytes(const std::filesystem::path& path)
{
    const std::string s = readFile(path);
    return Bytes(s.begin(), s.end());
}

Bytes patternBytes(std::size_t size, std::uint8_t seed)
{
    Bytes out(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte because the low eight bits of this sequence repeat within 256 steps.
        // With seed 0, x goes from 1 to 1015568748, and the first byte is 60.
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

void writeFile(const std::filesystem::path& path, std::string_view contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

bool makeFifo(const std::filesystem::path& path, FileIO::Descriptor* writer)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        return false;
    // On Linux, opening a FIFO for both reading and writing succeeds with no reader present; a
    // non-blocking write-only open would fail.
    if (writer)
        writer->reset(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    return !writer || writer->valid();
}

bool makeSparseFile(const std::filesystem::path& path, std::uintmax_t size)
{
    FileIO::Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // Extending by ftruncate leaves a hole that reads as zeros. O_EXCL makes the call fail if the
    // path already exists.
    return fd.valid() && ::ftruncate(fd.get(), static_cast<off_t>(size)) == 0;
}

namespace {

bool writeProc(const char* path, const std::string& text)
{
    const FileIO::Descriptor fd(::open(path, O_WRONLY | O_CLOEXEC));
    return fd.valid() && ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

} // namespace

bool mountPrivateDisk(const std::filesystem::path& disk, const std::string& size)
{
    // Read before unshare, since inside the new namespace the ids stay unmapped until the maps are
    // written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // The kernel accepts an unprivileged gid_map only after setgroups is denied.
    writeProc("/proc/self/setgroups", "deny");
    // Maps id 0 inside to the caller's own id outside, for one id: user 1000 writes "0 1000 1".
    if (!writeProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
        || !writeProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return false;
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    return ::mount("pelk-test-disk", disk.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

} // namespace pelk::test
