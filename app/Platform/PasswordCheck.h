#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <string>

namespace pelk {

// Checks a user's login password against the system's accounts.
class PasswordCheck {
public:
    virtual ~PasswordCheck() = default;

    // Whether passwords can be checked at all: an AuthenticationError
    // `passcodeNotSet` when the system offers no way to check one. Main
    // thread.
    [[nodiscard]] virtual Status canCheck() const = 0;
    // Whether `password` is `user`'s login password: success, an
    // AuthenticationError `authenticationFailed` when it is not, another
    // AuthenticationError when it cannot be told. Blocks, sometimes for
    // seconds after a wrong password: call it off the main thread. Any
    // thread, one call at a time.
    [[nodiscard]] virtual Status check(const std::string& user, const SecretBytes& password) = 0;
};

} // namespace pelk
