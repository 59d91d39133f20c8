// The signal handler behind CrashCapture. Everything it touches while the
// process crashes is in static storage or on its own stack: the heap may be
// the thing that broke, and a lock may be held by the thread that crashed.
// Only async-signal-safe calls run there (openat, write, read, fsync,
// clock_gettime, nanosleep, sigaction, raise), plus glibc's backtrace, which
// is safe once its unwinder library has been loaded ahead of time.
//
// A record is whole when it ends with "end": everything before the map goes
// out in one write, and a process that exits while another of its threads
// writes a record waits for it, since the exit would end that thread
// mid-record. What still cuts one short (a kill from outside) leaves it
// without its last line, which its reader reports.
#include "app/Platform/Linux/CrashHandler.h"

#include "core/Platform/SystemError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace pelk::CrashHandler {

namespace {

constexpr std::array<int, 7> caughtSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::size_t headerCapacity = 2048;
constexpr int maximumFrames = 128;
// The lines before the map: the header, four lines of at most 40
// characters and the frames ("frame 0x" and 16 digits each).
constexpr std::size_t headCapacity = headerCapacity + 4 * 40 + maximumFrames * 25;
// How long an exit waits for another thread's record.
constexpr int exitWaitSteps = 500;
constexpr long exitWaitStepNanoseconds = 10'000'000;
// The map is copied up to this size, whole lines only, so a record stays
// under the 1 MiB its reader accepts.
constexpr std::size_t mapsLimit = 960 * 1024;
// Room for the unwinder and the handler's own buffers.
constexpr std::size_t alternateStackSize = 128 * 1024;

// What the handler finds ready. Static storage: the handler may allocate
// nothing.
struct Prepared {
    int directoryFd = -1;
    std::array<char, headerCapacity> header{};
    std::size_t headerLength = 0;
    // Only the one thread that writes the record fills it.
    std::array<char, headCapacity> head{};
    alignas(16) std::array<unsigned char, alternateStackSize> alternateStack{};
};
Prepared prepared;
std::atomic<bool> installed{false};
// The first thread to crash writes the record; any other waits for the
// process to end.
std::atomic<bool> crashing{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Writes `length` bytes, repeating short and interrupted writes; gives up
// quietly on any other failure (there is nobody to tell).
void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Writes `value` in decimal, with leading zeros up to `minimumDigits`, to
// `out` (room for maximumDigits); the number of characters.
constexpr std::size_t maximumDigits = 20;
std::size_t formatDecimal(char* out, std::uint64_t value, std::size_t minimumDigits = 1)
{
    std::array<char, maximumDigits> reversed{};
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || count < std::min(minimumDigits, maximumDigits));
    for (std::size_t i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

// Text built in a buffer of static storage, numbers formatted by hand
// (printf is not safe here); the buffer goes out when full and at the end.
class LineWriter {
public:
    LineWriter(int fd, char* buffer, std::size_t capacity) : m_fd(fd), m_buffer(buffer), m_capacity(capacity) { }
    ~LineWriter() { flush(); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    LineWriter& text(const char* data, std::size_t length)
    {
        while (length > 0) {
            if (m_used == m_capacity)
                flush();
            const std::size_t part = std::min(length, m_capacity - m_used);
            std::memcpy(m_buffer + m_used, data, part);
            m_used += part;
            data += part;
            length -= part;
        }
        return *this;
    }
    LineWriter& text(const char* literal) { return text(literal, std::strlen(literal)); }

    LineWriter& decimal(std::uint64_t value, std::size_t minimumDigits = 1)
    {
        std::array<char, maximumDigits> digits{};
        return text(digits.data(), formatDecimal(digits.data(), value, minimumDigits));
    }
    LineWriter& signedDecimal(std::int64_t value)
    {
        if (value < 0) {
            text("-");
            return decimal(0 - static_cast<std::uint64_t>(value));
        }
        return decimal(static_cast<std::uint64_t>(value));
    }
    LineWriter& hex(std::uint64_t value)
    {
        std::array<char, 16> digits{};
        int count = 0;
        do {
            digits[static_cast<std::size_t>(count++)] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        text("0x");
        while (count > 0)
            text(&digits[static_cast<std::size_t>(--count)], 1);
        return *this;
    }

    void flush()
    {
        writeAll(m_fd, m_buffer, m_used);
        m_used = 0;
    }

private:
    int m_fd;
    char* m_buffer;
    std::size_t m_capacity;
    std::size_t m_used = 0;
};

// A new "<pid>.crash" in the report folder; a leftover of an earlier
// process with the same number makes it "<pid>-<n>.crash".
int createRecord()
{
    const pid_t pid = ::getpid();
    for (unsigned attempt = 0; attempt < 10; ++attempt) {
        std::array<char, 48> name{};
        std::size_t length = formatDecimal(name.data(), static_cast<std::uint64_t>(pid));
        if (attempt > 0) {
            name[length++] = '-';
            name[length++] = static_cast<char>('0' + attempt);
        }
        for (const char c : {'.', 'c', 'r', 'a', 's', 'h'})
            name[length++] = c;
        name[length] = '\0';
        const int fd =
            ::openat(prepared.directoryFd, name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void copyMemoryMap(int fd)
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    std::array<char, 4096> chunk{};
    std::size_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(maps, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        auto length = static_cast<std::size_t>(got);
        if (copied + length > mapsLimit) {
            // Whole lines only: the reader passes over a line cut short,
            // but a clean end is cheaper to read.
            length = mapsLimit - copied;
            while (length > 0 && chunk[length - 1] != '\n')
                --length;
            writeAll(fd, chunk.data(), length);
            break;
        }
        writeAll(fd, chunk.data(), length);
        copied += length;
    }
    ::close(maps);
}

void writeRecord(int signalNumber, const siginfo_t* info)
{
    const int fd = createRecord();
    if (fd < 0)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::array<void*, maximumFrames> frames{};
    const int frameCount = ::backtrace(frames.data(), maximumFrames);
    {
        LineWriter out(fd, prepared.head.data(), prepared.head.size());
        out.text(prepared.header.data(), prepared.headerLength);
        out.text("pid ").decimal(static_cast<std::uint64_t>(::getpid())).text("\n");
        out.text("signal ").decimal(static_cast<std::uint64_t>(signalNumber)).text("\n");
        out.text("code ").signedDecimal(info ? info->si_code : 0).text("\n");
        out.text("time ")
            .decimal(static_cast<std::uint64_t>(now.tv_sec))
            .text(".")
            .decimal(static_cast<std::uint64_t>(now.tv_nsec), 9)
            .text("\n");
        for (int i = 0; i < frameCount; ++i)
            out.text("frame ").hex(reinterpret_cast<std::uintptr_t>(frames[static_cast<std::size_t>(i)])).text("\n");
        out.text("maps\n");
    }
    copyMemoryMap(fd);
    writeAll(fd, "end\n", 4);
    ::fsync(fd);
    ::close(fd);
}

void handleCrash(int signalNumber, siginfo_t* info, void*)
{
    bool expected = false;
    if (!crashing.compare_exchange_strong(expected, true)) {
        for (;;)
            ::pause();
    }
    writeRecord(signalNumber, info);
    // Dies by the same signal, so the parent and the system see the crash
    // for what it was: the signal stays blocked until the handler returns,
    // then the default action ends the process (a fault would recur anyway).
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    ::raise(signalNumber);
}

// Run by exit after the destructors of what was made since the handler was
// installed: a thread that crashed meanwhile (often over what those
// destructors took away) is let finish its record, and then ends the
// process by its signal. A writer that never finishes holds the exit back
// for five seconds at most.
extern "C" void awaitRecordAtExit()
{
    if (!crashing.load())
        return;
    for (int step = 0; step < exitWaitSteps; ++step) {
        timespec pause{0, exitWaitStepNanoseconds};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

Status install(int directoryFd, std::string_view header)
{
    if (header.size() > headerCapacity)
        return posixError(ENAMETOOLONG, "crash header");
    bool expected = false;
    if (!installed.compare_exchange_strong(expected, true))
        return posixError(EBUSY, "crash handler");
    prepared.directoryFd = directoryFd;
    std::memcpy(prepared.header.data(), header.data(), header.size());
    prepared.headerLength = header.size();

    // The first call loads libgcc's unwinder, which would otherwise be
    // loaded (with malloc and the loader's lock) inside the handler.
    std::array<void*, 4> warmUp{};
    (void)::backtrace(warmUp.data(), static_cast<int>(warmUp.size()));

    stack_t stack{};
    stack.ss_sp = prepared.alternateStack.data();
    stack.ss_size = prepared.alternateStack.size();
    if (::sigaltstack(&stack, nullptr) != 0)
        return posixError("sigaltstack");

    struct sigaction action { };
    action.sa_sigaction = handleCrash;
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : caughtSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0)
            return posixError("sigaction");
    }
    if (std::atexit(awaitRecordAtExit) != 0)
        return posixError(ENOMEM, "atexit");
    return success();
}

SystemNames systemNames()
{
    utsname names{};
    if (::uname(&names) != 0)
        return {"?", "?"};
    return {std::string(names.sysname) + ' ' + names.release, names.machine};
}

} // namespace pelk::CrashHandler
