#include "core/Model/PortableError.h"
#include "core/Portable/PortableDocument.h"

#include <cstdlib>

// Any "data.json" ends in a document or a PortableError; a document that
// decodes is valid, so it encodes again and reads back as itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto decoded = pelk::PortableDocument::decode(pelk::ByteView(data, size));
    if (!decoded) {
        if (!decoded.error().is<pelk::PortableError>())
            std::abort();
        return 0;
    }
    auto encoded = decoded->encoded();
    if (!encoded)
        std::abort();
    auto again = pelk::PortableDocument::decode(*encoded);
    if (!again || !(*again == *decoded))
        std::abort();
    return 0;
}
