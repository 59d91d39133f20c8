#include "app/HUD/State/DraftStashItem.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace pelk;

// One item of the work stashed across a lock, as the drafts store hands it
// back once opened: what a later build reads must be what this one writes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readsBackAsItself(
        DraftStashItem::fromDocument(fuzz::asText(data, size)), [](const DraftStashItem& i) { return i.document(); },
        [](const std::string& t) { return DraftStashItem::fromDocument(t); });
    return 0;
}
