/* The SQLCipher amalgamation as pinned, with its key derivation routed to
   pelk's (core/Platform/Pbkdf2.h: the same function, without a digest
   context copied twice a round). */
#define PKCS5_PBKDF2_HMAC pelk_pbkdf2_hmac
#include "sqlite3.c"
