#include "core/Platform/Linux/SecretServiceErrors.h"

#include <libsecret/secret.h>

#include <gio/gio.h>

#include <string>

namespace pelk::SecretServiceErrors {

namespace {

std::string messageOf(const GError* error) { return error && error->message ? error->message : ""; }

} // namespace

bool isTimeOut(const GError* error)
{
    return error
           && (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
               || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)
               || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT)
               || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT));
}

KeychainError of(const GError* error)
{
    if (!error)
        return KeychainError::withStatus(KeychainStatus::serviceFailed);
    KeychainStatus status = KeychainStatus::serviceFailed;
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            status = KeychainStatus::locked;
            break;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            status = KeychainStatus::noSuchItem;
            break;
        case SECRET_ERROR_ALREADY_EXISTS:
            status = KeychainStatus::alreadyExists;
            break;
        default:
            break;
        }
    } else if (isTimeOut(error)) {
        // A call the service took and never answered: it runs, and may be
        // waiting for its user. Not "no such item", and not gone either.
        status = KeychainStatus::notAnswering;
    } else if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR) {
        // No session bus, no keyring daemon, a daemon that went away, or
        // the process calling the keyring off.
        status = KeychainStatus::noService;
    }
    return KeychainError(status, messageOf(error));
}

KeychainError ofCreation(const GError* error, bool serviceAnswers)
{
    const bool dismissed = !error || g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT);
    if (!dismissed)
        return of(error);
    // A daemon that went away while prompting leaves the same answer.
    if (!serviceAnswers)
        return KeychainError(KeychainStatus::noService, "the keyring service went away while creating the keyring");
    return KeychainError(KeychainStatus::noCollection,
                         "the keyring was not created: its prompt was turned down or could not be shown");
}

} // namespace pelk::SecretServiceErrors
