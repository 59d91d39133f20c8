#pragma once

#include "core/Platform/Error.h"

#include <string>

namespace pelk {

// Why the card store refused work: the drawer closed while it was under way
// (an attachment intake that settles after a lock).
struct StoreError final : ErrorInfo {
    enum class Code { locked };
    Code code;

    explicit StoreError(Code c) : code(c) {}
    static StoreError locked() { return StoreError(Code::locked); }

    std::string description() const override;

    friend bool operator==(const StoreError& a, const StoreError& b) { return a.code == b.code; }
};

} // namespace pelk
