#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace pelk {

// Where archive bytes come from: a file, or memory in tests and fuzzing.
class ArchiveInput {
public:
    virtual ~ArchiveInput() = default;
    // Fills `out` with up to `size` bytes; fewer only at the end of the input.
    virtual Result<std::size_t> read(std::uint8_t* out, std::size_t size) = 0;
};

// Where sealed records go.
class ArchiveOutput {
public:
    virtual ~ArchiveOutput() = default;
    // Writes all of `data` or fails.
    virtual Status write(ByteView data) = 0;
};

// An open file descriptor, closed when the handle dies (a close error is
// then ignored; call `close()` to see it).
class FileHandle final : public ArchiveInput, public ArchiveOutput {
public:
    static Result<FileHandle> openForReading(const std::filesystem::path& path);
    // An existing file, truncated; a symbolic link is refused.
    static Result<FileHandle> openForWriting(const std::filesystem::path& path);
    // A new file with `mode`; fails when anything is at the path already.
    static Result<FileHandle> createExclusive(const std::filesystem::path& path, unsigned mode);

    FileHandle(FileHandle&& other) noexcept = default;
    FileHandle& operator=(FileHandle&& other) noexcept = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() override = default;

    Result<std::size_t> read(std::uint8_t* out, std::size_t size) override;
    Status write(ByteView data) override;
    Status synchronize();
    Status close();
    bool isOpen() const { return m_fd.valid(); }
    int descriptor() const { return m_fd.get(); }

private:
    FileHandle(FileIO::Descriptor fd, std::filesystem::path path) : m_fd(std::move(fd)), m_path(std::move(path)) { }
    FileIO::Descriptor m_fd;
    std::filesystem::path m_path;
};

class MemoryInput final : public ArchiveInput {
public:
    explicit MemoryInput(ByteView data) : m_data(data) { }
    Result<std::size_t> read(std::uint8_t* out, std::size_t size) override;

private:
    ByteView m_data;
    std::size_t m_position = 0;
};

} // namespace pelk
