#pragma once

#include "core/Platform/Error.h"

#include <filesystem>

namespace pelk {

// Leaves a record of a crash for the next launch to report.
//
// A crashing process can trust nothing on its heap, so everything the
// handler needs is prepared here: the report folder is opened and kept
// open, the version and system lines are written into static storage, the
// unwinder is loaded, and the handler runs on a stack of its own so a stack
// overflow is caught too. The record (one "<pid>.crash" file) holds the
// signal, its code, the time, the return addresses and a copy of the
// process's memory map; see CrashCaptureRecord for its layout.
class CrashCapture {
public:
    // The folder beside the drawer that holds crash records and the reports
    // made from them.
    static constexpr const char* folderName = "pelk crash reports";
    // How a record's file name ends.
    static constexpr const char* recordExtension = ".crash";

    // The entry point's first act: makes `folder`/folderName (mode 0700)
    // and catches SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP and
    // SIGSYS from then on. Once per process: a second call fails. Under the
    // sanitizers, which own these signals, only the folder is made.
    [[nodiscard]] static Status install(const std::filesystem::path& folder);

    CrashCapture() = delete;
};

} // namespace pelk
