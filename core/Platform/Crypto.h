#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace pelk {

// The crypto library's own failures, passed through unchanged where callers
// pass "the platform's error" through.
struct CryptoError final : ErrorInfo {
    enum class Code {
        authenticationFailure, // a tag that does not verify
        incorrectKeySize,
        incorrectParameterSize,
        underlyingCoreCryptoError,
    };
    Code code;
    explicit CryptoError(Code c) : code(c) { }
    std::string description() const override;
};

using Digest = std::array<std::uint8_t, 32>;
using GcmNonce = std::array<std::uint8_t, 12>;
using GcmTag = std::array<std::uint8_t, 16>;

namespace Crypto {

constexpr std::size_t keySize = 32;
constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

// Every function here reports a failure of the crypto library as a
// CryptoError (underlyingCoreCryptoError unless a parameter was at fault);
// none hands back zeros in place of a result.

// From the library's generator, which fails when it cannot be seeded.
Status fillRandom(std::uint8_t* out, std::size_t size);
Result<Bytes> randomBytes(std::size_t size);
Result<SecretBytes> randomKey(std::size_t size = keySize);
Result<GcmNonce> randomNonce();

Result<Digest> sha256(ByteView data);
Result<Digest> hmacSha256(ByteView key, ByteView data);
// HKDF-SHA256 (RFC 5869): extract with `salt`, expand with `info`. A length of
// 0 or over 255 digests is an incorrectParameterSize.
Result<SecretBytes> hkdfSha256(ByteView inputKey, ByteView salt, ByteView info, std::size_t length);
// PBKDF2-HMAC-SHA256; fails only on parameters the library refuses.
Result<SecretBytes> pbkdf2Sha256(std::string_view password, ByteView salt, std::uint32_t rounds, std::size_t length);

bool constantTimeEqual(ByteView a, ByteView b);

// AES-256-GCM in the combined form: nonce ‖ ciphertext ‖ tag. `nonce` is
// random when not given.
Result<Bytes> seal(ByteView key, ByteView plaintext, ByteView aad = {}, std::optional<GcmNonce> nonce = std::nullopt);
// Opens the combined form; a wrong key, tag or aad fails with
// CryptoError::authenticationFailure.
Result<Bytes> open(ByteView key, ByteView combined, ByteView aad = {});

} // namespace Crypto

// Incremental SHA-256 for streams (sealed files are digested while read).
// `update` runs once per chunk of a stream and reports nothing: a failure at
// any step is kept and reported by `finish`, which then starts a new stream.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(ByteView data);
    void update(const std::uint8_t* data, std::size_t size) { update(ByteView(data, size)); }
    Result<Digest> finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// An AES-256-GCM key schedule kept across many records of one file, so
// streaming formats do not pay the key setup per record.
class AesGcm {
public:
    static Result<AesGcm> create(ByteView key);
    AesGcm(AesGcm&&) noexcept;
    AesGcm& operator=(AesGcm&&) noexcept;
    ~AesGcm();

    // Encrypts `plaintext` into `ciphertext` (same size; may alias).
    Status seal(const GcmNonce& nonce, ByteView aad, ByteView plaintext, std::uint8_t* ciphertext, GcmTag& tag);
    // Decrypts and verifies; authenticationFailure when the tag does not match.
    Status open(const GcmNonce& nonce, ByteView aad, ByteView ciphertext, const GcmTag& tag, std::uint8_t* plaintext);

private:
    AesGcm();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pelk
