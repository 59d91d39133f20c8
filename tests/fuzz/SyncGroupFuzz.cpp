/*
 * Fuzzes decoding of a sync group's text through a round trip: decode, write as JSON, decode
 * again.
 */
#include "core/Sync/SyncDescriptors.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace pelk;

// "group.json" of a sync group's folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first decode's result goes in unchecked, failed or not.
    fuzz::readsBackAsItself(
        SyncGroupInfo::decode(fuzz::asText(data, size)), [](const SyncGroupInfo& g) { return g.json(); },
        [](const std::string& t) { return SyncGroupInfo::decode(t); });
    // Zero even for rejected text, so libFuzzer may still add it to the corpus.
    return 0;
}
