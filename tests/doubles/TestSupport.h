#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/FileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pelk::test {

// A fresh folder per test, removed afterwards (links inside are removed, not
// followed).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& path);
Bytes readBytes(const std::filesystem::path& path);
// Deterministic bytes that do not compress or repeat, for round trips.
Bytes patternBytes(std::size_t size, std::uint8_t seed = 1);
void writeFile(const std::filesystem::path& path, std::string_view contents);

// Hostile files. A FIFO at `path`: while nobody writes to it a blocking open
// waits for ever; with `writer` the caller holds a writer open on it, so a
// blocking open passes and a blocking read waits instead. False on failure.
bool makeFifo(const std::filesystem::path& path, FileIO::Descriptor* writer = nullptr);
// A sparse file of `size` bytes with nothing written (ftruncate). False on
// failure.
bool makeSparseFile(const std::filesystem::path& path, std::uintmax_t size);
// Mounts a tmpfs of `size` ("4m") at `disk` in user and mount namespaces made
// for the calling process, so a test may fill or unmount a disk of its own as
// an unprivileged user. Call it in a forked child: the namespaces are the
// process's for good. False where they cannot be had.
bool mountPrivateDisk(const std::filesystem::path& disk, const std::string& size);

} // namespace pelk::test

// Assert that a Result succeeded, printing its error's description otherwise.
#define ASSERT_OK(expr)                                                                                                \
    do {                                                                                                               \
        const auto& pelk_ok_ = (expr);                                                                                 \
        ASSERT_TRUE(pelk_ok_.ok()) << pelk_ok_.error().description();                                                  \
    } while (0)
#define EXPECT_OK(expr)                                                                                                \
    do {                                                                                                               \
        const auto& pelk_ok_ = (expr);                                                                                 \
        EXPECT_TRUE(pelk_ok_.ok()) << pelk_ok_.error().description();                                                  \
    } while (0)
