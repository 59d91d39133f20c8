#pragma once

#include "core/Platform/Error.h"

#include <string>

namespace pelk {

// The failures of portable transfer, each carrying a detail that the
// description wraps in a whole sentence for the user.
struct PortableError final : ErrorInfo {
    enum class Code { invalid, newer, limit };
    Code code;
    std::string detail;

    PortableError(Code c, std::string d) : code(c), detail(std::move(d)) { }
    static PortableError invalid(std::string d) { return {Code::invalid, std::move(d)}; }
    static PortableError newer(std::string d) { return {Code::newer, std::move(d)}; }
    static PortableError limit(std::string d) { return {Code::limit, std::move(d)}; }

    std::string description() const override;
};

} // namespace pelk
