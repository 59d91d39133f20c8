#pragma once

#include "core/Platform/Keychain.h"

#include <glib.h>

namespace pelk {

// libsecret's and GLib's failures in the keychain's terms. Only the Secret
// Service keychain and its tests include this header: it brings GLib, which
// no other header of ours does.
namespace SecretServiceErrors {

// Whether the error is a call's time-out: the service took the call and
// did not answer it in time.
bool isTimeOut(const GError* error);

// A failed call to the service. A time-out is notAnswering; no session bus,
// no daemon or one that went away is noService; libsecret's own codes keep
// their meaning; anything else is serviceFailed. None: serviceFailed.
KeychainError of(const GError* error);

// A request to create a collection that yielded none. `error` is what
// libsecret reported, none when the service's prompt completed without a
// collection; `serviceAnswers` whether the service still holds its bus
// name. gnome-keyring completes a prompt the person turned down, and one its
// prompter could not show, as dismissed with no collection, which libsecret
// reports as no object at the path "/" (later versions as no collection and
// no error): only that is noCollection, and only while the service still
// answers. Every other failure is the service's, as `of` says.
KeychainError ofCreation(const GError* error, bool serviceAnswers);

} // namespace SecretServiceErrors

} // namespace pelk
