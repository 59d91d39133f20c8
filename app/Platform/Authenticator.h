#pragma once

#include "core/Platform/Error.h"

#include <QString>

#include <functional>
#include <string>

namespace pelk {

// Whether the device owner can be asked at all: yes; no, because the system
// has no login password to check; or no, for any other reason.
enum class AuthenticationAvailability { available, noPassword, unavailable };

// Why asking the device owner ended without success. The codes are those
// of the system authentication that the app lock's rules are written
// against, so those rules read them unchanged.
struct AuthenticationError final : ErrorInfo {
    enum class Code {
        // The owner gave a wrong password.
        authenticationFailed = -1,
        // The owner cancelled the dialog.
        userCancel = -2,
        // The system ended the dialog: sleep, screen lock, or another
        // dialog already showing.
        systemCancel = -4,
        // The system has no login password it can check.
        passcodeNotSet = -5,
        // The application withdrew the request.
        appCancel = -9,
        // The password could not be checked (the authentication service
        // failed); not an answer of the owner.
        serviceFailure = -1000,
    };
    Code code;
    // What the system said, for the log; may be empty.
    std::string detail;

    explicit AuthenticationError(Code c, std::string d = {}) : code(c), detail(std::move(d)) { }

    std::string description() const override;
};

// The availability a "can the owner be asked?" answer means: yes is
// `available`; no with a `passcodeNotSet` error is `noPassword`; no with any
// other error, or with none, is `unavailable`.
AuthenticationAvailability authenticationAvailability(bool canEvaluate, const Error* error);

// Asks the device owner to prove who they are, in a dialog of the system or
// of our own. One request at a time: a request while one is pending ends at
// once with `systemCancel`, and the pending one goes on. Main thread only.
class Authenticator {
public:
    // Success, or an error (usually an AuthenticationError). Called on the
    // main thread, always after `authenticate` has returned.
    using Completion = std::function<void(Status)>;

    virtual ~Authenticator() = default;

    virtual AuthenticationAvailability availability() = 0;
    // Shows `reason` to the owner and asks for the login password.
    virtual void authenticate(const QString& reason, Completion completion) = 0;
    // Withdraws the pending request: its dialog closes and its completion
    // gets `appCancel`. Nothing when none is pending.
    virtual void cancel() = 0;
};

} // namespace pelk
