/*
 * Checks that a PBKDF2 key derived ahead of time is handed to the matching call of
 * pelk_pbkdf2_hmac. A test reserves a ticket, derives a request under it, then calls the function
 * as an ordinary user would. That call carries no ticket, so the offer is shared by the process
 * and found by comparing the arguments. Each key is also compared with OpenSSL's own, so a wrong
 * hand-over shows as a wrong key, while offered and taken tell where the ticket stands.
 */
#include "core/Platform/DerivationAhead.h"
#include "core/Platform/Pbkdf2.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace pelk::test::derivationAheadTest {
namespace {

using Key = std::vector<unsigned char>;

// One set of PBKDF2 arguments, passed unchanged to both derivations and turned into a Request for
// the offer, so the three cannot drift apart.
struct Ask {
    Bytes pass;
    Bytes salt;
    int rounds;
    const EVP_MD* digest;
    int keyBytes;
};

using Derivation = int (*)(const char*, int, const unsigned char*, int, int, const EVP_MD*, int, unsigned char*);

// Both functions share OpenSSL's signature and return 1 on success, so they can be swapped here.
// The output buffer is sized from keyBytes before the call writes into it.
Key run(Derivation derivation, const Ask& a)
{
    Key out(static_cast<std::size_t>(a.keyBytes));
    EXPECT_EQ(derivation(reinterpret_cast<const char*>(a.pass.data()), static_cast<int>(a.pass.size()), a.salt.data(),
                         static_cast<int>(a.salt.size()), a.rounds, a.digest, a.keyBytes, out.data()),
              1);
    return out;
}

// Through pelk's derivation, which an offer may answer, and OpenSSL's own.
Key derive(const Ask& a) { return run(pelk_pbkdf2_hmac, a); }
Key reference(const Ask& a) { return run(PKCS5_PBKDF2_HMAC, a); }

const Ask offeredAsk{Bytes(32, 0x11), Bytes(16, 0x22), 1000, EVP_sha512(), 32};

// Every digest other than SHA-256 becomes sha512, so an Ask with a third digest would need a new
// case here.
DerivationAhead::Request requestFor(const Ask& a)
{
    return {SecretBytes(ByteView(a.pass.data(), a.pass.size())), a.salt, a.rounds,
            a.digest == EVP_sha256() ? DerivationAhead::Digest::sha256 : DerivationAhead::Digest::sha512, a.keyBytes};
}

// Only the call that asks for exactly what was derived takes it, and only
// once; every other call gets its own derivation, right.
TEST(DerivationAheadTest, OnlyTheSameRequestTakesItAndOnlyOnce)
{
    // Each variant differs from the offer in one field, such as 999 rounds for 1000 or a 15-byte
    // salt for 16. A comparison that skipped that field would return the offered key and fail
    // against the reference.
    Ask otherPass = offeredAsk;
    otherPass.pass[31] ^= 1;
    Ask otherSalt = offeredAsk;
    otherSalt.salt.pop_back();
    Ask otherRounds = offeredAsk;
    otherRounds.rounds = 999;
    Ask otherDigest = offeredAsk;
    otherDigest.digest = EVP_sha256();
    Ask otherLength = offeredAsk;
    otherLength.keyBytes = 64;
    const DerivationAhead::Ticket ticket = DerivationAhead::reserve();
    DerivationAhead::derive(ticket, requestFor(offeredAsk));
    ASSERT_TRUE(DerivationAhead::offered(ticket));
    for (const Ask* other : {&otherPass, &otherSalt, &otherRounds, &otherDigest, &otherLength}) {
        EXPECT_EQ(derive(*other), reference(*other));
        // A call that does not match leaves the offer in place for the one that does.
        EXPECT_TRUE(DerivationAhead::offered(ticket));
    }
    EXPECT_EQ(derive(offeredAsk), reference(offeredAsk));
    EXPECT_TRUE(DerivationAhead::taken(ticket));
    EXPECT_FALSE(DerivationAhead::offered(ticket)) << "taken once";
    EXPECT_EQ(derive(offeredAsk), reference(offeredAsk));
}

// A caller that comes while the derivation runs waits for it rather than
// deriving again.
TEST(DerivationAheadTest, ACallerThatComesWhileItRunsWaitsForIt)
{
    Ask slow = offeredAsk;
    // Many rounds make it likely that the call below arrives while the other thread still derives.
    // The checks also hold if it has already finished.
    slow.rounds = 400'000;
    const DerivationAhead::Ticket ticket = DerivationAhead::reserve();
    std::thread ahead([&] { DerivationAhead::derive(ticket, requestFor(slow)); });
    // Without this wait the call could come before there is an offer, derive its own key and leave
    // the ticket untaken.
    while (!DerivationAhead::offered(ticket))
        std::this_thread::yield();
    const Key key = derive(slow);
    ahead.join();
    EXPECT_TRUE(DerivationAhead::taken(ticket));
    EXPECT_EQ(key, reference(slow));
}

// Dropped, or replaced by a later ticket, an offer is gone: nothing is
// taken, and the ticket derives nothing more.
TEST(DerivationAheadTest, ADroppedOrReplacedOfferIsNotTaken)
{
    {
        const DerivationAhead::Ticket ticket = DerivationAhead::reserve();
        DerivationAhead::derive(ticket, requestFor(offeredAsk));
        DerivationAhead::drop();
        EXPECT_FALSE(DerivationAhead::offered(ticket));
        bool roundsBegan = false;
        // The callback would run when the rounds begin; a dropped ticket must not get that far.
        DerivationAhead::derive(ticket, requestFor(offeredAsk), [&roundsBegan] { roundsBegan = true; });
        EXPECT_FALSE(DerivationAhead::offered(ticket)) << "a dropped ticket derives nothing more";
        EXPECT_FALSE(roundsBegan) << "nor starts the work that waits on its rounds";
        EXPECT_EQ(derive(offeredAsk), reference(offeredAsk));
        EXPECT_FALSE(DerivationAhead::taken(ticket));
    }
    {
        const DerivationAhead::Ticket early = DerivationAhead::reserve();
        // Reserving again replaces the earlier ticket, even though nothing was derived under
        // either yet.
        const DerivationAhead::Ticket late = DerivationAhead::reserve();
        DerivationAhead::derive(early, requestFor(offeredAsk));
        EXPECT_FALSE(DerivationAhead::offered(early));
        EXPECT_EQ(derive(offeredAsk), reference(offeredAsk));
        EXPECT_FALSE(DerivationAhead::taken(early));
        // The work done for the early ticket must not turn up under the late one.
        EXPECT_FALSE(DerivationAhead::offered(late));
    }
}

} // namespace
} // namespace pelk::test::derivationAheadTest
