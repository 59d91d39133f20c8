#include "app/Scratchpad/ScratchpadFile.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <variant>

using namespace pelk;

namespace {

const SecretBytes& pageKey()
{
    static const SecretBytes key(Bytes(32, 0x5c));
    return key;
}

} // namespace

// The scratchpad's page. The first byte picks the mode. Even: the rest is
// the page's JSON as the box holds it. Odd: the rest is sealed under the
// page's key into the file beside the drawer and loaded as at launch, so a
// page that does not read is set aside and one that does comes back whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const ByteView rest(data + 1, size - 1);
    const auto decoded = ScratchpadFile::decode(rest);
    fuzz::readsBackAsItself(
        decoded, [](const ScratchpadFile::Page& p) { return ScratchpadFile::encode(p); },
        [](const std::string& t) { return ScratchpadFile::decode(asBytes(t)); });
    if ((data[0] & 1) == 0)
        return 0;

    const std::filesystem::path folder = fuzz::scratchFolder() / "page";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directory(folder, ignored);
    ScratchpadFile file;
    file.url = ScratchpadFile::location(folder / "pelk");
    file.readKey = []() -> Result<std::optional<SecretBytes>> { return std::optional<SecretBytes>(pageKey()); };
    file.storeKey = [](const SecretBytes&) { return success(); };
    auto sealed = Crypto::seal(pageKey(), rest);
    if (!sealed || !DurableFile::write(*sealed, file.url))
        std::abort();
    const ScratchpadFile::Loaded loaded = file.load();
    if (decoded) {
        const auto* page = std::get_if<ScratchpadFile::Page>(&loaded);
        if (!page || !(*page == *decoded))
            std::abort();
    } else if (!std::holds_alternative<ScratchpadFile::SetAside>(loaded)) {
        std::abort();
    }
    return 0;
}
