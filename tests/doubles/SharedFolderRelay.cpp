/*
 * Copies files between per-device folders under one temporary root, and only when the test asks.
 * Each delivery reads the sender's current bytes and puts them in the receiver's folder through a
 * temporary file and a rename. Nothing is remembered between calls: what is still undelivered is
 * found by comparing the two folders, and delivering the same file again simply replaces it.
 */
#include "tests/doubles/SharedFolderRelay.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pelk::test {

namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes beside the target and then renames, so a reader of the final name finds the old bytes or
// the new ones, not a half-written mix. The inner block closes the stream before the rename.
void place(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    const auto temporary = path.parent_path() / (".relay-" + path.filename().string());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("relay could not write " + path.string());
    }
    std::filesystem::rename(temporary, path);
}

} // namespace

SharedFolderRelay::SharedFolderRelay() = default;

std::filesystem::path SharedFolderRelay::replica(const std::string& device)
{
    const auto path = m_root.path() / device;
    std::filesystem::create_directories(path);
    return path;
}

std::vector<std::filesystem::path> SharedFolderRelay::files(const std::string& device)
{
    std::vector<std::filesystem::path> out;
    const auto root = replica(device);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Names starting with .partial- are left out, so deliverAll does not carry them across.
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".partial-"))
            out.push_back(std::filesystem::relative(entry.path(), root));
    }
    // Directory iteration has no fixed order; sorting makes the result comparable.
    std::sort(out.begin(), out.end());
    return out;
}

void SharedFolderRelay::deliverAll(const std::string& from, const std::string& to)
{
    for (const auto& relative : files(from)) {
        const auto target = replica(to) / relative;
        // Files with equal bytes are not rewritten. Files that only the receiver has are left
        // alone, as deletions travel through deliverDeletion.
        if (!std::filesystem::exists(target) || contents(target) != contents(replica(from) / relative))
            deliver(from, to, relative);
    }
    // Folders arrive too, empty ones included.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(replica(from))) {
        if (entry.is_directory())
            std::filesystem::create_directories(replica(to) / std::filesystem::relative(entry.path(), replica(from)));
    }
}

void SharedFolderRelay::deliver(const std::string& from, const std::string& to, const std::filesystem::path& relative,
                                std::ptrdiff_t bytes)
{
    std::string data = contents(replica(from) / relative);
    // For a 10-byte file, 4 delivers the first four bytes, 0 an empty file, and 20 or the default
    // -1 the whole.
    if (bytes >= 0 && static_cast<std::size_t>(bytes) < data.size())
        data.resize(static_cast<std::size_t>(bytes));
    place(replica(to) / relative, data);
}

void SharedFolderRelay::deliverDeletion(const std::string& to, const std::filesystem::path& relative)
{
    // Removing a file that is already gone is not an error.
    std::filesystem::remove(replica(to) / relative);
}

void SharedFolderRelay::deliverConflict(const std::string& from, const std::string& to,
                                        const std::filesystem::path& relative, const std::string& conflictName)
{
    place(replica(to) / relative.parent_path() / conflictName, contents(replica(from) / relative));
}

} // namespace pelk::test
