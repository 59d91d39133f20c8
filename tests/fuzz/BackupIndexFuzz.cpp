#include "core/Backup/BackupIndex.h"
#include "core/Backup/VerificationLedger.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace pelk;

// The backup folder's index and the verification ledger, both read from
// disk: any input ends in a value or a refusal, and what is accepted writes
// back as a text that reads as the same value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const Result<BackupIndex> index = BackupIndex::decode(text)) {
        const Result<BackupIndex> again = BackupIndex::decode(index->encoded());
        if (!again || *again != *index)
            std::abort();
    }
    if (const Result<VerificationLedger> ledger = VerificationLedger::decode(text)) {
        const Result<VerificationLedger> again = VerificationLedger::decode(ledger->encoded());
        if (!again || *again != *ledger)
            std::abort();
    }
    return 0;
}
