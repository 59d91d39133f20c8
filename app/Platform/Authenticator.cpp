/*
 * Puts an authentication failure into words and sorts the answer to "can the owner be asked?" into
 * three outcomes; neither function keeps state.
 */
#include "app/Platform/Authenticator.h"

namespace pelk {

std::string AuthenticationError::description() const
{
    std::string text;
    switch (code) {
    case Code::authenticationFailed:
        text = "the password was wrong";
        break;
    case Code::userCancel:
        text = "the user cancelled the authentication";
        break;
    case Code::systemCancel:
        text = "the system cancelled the authentication";
        break;
    case Code::passcodeNotSet:
        text = "no login password can be checked";
        break;
    case Code::appCancel:
        text = "the authentication was withdrawn";
        break;
    case Code::serviceFailure:
        text = "the password could not be checked";
        break;
    }
    // An empty detail adds nothing, so no colon is left dangling; with the detail "timed out",
    // `serviceFailure` reads "the password could not be checked: timed out".
    if (!detail.empty())
        text += ": " + detail;
    return text;
}

AuthenticationAvailability authenticationAvailability(bool canEvaluate, const Error* error)
{
    if (canEvaluate)
        return AuthenticationAvailability::available;
    // The error counts only after a no, and a null one falls through to `unavailable`.
    if (error && error->is<AuthenticationError>(AuthenticationError::Code::passcodeNotSet))
        return AuthenticationAvailability::noPassword;
    return AuthenticationAvailability::unavailable;
}

} // namespace pelk
