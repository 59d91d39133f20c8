/* The SQLCipher amalgamation as pinned, with its key derivation routed to
   pelk's (core/Platform/Pbkdf2.h: the same function, without a digest
   context copied twice a round), and its page crypto given keyed states that
   last as long as a connection's codec (core/Platform/PageCrypto.h). */
#define PKCS5_PBKDF2_HMAC pelk_pbkdf2_hmac
/* Called once the engine is initialised, before it opens anything. */
#define SQLITE_EXTRA_INIT pelk_sqlcipher_install_provider
#include "sqlite3.c"

#include "core/Platform/PageCrypto.h"

/* The OpenSSL provider as it is, but for its page HMAC and cipher, which
   run through the codec's own `pelk_page_crypto` (its provider context,
   which the OpenSSL functions otherwise ignore). Whatever that state does not
   handle (another digest, a failure) takes the provider's own path, which
   computes the same bytes and reports its errors. */

static int pelk_sqlcipher_hmac(void *ctx, int algorithm, unsigned char *hmac_key, int key_sz, unsigned char *in,
                               int in_sz, unsigned char *in2, int in2_sz, unsigned char *out) {
  if(ctx != NULL && algorithm == SQLCIPHER_HMAC_SHA512
     && pelk_page_crypto_hmac_sha512((pelk_page_crypto *)ctx, hmac_key, key_sz, in, in_sz, in2,
                                     in2 != NULL ? in2_sz : 0, out) == 1) {
    return SQLITE_OK;
  }
  return sqlcipher_openssl_hmac(ctx, algorithm, hmac_key, key_sz, in, in_sz, in2, in2_sz, out);
}

static int pelk_sqlcipher_cipher(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv,
                                 unsigned char *in, int in_sz, unsigned char *out) {
  if(ctx != NULL && key_sz == 32
     && pelk_page_crypto_aes256_cbc((pelk_page_crypto *)ctx, mode == CIPHER_ENCRYPT, key, iv, in, in_sz, out) == 1) {
    return SQLITE_OK;
  }
  return sqlcipher_openssl_cipher(ctx, mode, key, key_sz, iv, in, in_sz, out);
}

static int pelk_sqlcipher_ctx_init(void **ctx) {
  int rc = sqlcipher_openssl_ctx_init(ctx);
  /* Without memory for the state the codec simply runs without it. */
  if(rc == SQLITE_OK) *ctx = pelk_page_crypto_new();
  return rc;
}

static int pelk_sqlcipher_ctx_free(void **ctx) {
  pelk_page_crypto_free((pelk_page_crypto *)*ctx);
  *ctx = NULL;
  return sqlcipher_openssl_ctx_free(ctx);
}

int pelk_sqlcipher_install_provider(const char *unused) {
  sqlcipher_provider *p;
  (void)unused;
  /* SQLCipher sets its default provider up again whenever its activation
     count falls to zero (the last codec closing): one activation for the
     life of the process keeps this one registered. */
  sqlcipher_activate();
  p = sqlcipher_malloc(sizeof(sqlcipher_provider));
  if(p == NULL) return SQLITE_NOMEM;
  sqlcipher_openssl_setup(p);
  p->hmac = pelk_sqlcipher_hmac;
  p->cipher = pelk_sqlcipher_cipher;
  p->ctx_init = pelk_sqlcipher_ctx_init;
  p->ctx_free = pelk_sqlcipher_ctx_free;
  return sqlcipher_register_provider(p);
}

/* A column of the current row as sqlite3_column_value gives it, without the
   connection lock that each column call takes and leaves: for the access
   layer (core/Database), which reads a row on the thread that stepped the
   statement and checks the index against the column count first. A load of
   every card reads hundreds of thousands of columns. Out of range or with no
   row, a NULL value. A failed allocation while converting the value still
   fails the statement's next step. */
sqlite3_value *pelk_sqlite3_row_value(sqlite3_stmt *pStmt, int i) {
  Vdbe *p = (Vdbe *)pStmt;
  Mem *pOut;
  if(p == 0 || p->pResultRow == 0 || i < 0 || i >= p->nResColumn) return (sqlite3_value *)columnNullValue();
  pOut = &p->pResultRow[i];
  if(pOut->flags & MEM_Static) {
    pOut->flags &= ~MEM_Static;
    pOut->flags |= MEM_Ephem;
  }
  return (sqlite3_value *)pOut;
}

/* The key SQLCipher derived for a connection's main database, as the keyspec
   it hands an ATTACH that names no key: x'<key><salt>' in hex. Keying another
   connection to the same file with it takes the key as it is, without the
   key derivation (only the HMAC key's two rounds). Copied into `out`; returns
   its length, or 0 when there is none yet (nothing read since keying) or it
   does not fit. Never the passphrase itself. On the connection's own thread. */
int pelk_sqlcipher_keyspec(sqlite3 *db, unsigned char *out, int capacity) {
  void *key = NULL;
  int n = 0;
  codec_ctx *ctx;
  if(db == NULL || out == NULL || db->nDb < 1 || db->aDb[0].pBt == NULL) return 0;
  sqlite3_mutex_enter(db->mutex);
  ctx = (codec_ctx *)sqlcipherPagerGetCodec(db->aDb[0].pBt->pBt->pPager);
  if(ctx != NULL) sqlcipher_codec_get_keyspec(ctx, &key, &n);
  if(key == NULL || n <= 0 || n > capacity) n = 0;
  else memcpy(out, key, n);
  sqlite3_mutex_leave(db->mutex);
  return n;
}
