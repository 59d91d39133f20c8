#include "core/Sync/SyncKeyWrap.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SyncFuzzSupport.h"

#include <cstdlib>
#include <vector>

using namespace pelk;

// A key-wrap file ("key-<clock>-<device>.json") of a member's folder, and
// what a round asks of it before any key derivation: whether it is
// authentic and which wrap counts. Opening it stretches the password some
// hundred thousand times, which no fuzzing run can afford.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto wrap = SyncKeyWrap::decode(fuzz::asText(data, size));
    fuzz::readsBackAsItself(
        wrap, [](const SyncKeyWrap& w) { return w.json(); },
        [](const std::string& t) { return SyncKeyWrap::decode(t); });
    if (!wrap)
        return 0;
    const SyncKeys& keys = fuzz::syncKeys();
    const Uuid& group = fuzz::syncGroup();
    const SyncKeyWrap written = wrap->asWritten(keys, group);
    const bool authentic = written.isAuthentic(keys, group);
    const std::vector<SyncKeyWrap> wraps{*wrap};
    const auto effective = SyncKeyWrap::effective(wraps, keys, group);
    if (effective.has_value() != authentic)
        std::abort();
    return 0;
}
