#include "app/Platform/CrashCaptureRecord.h"
#include "app/Services/CrashReports.h"
#include "core/Platform/Json.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>

using namespace pelk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The report's text comes from the application's texts.
    fuzz::startApplication<QCoreApplication>(argc, argv);
    return 0;
}

// The first byte picks the document. Even: the rest is a crash record as
// the signal handler of an earlier run left it, turned into its payload,
// its reports and their text as the next launch does. Odd: the rest is a
// stored report, read and shown as the offer does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view text = fuzz::asText(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        if (const auto record = CrashCaptureRecord::parse(text))
            (void)record->frames();
        const auto made = CrashReports::payload(text);
        if (!made)
            return 0;
        for (const Json& report : CrashReports::reports(asBytes(dumpJson(*made))))
            (void)CrashReports::text(report);
        return 0;
    }
    (void)CrashReports::reports(asBytes(text));
    const auto stored = parseJson(text);
    if (stored && stored->is_object())
        (void)CrashReports::text(*stored);
    return 0;
}
