#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Log.h"

#include <string>
#include <string_view>

namespace pelk {

// Why the card store refused work: the drawer closed while it was under way
// (an attachment intake that settles after a lock).
struct StoreError final : ErrorInfo {
    enum class Code { locked };
    Code code;

    explicit StoreError(Code c) : code(c) { }
    static StoreError locked() { return StoreError(Code::locked); }

    std::string description() const override;

    friend bool operator==(const StoreError& a, const StoreError& b) { return a.code == b.code; }
};

// Whether a write of the card store went through. A refused one is logged
// with its cause ("could not save a card — ..."): the panel's footer only
// says that it failed.
template <class T> bool storeWrote(const Result<T>& outcome, std::string_view what)
{
    if (outcome.ok())
        return true;
    logFailure("could not " + std::string(what), outcome.error());
    return false;
}

} // namespace pelk
