// Alone in its object file: a test program's link redirects the calls made
// to it from other objects (core/Platform/Pbkdf2.h), which it could not do
// for a call made inside the object that defines it.
#include "core/Platform/Pbkdf2.h"

extern "C" int pelk_pbkdf2_derive(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                                  const evp_md_st* digest, int keylen, unsigned char* out)
{
    return pelk::computePbkdf2(pass, passlen, salt, saltlen, iter, digest, keylen, out);
}
