#pragma once

// SQLCipher's page crypto (AES-256-CBC without padding, HMAC-SHA512) with
// the keyed states kept between pages: OpenSSL 3's one-shot path that
// SQLCipher's provider takes fetches the MAC, makes and frees a cipher and
// an HMAC context and expands the key again for every page. One state per
// connection's codec, so one thread at a time uses it. Results are those of
// the one-shot calls bit for bit; each call returns 1 when it produced them,
// 0 when it could not, and the caller then takes its own path.
// C linkage: third_party/sqlcipher/SqlCipher.c installs it in SQLCipher's
// provider.

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pelk_page_crypto pelk_page_crypto;

// Null when out of memory.
pelk_page_crypto* pelk_page_crypto_new(void);
// Wipes the keyed states; null is accepted.
void pelk_page_crypto_free(pelk_page_crypto* state);

// HMAC-SHA512 of `in` followed by `more` (`moreBytes` may be 0) under `key`,
// 64 bytes into `out`.
int pelk_page_crypto_hmac_sha512(pelk_page_crypto* state, const unsigned char* key, int keyBytes,
                                 const unsigned char* in, int inBytes, const unsigned char* more, int moreBytes,
                                 unsigned char* out);

// AES-256-CBC of whole blocks, no padding: `encrypt` 1 to encrypt, 0 to
// decrypt; a 32-byte key and a 16-byte IV.
int pelk_page_crypto_aes256_cbc(pelk_page_crypto* state, int encrypt, const unsigned char* key, const unsigned char* iv,
                                const unsigned char* in, int inBytes, unsigned char* out);

#ifdef __cplusplus
}
#endif
