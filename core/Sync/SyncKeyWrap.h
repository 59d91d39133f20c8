#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncKeys.h"
#include "core/Sync/SyncStamp.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelk {

// Why a key-wrap file could not be used. No description carries the
// password, the salt or key material.
struct SyncKeyWrapError final : ErrorInfo {
    enum class Code { newerFormat, malformed, wrongPassword, notAuthentic };
    Code code;
    std::string kdf; // newerFormat

    explicit SyncKeyWrapError(Code c, std::string k = {}) : code(c), kdf(std::move(k)) { }
    static SyncKeyWrapError newerFormat(std::string kdf) { return SyncKeyWrapError(Code::newerFormat, std::move(kdf)); }
    static SyncKeyWrapError malformed() { return SyncKeyWrapError(Code::malformed); }
    static SyncKeyWrapError wrongPassword() { return SyncKeyWrapError(Code::wrongPassword); }
    static SyncKeyWrapError notAuthentic() { return SyncKeyWrapError(Code::notAuthentic); }

    std::string description() const override;
};

// The group's sync key sealed under a key stretched from the sync password,
// as each device keeps it in its own folder of the group. The AES-GCM box is
// bound to the group, the password rotation and the writer; an HMAC under the
// group's wrap-MAC key proves that a holder of the group key wrote it, so a
// wrap planted by someone who knows only a password, copied from another
// group or altered afterwards is ignored.
struct SyncKeyWrap {
    static constexpr std::string_view pbkdf2 = "pbkdf2-sha256";
    static constexpr std::uint32_t defaultRounds = 600000;
    static constexpr std::string_view bindingLabel = "pelk.sync.wrap.v1";
    static constexpr std::size_t bindingBytes = 74;
    static constexpr std::size_t saltBytes = 32;
    static constexpr std::size_t wrappedBytes = 60; // nonce, the 32-byte key, tag
    static constexpr std::size_t macBytes = 32;

    SyncStamp rotation; // the password change this wrap belongs to
    Uuid writer;        // the device whose folder holds the file
    Bytes salt;
    std::uint32_t rounds = defaultRounds;
    std::string kdf{pbkdf2};
    Bytes wrapped;
    Bytes mac;

    bool isReadable() const { return kdf == pbkdf2; }

    // A new wrap of `syncKey`; the writer defaults to the rotation's device,
    // the salt to 32 random bytes, the nonce to a random one. The password
    // derivation's error (VaultArchiveError) passes through unchanged.
    static Result<SyncKeyWrap> make(ByteView syncKey, std::string_view password, const Uuid& group,
                                    const SyncStamp& rotation, std::optional<Uuid> writer = std::nullopt,
                                    std::uint32_t rounds = defaultRounds, std::optional<Bytes> salt = std::nullopt,
                                    std::optional<GcmNonce> nonce = std::nullopt);
    // The group key: malformed (the settings cannot be derived),
    // wrongPassword (also a wrap bound to another group, rotation or writer),
    // notAuthentic, or newerFormat for an unknown kdf that does not open as
    // the default one. One key derivation, whatever the kdf.
    Result<SecretBytes> unwrap(std::string_view password, const Uuid& group) const;
    // Whether `mac` verifies for `group` (compared in constant time).
    bool isAuthentic(const SyncKeys& keys, const Uuid& group) const;
    // The wrap with its kdf label set back to the default when the MAC does
    // not cover the label, so a label changed after writing is read as the
    // wrap its writer made.
    SyncKeyWrap asWritten(const SyncKeys& keys, const Uuid& group) const;
    // A copy under another kdf label, its MAC recomputed to cover it.
    Result<SyncKeyWrap> named(std::string kdfName, const SyncKeys& keys, const Uuid& group) const;
    // The wrap that counts: among the authentic ones (read as written), the
    // latest rotation, then the greater rotation device, then a readable one
    // over one of an unknown kdf; otherwise the earlier in the list. HMACs
    // only, no key derivation.
    static std::optional<SyncKeyWrap> effective(std::span<const SyncKeyWrap> wraps, const SyncKeys& keys,
                                                const Uuid& group);

    // 74 bytes: label, a zero byte, the group, the rotation's clock
    // (big-endian) and device, the writer.
    static Bytes binding(const Uuid& group, const SyncStamp& rotation, const Uuid& writer);

    // "key-<hex clock>-<lower-case device>.json", 62 characters.
    std::string fileName() const { return fileName(rotation); }
    static std::string fileName(const SyncStamp& rotation);
    static std::optional<SyncStamp> rotationFromName(std::string_view fileName);

    // All eight keys, sorted, "/" unescaped; salt, wrapped and mac in Base64.
    std::string json() const;
    // Every key but "kdf" (missing or null: the default) is required; UUIDs of
    // either case. Wrong lengths of salt, wrapped or mac, or a device or
    // writer that is no UUID, are malformed; other faults DecodingErrors.
    static Result<SyncKeyWrap> decode(std::string_view text);

    friend bool operator==(const SyncKeyWrap&, const SyncKeyWrap&) = default;

private:
    Result<Bytes> computeMAC(const SyncKeys& keys, const Uuid& group) const;
    Result<SecretBytes> open(std::string_view password, const Uuid& group) const;
};

} // namespace pelk
