#pragma once

#include "tests/doubles/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pelk::test {

// A file-sync tool as a test drives it: each device works on its own
// replica of the shared folder, and the test decides every delivery:
// now, held back (not delivered yet), truncated first and whole later,
// twice, a deletion late or undone, or two versions of one path kept as
// one plus a conflicted copy. Paths are relative to the replicas' root.
class SharedFolderRelay {
public:
    SharedFolderRelay();

    // The chosen folder of one device's replica, made on first request.
    std::filesystem::path replica(const std::string& device);

    // Every file of `from` that `to` lacks or holds with other bytes.
    void deliverAll(const std::string& from, const std::string& to);
    // One file as it is now; `bytes` cuts it short (a partial delivery).
    void deliver(const std::string& from, const std::string& to, const std::filesystem::path& relative,
                 std::ptrdiff_t bytes = -1);
    // A deletion reaches `to`.
    void deliverDeletion(const std::string& to, const std::filesystem::path& relative);
    // `to` keeps its own version under the proper name and `from`'s beside
    // it as a conflicted copy named by `conflictName`.
    void deliverConflict(const std::string& from, const std::string& to, const std::filesystem::path& relative,
                         const std::string& conflictName);

    // Relative paths of the regular files in a replica, sorted.
    std::vector<std::filesystem::path> files(const std::string& device);

private:
    TempDir m_root;
};

} // namespace pelk::test
