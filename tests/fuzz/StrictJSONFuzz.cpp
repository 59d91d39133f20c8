#include "core/Model/PortableError.h"
#include "core/Model/StrictJSON.h"

#include <cstdlib>

// Any input ends in a parsed value or a PortableError: never a crash, a hang
// or a deep recursion.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto result = pelk::StrictJSON::object(pelk::ByteView(data, size), 1048576);
    if (result.ok()) {
        if (!result->is_object() && !result->is_array())
            std::abort();
    } else if (!result.error().is<pelk::PortableError>()) {
        std::abort();
    }
    return 0;
}
