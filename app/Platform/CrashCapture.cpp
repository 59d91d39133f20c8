#include "app/Platform/CrashCapture.h"

#include "app/Platform/CrashCaptureBuild.h"
#include "app/Platform/CrashCaptureRecord.h"
#include "app/Platform/Linux/CrashHandler.h"

#include "core/Platform/FileTree.h"

#include <string>

namespace pelk {

namespace {

// One line of the record's header; a line break inside a value would start
// a line of its own.
void addLine(std::string& header, std::string_view key, std::string_view value)
{
    header += key;
    header += ' ';
    for (const char c : value)
        header += c == '\n' || c == '\r' ? ' ' : c;
    header += '\n';
}

} // namespace

Status CrashCapture::install(const std::filesystem::path& folder)
{
    const std::filesystem::path directory = folder / folderName;
    PELK_TRY(FileTree::makePrivateDirectory(directory));
#ifdef PELK_SANITIZED
    // The sanitizer's runtime reports these signals itself.
    return success();
#endif
    PELK_TRY_ASSIGN(FileIO::Descriptor descriptor, FileTree::openDirectory(directory));
    std::string header(CrashCaptureRecord::firstLine);
    header += '\n';
    addLine(header, "version", CrashCaptureBuild::versionShort);
    addLine(header, "build", CrashCaptureBuild::buildNumber);
    const CrashHandler::SystemNames system = CrashHandler::systemNames();
    addLine(header, "os", system.os);
    addLine(header, "arch", system.architecture);
    PELK_TRY(CrashHandler::install(descriptor.get(), header));
    // The handler keeps the folder open for the life of the process.
    (void)descriptor.release();
    return success();
}

} // namespace pelk
