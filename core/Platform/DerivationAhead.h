#pragma once

#include "core/Platform/Bytes.h"

#include <cstdint>
#include <functional>

namespace pelk {

// A key derivation begun before anything asks for it, so that its rounds
// run while the asker is still on its way. The drawer's first connection at
// launch derives its page key from the keyring's secret and the database's
// salt (a tenth of a second of PBKDF2); the launch begins that derivation
// before Qt starts, and the connection made later takes the result.
//
// The first pelk_pbkdf2_hmac call with the same passphrase, salt, rounds,
// digest and length takes it, waiting while it still runs; no other call
// finds it, and nothing else reads it. One offer at a time, from the last
// ticket reserved. Any thread.
namespace DerivationAhead {

enum class Digest { sha256, sha512 };

struct Request {
    SecretBytes passphrase;
    Bytes salt;
    int rounds = 0;
    Digest digest = Digest::sha512;
    int keyBytes = 0;
};

using Ticket = std::uint64_t;

// Replaces any earlier offer (wiped) with a ticket for the next; reserved
// where the decision is made, before the thread that derives is started,
// so that a `drop` made meanwhile holds.
Ticket reserve();

// Derives on the calling thread, offered from the moment it begins.
// Nothing when the ticket is no longer the last reserved or was dropped.
// `roundsBegin`, when given, is called once the rounds are about to run
// (and never when they do not), for work the rest of the machine can do
// meanwhile.
void derive(Ticket ticket, Request request, const std::function<void()>& roundsBegin = {});

// Withdraws the offer: a result not taken is wiped, one still being derived
// is wiped as it ends, and the ticket derives nothing more. A caller already
// waiting for it still gets it. Called once the launch has no use for it:
// the drawer's connection made, or the drawer left shut behind the app lock.
void drop();

// Whether `ticket`'s derivation is on offer (under way or done) and not
// taken yet; whether it was taken by a derivation that asked for it.
bool offered(Ticket ticket);
bool taken(Ticket ticket);

// pelk_pbkdf2_hmac's side: true, with the key in `out`, when the offer
// matches the request and was not taken yet.
bool take(const char* pass, int passBytes, const unsigned char* salt, int saltBytes, int rounds, Digest digest,
          int keyBytes, unsigned char* out);

} // namespace DerivationAhead

} // namespace pelk
