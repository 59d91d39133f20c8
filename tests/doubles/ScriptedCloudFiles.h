#pragma once

#include "core/Backup/BackupDestination.h"
#include "core/Platform/Error.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace pelk::test {

// Cloud files as a test scripts them: files marked as placeholders, download
// requests that bring the bytes at once, are held until delivered, or fail.
class ScriptedCloudFiles {
public:
    void markPlaceholder(const std::filesystem::path& url);
    bool isDataless(const std::filesystem::path& url) const;

    // Records the request; fails with the scripted error, else makes the
    // file local at once or, while downloads are held, once delivered.
    Status download(const std::filesystem::path& url);
    void holdDownloads(bool hold);
    void failDownloads(std::optional<Error> failure);
    void deliver(const std::filesystem::path& url);
    void deliverAll();

    std::vector<std::filesystem::path> requests() const;
    // Blocks until the file is local (true) or `seconds` pass (false): a
    // read that waits for its bytes.
    bool waitUntilLocal(const std::filesystem::path& url, double seconds) const;

    // A read's work on its own thread: counts the start and blocks until
    // the file is local, so a placeholder whose download is held keeps its
    // read running until delivered.
    void awaitReadable(const std::filesystem::path& url);
    int readStarts(const std::filesystem::path& url) const;

    // A registry's placeholder test and download, pointing here; the
    // double must outlive the destinations' use of them.
    BackupDestination::Cloud cloud(double downloadTimeout = BackupDestination::defaultDownloadTimeout);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::set<std::filesystem::path> m_placeholders;
    std::set<std::filesystem::path> m_pending;
    std::vector<std::filesystem::path> m_requests;
    std::map<std::filesystem::path, int> m_readStarts;
    std::optional<Error> m_failure;
    bool m_hold = false;
};

} // namespace pelk::test
