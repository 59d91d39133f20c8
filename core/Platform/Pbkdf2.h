#pragma once

// PBKDF2-HMAC with PKCS5_PBKDF2_HMAC's contract and results (1 on success,
// 0 on failure), for SHA-256 and SHA-512 computed from the HMAC's inner and
// outer states kept as plain structs: two digest blocks a round and no
// allocation, where OpenSSL 3 duplicates a provider context twice a round.
// Every drawer connection (SQLCipher keys through PBKDF2-HMAC-SHA512, 256,000
// rounds) and every password-sealed archive (PBKDF2-HMAC-SHA256, 600,000
// rounds) waits on it. Other digests and unusual parameters go to OpenSSL.
// C linkage: SQLCipher's own key derivation is routed here
// (third_party/sqlcipher/SqlCipher.c).
struct evp_md_st;

extern "C" int pelk_pbkdf2_hmac(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                                const evp_md_st* digest, int keylen, unsigned char* out);

namespace pelk {
// The same derivation, always computed: neither a test program's memo nor a
// derivation made ahead (core/Platform/DerivationAhead.h) answers it.
int computePbkdf2(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                  const evp_md_st* digest, int keylen, unsigned char* out);
} // namespace pelk

// The derivation pelk_pbkdf2_hmac makes when none was made ahead: computed,
// as computePbkdf2. Defined alone in Pbkdf2Derive.cpp, outside any unity
// unit, so that the link of a test program, and nothing at run time, can put
// the test programs' memo in front of it (-Wl,--wrap; the memo answers a
// derivation made before in the same process, tests/doubles/DerivationMemo.h:
// a test's drawer is keyed again on every connection to it). pelk itself
// has no symbol here a library could fill: the application and the
// benchmarks keep no derived key (one derived ahead, DerivationAhead.h, is
// handed over once, before this is called).
extern "C" int pelk_pbkdf2_derive(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                                  const evp_md_st* digest, int keylen, unsigned char* out);
