// Linked into every test program (never into the application or the
// benchmarks), whose link sends the calls to pelk_pbkdf2_derive here
// (-Wl,--wrap, cmake/PelkTargets.cmake): the key derivations a program made,
// kept for the rest of the process. A test's drawer is keyed again on every
// connection to it (its queue, each reader, a reopen, a restore's staged
// copy, a crash case's recovery), with the same passphrase and salt each
// time; PBKDF2 gives the same key for the same input, so the derivation's
// answer is the same as computing it again, for a small part of the time (a
// drawer connection's 256,000 rounds of SHA-512 were most of a crash-matrix
// case's time).
//
// Only the stretching derivations are kept: one of a few rounds (SQLCipher's
// HMAC key from the page key) costs less than looking it up, and Pbkdf2Test's
// own shapes stay below the threshold, so every one of them is computed.
#include "tests/doubles/DerivationMemo.h"

#include "core/Platform/Pbkdf2.h"

#include <openssl/evp.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

constexpr int memoFromRounds = 10'000;

struct Memo {
    std::mutex mutex;
    std::unordered_map<std::string, std::string> keys;
    std::atomic<long long> answered{0};
};

Memo& memo()
{
    // Never destroyed: a derivation on a thread still running during the
    // exit must not find the map gone.
    static Memo* const instance = new Memo;
    return *instance;
}

template <class T> void append(std::string& to, T value)
{
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

// What the link names the derivation it redirected.
extern "C" int __real_pelk_pbkdf2_derive(const char* pass, int passlen, const unsigned char* salt, int saltlen,
                                         int iter, const evp_md_st* digest, int keylen, unsigned char* out);

extern "C" int __wrap_pelk_pbkdf2_derive(const char* pass, int passlen, const unsigned char* salt, int saltlen,
                                         int iter, const evp_md_st* digest, int keylen, unsigned char* out)
{
    const auto derive = __real_pelk_pbkdf2_derive;
    if (iter < memoFromRounds || digest == nullptr || passlen < 0 || saltlen < 0 || keylen < 1 || out == nullptr
        || (pass == nullptr && passlen > 0) || (salt == nullptr && saltlen > 0))
        return derive(pass, passlen, salt, saltlen, iter, digest, keylen, out);
    // Every input that decides the key, lengths first so no two inputs run
    // together into one.
    std::string input;
    append(input, EVP_MD_get_type(digest));
    append(input, iter);
    append(input, keylen);
    append(input, passlen);
    append(input, saltlen);
    input.append(pass == nullptr ? "" : pass, static_cast<std::size_t>(passlen));
    input.append(salt == nullptr ? "" : reinterpret_cast<const char*>(salt), static_cast<std::size_t>(saltlen));
    Memo& m = memo();
    {
        const std::lock_guard lock(m.mutex);
        if (const auto found = m.keys.find(input); found != m.keys.end()) {
            std::memcpy(out, found->second.data(), found->second.size());
            m.answered.fetch_add(1, std::memory_order_relaxed);
            return 1;
        }
    }
    // Computed outside the lock: other threads' derivations of other keys go
    // on meanwhile, as they would without the memo.
    const int result = derive(pass, passlen, salt, saltlen, iter, digest, keylen, out);
    if (result == 1) {
        const std::lock_guard lock(m.mutex);
        m.keys.emplace(std::move(input),
                       std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(keylen)));
    }
    return result;
}

long long pelk::test::derivationsAnsweredFromMemo() { return memo().answered.load(std::memory_order_relaxed); }
