#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace pelk {

// Counts, per drawer folder and for the whole process, every connection or
// job that uses the drawer's files (the open drawer, attachment jobs,
// database copies, backups, portable transfers, sync rounds), and lets a
// restore stop new admissions and wait until none are left. Also carries the
// opening lock that keeps two openings of one drawer from running at once.
//
// One instance per folder, shared through a `Registry` that the application
// owns and hands to everything that touches a drawer; entries live as long as
// the registry, so a folder replaced by a restore keeps its instance and its
// open or closed state. Every member may be called from any thread.
class SourceConnections : public std::enable_shared_from_this<SourceConnections> {
public:
    // One granted admission, released by `release()` or when dropped.
    class Admission {
    public:
        explicit Admission(std::shared_ptr<SourceConnections> owner) : m_owner(std::move(owner)) { }
        ~Admission() { release(); }
        Admission(const Admission&) = delete;
        Admission& operator=(const Admission&) = delete;

        // Ends the admission; later calls do nothing.
        void release();
        bool isReleased() const;

    private:
        mutable std::mutex m_mutex;
        std::shared_ptr<SourceConnections> m_owner;
    };

    // The instances of the drawer folders one process uses. A handle: copies
    // share one table, which lives as long as its last copy.
    class Registry {
    public:
        Registry();
        // The shared instance of a drawer folder. Paths that name the same
        // folder lexically (a trailing slash, "." or ".." components,
        // relative to the current directory) share one instance; links are
        // not resolved.
        std::shared_ptr<SourceConnections> forFolder(const std::filesystem::path& folder) const;

    private:
        struct Table;
        std::shared_ptr<Table> m_table;
    };

    // The registry's key of a folder: absolute, lexically normal, without a
    // trailing separator.
    static std::string standardizedPath(const std::filesystem::path& folder);

    // A new admission, or null while admissions are closed.
    std::shared_ptr<Admission> admit();
    // Closes admissions and waits until every admission is released or
    // `timeoutSeconds` have passed. True when drained (admissions stay
    // closed until `reopen()`); false on time-out, with admissions open
    // again. A zero or negative timeout only answers for this instant.
    bool closeAndDrain(double timeoutSeconds);
    void reopen();
    // Admissions not yet released.
    std::int64_t count() const;
    bool isOpen() const;

    // Takes the opening lock without waiting; the returned lock does not own
    // the mutex when another opening holds it. Release it on the thread that
    // took it.
    std::unique_lock<std::mutex> tryOpeningLock();

    SourceConnections() = default;
    SourceConnections(const SourceConnections&) = delete;
    SourceConnections& operator=(const SourceConnections&) = delete;

private:
    void releaseOne();

    mutable std::mutex m_mutex; // with m_condition, guards the next two
    std::condition_variable m_condition;
    std::int64_t m_admitted = 0;
    bool m_isOpen = true;
    std::mutex m_openingLock;
};

} // namespace pelk
