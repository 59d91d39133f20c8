#pragma once

#include "core/Platform/Error.h"

#include <string>

namespace pelk {

// A POSIX call's failure: the Linux errno, the failing operation and the path
// it worked on (either may be empty). Description is the C library's text.
struct PosixError final : ErrorInfo {
    int code = 0;
    std::string operation;
    std::string path;

    PosixError(int errnoValue, std::string op = {}, std::string p = {})
        : code(errnoValue), operation(std::move(op)), path(std::move(p))
    {
    }
    std::string description() const override;
};

// File-system errors by what went wrong with which access (reading,
// writing), the cases callers test for.
struct FileError final : ErrorInfo {
    enum class Code {
        fileNoSuchFile,
        fileLocking,
        fileReadUnknown,
        fileReadNoPermission,
        fileReadInvalidFileName,
        fileReadCorruptFile,
        fileReadNoSuchFile,
        fileReadTooLarge,
        fileWriteUnknown,
        fileWriteNoPermission,
        fileWriteInvalidFileName,
        fileWriteFileExists,
        fileWriteOutOfSpace,
        fileWriteVolumeReadOnly,
    };
    Code code;
    std::string path;

    FileError(Code c, std::string p = {}) : code(c), path(std::move(p)) { }
    std::string description() const override;
};

// A POSIX error from the current errno.
Error posixError(std::string operation, std::string path = {});
Error posixError(int errnoValue, std::string operation, std::string path = {});

// True when the error, or any error in its cause chain, says the file is not
// there (ENOENT, or a no-such-file file error).
bool isNoSuchFile(const Error& error);

// The errno of the first POSIX error along the chain, or 0.
int posixCode(const Error& error);

} // namespace pelk
