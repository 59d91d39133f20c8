#include "core/Sync/SyncPayload.h"
#include "core/Sync/SyncRegister.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace pelk;

namespace {

void readPayload(std::string_view text)
{
    auto decoded = SyncPayload::decode(text);
    fuzz::readsBackAsItself(
        decoded, [](const SyncPayload& p) { return p.json(); },
        [](const std::string& t) { return SyncPayload::decode(t); });
    if (!decoded)
        return;
    // The chunked writer writes the same text as the whole one.
    std::string chunks;
    const Status written = decoded->write(
        [&chunks](std::string_view piece) {
            chunks += piece;
            return success();
        },
        64);
    if (!written || chunks != decoded->json())
        std::abort();
}

} // namespace

// The payload of a sync file once its box is open. The first byte picks the
// reader: 0 mod 3 the payload's JSON, 1 one register's JSON, 2 the payload's
// raw DEFLATE stream as the file carries it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view text = fuzz::asText(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        readPayload(text);
        break;
    case 1:
        fuzz::readsBackAsItself(
            SyncRegister::decode(text), [](const SyncRegister& r) { return r.json(); },
            [](const std::string& t) { return SyncRegister::decode(t); });
        break;
    default: {
        auto inflated = SyncPayload::inflate(ByteView(data + 1, size - 1), std::size_t{1} << 24);
        fuzz::readsBackAsItself(
            inflated, [](const SyncPayload& p) { return p.json(); },
            [](const std::string& t) { return SyncPayload::decode(t); });
        break;
    }
    }
    return 0;
}
