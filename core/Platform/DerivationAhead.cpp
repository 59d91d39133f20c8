/*
 * Runs one PBKDF2 derivation early and hands its key to the first caller that asks with the same
 * parameters. A ticket from reserve lets derive publish its request and run the rounds; take
 * matches a call against that request, claims it and waits for the key. All of them share a single
 * Offer under one mutex, with a condition variable to wake the waiting taker. A claim protects the
 * offer from reserve and drop until the taker is served.
 */
#include "core/Platform/DerivationAhead.h"

#include "core/Platform/Pbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

namespace pelk::DerivationAhead {

namespace {

struct Offer {
    std::mutex mutex;
    std::condition_variable done;
    // The last ticket given out. The first is 1, so 0 never names an offer.
    Ticket reserved = 0;
    bool dropped = false;
    // The offer, from the moment its derivation begins, and its ticket.
    std::optional<Request> request;
    Ticket offered = 0;
    // Set while a taker waits for the result; reserve and drop then leave the request in place.
    bool claimed = false;
    std::optional<SecretBytes> result;
    Ticket lastTaken = 0;

    // Under the mutex.
    void withdraw()
    {
        request.reset();
        result.reset();
        claimed = false;
    }
};

// Never destroyed: a derivation may still run on a detached thread while
// the process exits.
Offer& offer()
{
    static Offer* const shared = new Offer;
    return *shared;
}

bool same(ByteView kept, const void* given, int givenBytes)
{
    // Lengths are compared first, and an empty value never reaches CRYPTO_memcmp, so `given` may
    // be null when its length is 0. The contents are compared in constant time because one of them
    // is the passphrase.
    return givenBytes >= 0 && kept.size() == static_cast<std::size_t>(givenBytes)
           && (kept.empty() || CRYPTO_memcmp(kept.data(), given, kept.size()) == 0);
}

} // namespace

Ticket reserve()
{
    Offer& o = offer();
    std::lock_guard lock(o.mutex);
    // A caller still waiting on the old offer has claimed it and gets it.
    if (!o.claimed)
        o.withdraw();
    o.dropped = false;
    return ++o.reserved;
}

void derive(Ticket ticket, Request request, const std::function<void()>& roundsBegin)
{
    Offer& o = offer();
    const EVP_MD* digest = request.digest == Digest::sha256 ? EVP_sha256() : EVP_sha512();
    {
        // Held only to publish the request. The rounds run without the mutex, so take can find the
        // offer and drop can withdraw it meanwhile.
        std::lock_guard lock(o.mutex);
        if (ticket != o.reserved || o.dropped || o.request || request.keyBytes <= 0)
            return;
        o.request = request;
        o.offered = ticket;
    }
    if (roundsBegin)
        roundsBegin();
    SecretBytes key(static_cast<std::size_t>(request.keyBytes));
    const bool derived =
        computePbkdf2(reinterpret_cast<const char*>(request.passphrase.data()),
                      static_cast<int>(request.passphrase.size()), request.salt.data(),
                      static_cast<int>(request.salt.size()), request.rounds, digest, request.keyBytes, key.data())
        == 1;
    std::lock_guard lock(o.mutex);
    // Withdrawn meanwhile, unclaimed: nobody waits for it.
    if (!o.request || o.offered != ticket)
        return;
    // A dropped offer still delivers its key if it was claimed. Otherwise the request is cleared,
    // and the wake-up lets a waiter see that no key will come.
    if (!derived || (o.dropped && !o.claimed)) {
        o.withdraw();
        o.done.notify_all();
        return;
    }
    o.result = std::move(key);
    o.done.notify_all();
}

void drop()
{
    Offer& o = offer();
    std::lock_guard lock(o.mutex);
    o.dropped = true;
    if (!o.claimed)
        o.withdraw();
}

bool offered(Ticket ticket)
{
    Offer& o = offer();
    std::lock_guard lock(o.mutex);
    return ticket != 0 && o.request && o.offered == ticket && !o.claimed;
}

bool taken(Ticket ticket)
{
    Offer& o = offer();
    std::lock_guard lock(o.mutex);
    return ticket != 0 && o.lastTaken == ticket;
}

bool take(const char* pass, int passBytes, const unsigned char* salt, int saltBytes, int rounds, Digest digest,
          int keyBytes, unsigned char* out)
{
    Offer& o = offer();
    std::unique_lock lock(o.mutex);
    if (!o.request || o.claimed)
        return false;
    const Request& r = *o.request;
    if (r.rounds != rounds || r.digest != digest || r.keyBytes != keyBytes || !same(r.passphrase, pass, passBytes)
        || !same(r.salt, salt, saltBytes))
        return false;
    // Claimed before the wait, which releases the mutex: a second matching call then returns false
    // and derives for itself.
    o.claimed = true;
    const Ticket ticket = o.offered;
    o.done.wait(lock, [&o] { return o.result.has_value() || !o.request; });
    if (!o.result) {
        // The derivation failed: the caller derives for itself.
        o.claimed = false;
        return false;
    }
    // The result is `keyBytes` long, as the request matched, so `out` must have room for that many
    // bytes. The copy comes before withdraw, which discards the key.
    std::memcpy(out, o.result->data(), o.result->size());
    o.withdraw();
    o.lastTaken = ticket;
    return true;
}

} // namespace pelk::DerivationAhead
