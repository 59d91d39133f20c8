/*
 * Builds POSIX errors from errno values, words both error types for the reader, and searches an
 * error's cause chain for them. A wrapped error is therefore still recognised by the cause it
 * carries. The texts depend only on the code and, for file errors, the path; the operation of a
 * POSIX error is stored but not part of its text.
 */
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace pelk {

std::string PosixError::description() const
{
    char buffer[256];
    // GNU strerror_r returns the message pointer, which may not be `buffer`.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    std::string out = "POSIX error " + std::to_string(code) + ": " + text;
    return out;
}

std::string FileError::description() const
{
    const std::string name = path.empty() ? std::string("the file") : "“" + path + "”";
    // Without a default case the compiler can warn when a new code has no text. The return after
    // the switch serves only a value outside the enumeration.
    switch (code) {
    case Code::fileNoSuchFile:
    case Code::fileReadNoSuchFile:
        return "The file " + name + " couldn’t be opened because there is no such file.";
    case Code::fileLocking:
        return "The file " + name + " couldn’t be locked.";
    case Code::fileReadNoPermission:
        return "The file " + name + " couldn’t be opened because you don’t have permission to view it.";
    case Code::fileReadInvalidFileName:
    case Code::fileWriteInvalidFileName:
        return "The file name " + name + " is invalid.";
    case Code::fileReadCorruptFile:
        return "The file " + name + " couldn’t be opened because it isn’t in the correct format.";
    case Code::fileReadTooLarge:
        return "The file " + name + " couldn’t be opened because it is too large.";
    case Code::fileReadUnknown:
        return "The file " + name + " couldn’t be opened.";
    case Code::fileWriteNoPermission:
        return "You don’t have permission to save the file " + name + ".";
    case Code::fileWriteFileExists:
        return "The file " + name + " couldn’t be saved because a file with the same name already exists.";
    case Code::fileWriteOutOfSpace:
        return "The file " + name + " couldn’t be saved because there isn’t enough space.";
    case Code::fileWriteVolumeReadOnly:
        return "The file " + name + " couldn’t be saved because the volume is read only.";
    case Code::fileWriteUnknown:
        return "The file " + name + " couldn’t be saved.";
    }
    return "file error";
}

Error posixError(std::string operation, std::string path)
{
    // errno is read only here, after the caller's arguments were built, so no call that may change
    // it should come between the failure and this one.
    return posixError(errno, std::move(operation), std::move(path));
}

Error posixError(int errnoValue, std::string operation, std::string path)
{
    return PosixError(errnoValue, std::move(operation), std::move(path));
}

bool isNoSuchFile(const Error& error)
{
    // Both types are tested at each link, from the outermost error inwards: an error of another
    // type caused by a PosixError with ENOENT gives true, one caused by ENOTDIR alone gives false.
    for (const Error* e = &error; e; e = e->cause()) {
        if (const auto* p = e->as<PosixError>(); p && p->code == ENOENT)
            return true;
        if (const auto* f = e->as<FileError>();
            f && (f->code == FileError::Code::fileNoSuchFile || f->code == FileError::Code::fileReadNoSuchFile))
            return true;
    }
    return false;
}

int posixCode(const Error& error)
{
    const auto* p = error.find<PosixError>();
    // A PosixError holding code 0 gives the same answer as no POSIX error at all.
    return p ? p->code : 0;
}

} // namespace pelk
