/*
 * Decodes the input as a device descriptor and passes the result, with its writer and reader, to
 * the shared round-trip check.
 */
#include "core/Sync/SyncDescriptors.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace pelk;

// "device.json" of a member's folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readsBackAsItself(
        SyncDeviceInfo::decode(fuzz::asText(data, size)), [](const SyncDeviceInfo& d) { return d.json(); },
        [](const std::string& t) { return SyncDeviceInfo::decode(t); });
    return 0;
}
