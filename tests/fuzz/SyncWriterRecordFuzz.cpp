#include "core/Sync/SyncWriterRecord.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace pelk;

// The writer record as the keychain hands it back, and the steps a round
// takes from it: a record that reads must survive the next log and snapshot.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto record = SyncWriterRecord::decode(fuzz::asText(data, size));
    fuzz::readsBackAsItself(
        record, [](const SyncWriterRecord& r) { return r.json(); },
        [](const std::string& t) { return SyncWriterRecord::decode(t); });
    if (!record)
        return 0;
    const Bytes digest(8, 7);
    auto [begun, seq] = record->beginningLog(digest);
    const SyncWriterRecord committed = begun.committingLog();
    if (seq != record->nextSeq() || committed.lastSeq != seq)
        std::abort();
    auto [allocated, id] = committed.allocatingSnapshot();
    (void)allocated.committingSnapshot(id, digest, committed.lastSeq);
    (void)committed.abandoningPendingSnapshot();
    (void)record->appending(record->nextSeq(), digest);
    return 0;
}
