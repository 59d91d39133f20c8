/*
 * Seals a group's sync key under a password, opens it again and picks the wrap that counts among
 * several. make stretches the password, seals the key together with binding() and adds the MAC
 * from computeMAC. unwrap goes through open, which decrypts first, because the keys for checking
 * the MAC come from the recovered key itself. Code that already holds the group's keys can use
 * isAuthentic, asWritten and effective without a password. decode checks form and lengths only, so
 * a decoded wrap still needs its MAC verified.
 */
#include "core/Sync/SyncKeyWrap.h"

#include "core/Archive/VaultArchive.h"
#include "core/Platform/Base64.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

#include <limits>

namespace pelk {

std::string SyncKeyWrapError::description() const
{
    switch (code) {
    case Code::newerFormat:
        return "the sync key file is sealed with " + kdf + ", which this pelk does not know";
    case Code::malformed:
        return "the sync key file is malformed";
    case Code::wrongPassword:
        return "the password does not open this sync key";
    case Code::notAuthentic:
        return "the sync key file was not written by this sync group";
    }
    return "sync key file error";
}

namespace {

constexpr std::string_view namePrefix = "key-";
constexpr std::string_view nameSuffix = ".json";
// 16 clock digits, a dash and a 36-character UUID: 16 + 1 + 36 = 53.
constexpr std::size_t tokenLength = 53;

} // namespace

Bytes SyncKeyWrap::binding(const Uuid& group, const SyncStamp& rotation, const Uuid& writer)
{
    // The 17-byte label, the zero byte, then 16 + 8 + 16 + 16 bytes make 74. Every part has a
    // fixed width, so different inputs cannot run together into the same bytes. Changing the label
    // or the order would stop existing wraps from opening.
    Bytes out(bindingLabel.begin(), bindingLabel.end());
    out.reserve(bindingBytes);
    out.push_back(0);
    out.insert(out.end(), group.bytes().begin(), group.bytes().end());
    appendBigEndian64(out, rotation.hlc.rawValue());
    out.insert(out.end(), rotation.device.bytes().begin(), rotation.device.bytes().end());
    out.insert(out.end(), writer.bytes().begin(), writer.bytes().end());
    return out;
}

Result<Bytes> SyncKeyWrap::computeMAC(const SyncKeys& keys, const Uuid& group) const
{
    // The MAC covers the binding, rounds, salt and sealed box, so these fields must be final
    // before it is computed; make therefore calls this last.
    Bytes input = binding(group, rotation, writer);
    appendBigEndian32(input, rounds);
    input.insert(input.end(), salt.begin(), salt.end());
    input.insert(input.end(), wrapped.begin(), wrapped.end());
    // The default label is left out, so a wrap's MAC never depends on it.
    if (!isReadable()) {
        input.push_back(0);
        input.insert(input.end(), kdf.begin(), kdf.end());
    }
    PELK_TRY_ASSIGN(const Digest digest, Crypto::hmacSha256(keys.wrapMAC(), input));
    return Bytes(digest.begin(), digest.end());
}

Result<SyncKeyWrap> SyncKeyWrap::make(ByteView syncKey, std::string_view password, const Uuid& group,
                                      const SyncStamp& rotation, std::optional<Uuid> writer, std::uint32_t rounds,
                                      std::optional<Bytes> salt, std::optional<GcmNonce> nonce)
{
    SyncKeyWrap wrap;
    wrap.rotation = rotation;
    wrap.writer = writer.value_or(rotation.device);
    wrap.rounds = rounds;
    if (salt) {
        wrap.salt = std::move(*salt);
    } else {
        PELK_TRY_ASSIGN(wrap.salt, Crypto::randomBytes(saltBytes));
    }
    PELK_TRY_ASSIGN(const SecretBytes passwordKey, VaultArchive::derive(password, wrap.salt, rounds));
    PELK_TRY_ASSIGN(wrap.wrapped, Crypto::seal(passwordKey, syncKey, binding(group, rotation, wrap.writer), nonce));
    // The box is 28 bytes longer than what it seals, so this holds only for a 32-byte sync key; a
    // 16-byte one would give 44 and is refused.
    if (wrap.wrapped.size() != wrappedBytes)
        return SyncKeyWrapError::malformed();
    // The MAC key comes from the sync key and not from the password, so knowing the password alone
    // is not enough to make a valid MAC.
    PELK_TRY_ASSIGN(const SyncKeys keys, SyncKeys::derive(syncKey));
    PELK_TRY_ASSIGN(wrap.mac, wrap.computeMAC(keys, group));
    return wrap;
}

bool SyncKeyWrap::isAuthentic(const SyncKeys& keys, const Uuid& group) const
{
    const auto expected = computeMAC(keys, group);
    // A MAC that cannot be computed counts as not authentic.
    return expected && Crypto::constantTimeEqual(*expected, mac);
}

Result<SecretBytes> SyncKeyWrap::open(std::string_view password, const Uuid& group) const
{
    auto passwordKey = VaultArchive::derive(password, salt, rounds);
    if (!passwordKey)
        return SyncKeyWrapError::malformed();
    auto plain = Crypto::open(*passwordKey, wrapped, binding(group, rotation, writer));
    if (!plain)
        return SyncKeyWrapError::wrongPassword();
    // groupKey has to be built before the next line wipes the decrypted bytes.
    SecretBytes groupKey(*plain);
    secureWipe(plain->data(), plain->size());
    auto keys = SyncKeys::derive(groupKey);
    // An opened box proves only that the password fits. The MAC check adds that the writer held
    // this group key.
    if (!keys || !isAuthentic(*keys, group))
        return SyncKeyWrapError::notAuthentic();
    return groupKey;
}

Result<SecretBytes> SyncKeyWrap::unwrap(std::string_view password, const Uuid& group) const
{
    if (isReadable())
        return open(password, group);
    // A label this build does not know is never opened with a guessed
    // algorithm: either the wrap opens as the default one (its label was
    // changed after writing) or the caller learns that a newer pelk wrote it.
    SyncKeyWrap asDefault = *this;
    asDefault.kdf = pbkdf2;
    auto key = asDefault.open(password, group);
    // Every failure of the attempt ends here, so a mistyped password on a wrap with an unknown
    // label is reported as newerFormat and not as wrongPassword.
    if (!key)
        return SyncKeyWrapError::newerFormat(kdf);
    return key;
}

SyncKeyWrap SyncKeyWrap::asWritten(const SyncKeys& keys, const Uuid& group) const
{
    // An unknown label that the MAC covers was put there by the writer and stays.
    if (isReadable() || isAuthentic(keys, group))
        return *this;
    SyncKeyWrap asDefault = *this;
    asDefault.kdf = pbkdf2;
    // When neither reading verifies, the wrap comes back unchanged, so the caller still has to
    // check isAuthentic, as effective does.
    return asDefault.isAuthentic(keys, group) ? asDefault : *this;
}

Result<SyncKeyWrap> SyncKeyWrap::named(std::string kdfName, const SyncKeys& keys, const Uuid& group) const
{
    // Salt, rounds and the sealed box are carried over as they are; only the label and the MAC
    // differ.
    SyncKeyWrap renamed = *this;
    renamed.kdf = std::move(kdfName);
    PELK_TRY_ASSIGN(renamed.mac, renamed.computeMAC(keys, group));
    return renamed;
}

std::optional<SyncKeyWrap> SyncKeyWrap::effective(std::span<const SyncKeyWrap> wraps, const SyncKeys& keys,
                                                  const Uuid& group)
{
    std::optional<SyncKeyWrap> best;
    for (const SyncKeyWrap& listed : wraps) {
        // The label is restored before the check, otherwise a wrap whose label was changed after
        // writing would be dropped.
        SyncKeyWrap wrap = listed.asWritten(keys, group);
        if (!wrap.isAuthentic(keys, group))
            continue;
        // Full ties keep the earlier wrap. With equal rotations, an unknown kdf followed by the
        // default one is replaced; in the opposite order the first stays.
        const bool replaces =
            !best || wrap.rotation.hlc > best->rotation.hlc
            || (wrap.rotation.hlc == best->rotation.hlc && wrap.rotation.device > best->rotation.device)
            || (wrap.rotation == best->rotation && !best->isReadable() && wrap.isReadable());
        if (replaces)
            best = std::move(wrap);
    }
    return best;
}

std::string SyncKeyWrap::fileName(const SyncStamp& rotation)
{
    return std::string(namePrefix) + rotation.token() + std::string(nameSuffix);
}

std::optional<SyncStamp> SyncKeyWrap::rotationFromName(std::string_view fileName)
{
    // The exact length, 4 + 53 + 5 = 62, ensures that the part cut out below is the whole token
    // and nothing else.
    if (!fileName.starts_with(namePrefix) || !fileName.ends_with(nameSuffix)
        || fileName.size() != namePrefix.size() + tokenLength + nameSuffix.size())
        return std::nullopt;
    // The token is the clock's 16 digits, "-", and the lower-case device.
    return SyncStamp::parseToken(fileName.substr(namePrefix.size(), tokenLength));
}

std::string SyncKeyWrap::json() const
{
    Json j = Json::object();
    j["rotation"] = rotation.hlc.hex();
    j["device"] = rotation.device.lower();
    j["writer"] = writer.lower();
    j["salt"] = base64Encode(salt);
    j["rounds"] = rounds;
    j["kdf"] = kdf;
    j["wrapped"] = base64Encode(wrapped);
    j["mac"] = base64Encode(mac);
    return dumpJson(j);
}

Result<SyncKeyWrap> SyncKeyWrap::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json object, JsonMember::parseObject(text));
    SyncKeyWrap wrap;
    PELK_TRY_ASSIGN(wrap.rotation.hlc, JsonMember::required(object, "rotation", SyncHLC::fromJson));
    PELK_TRY_ASSIGN(const std::string device, JsonMember::required(object, "device", JsonMember::text));
    PELK_TRY_ASSIGN(const std::string writer, JsonMember::required(object, "writer", JsonMember::text));
    PELK_TRY_ASSIGN(wrap.salt, JsonMember::required(object, "salt", JsonMember::base64));
    PELK_TRY_ASSIGN(const std::int64_t rounds, JsonMember::required(object, "rounds", JsonMember::int64));
    // Checked before the cast, which would turn 4294967296 into 0 and -1 into 4294967295.
    if (rounds < 0 || rounds > std::numeric_limits<std::uint32_t>::max())
        return DecodingError::dataCorrupted("rounds", "not an unsigned 32-bit integer");
    wrap.rounds = static_cast<std::uint32_t>(rounds);
    PELK_TRY_ASSIGN(const auto kdf, JsonMember::optional(object, "kdf", JsonMember::text));
    wrap.kdf = kdf.value_or(std::string(pbkdf2));
    PELK_TRY_ASSIGN(wrap.wrapped, JsonMember::required(object, "wrapped", JsonMember::base64));
    PELK_TRY_ASSIGN(wrap.mac, JsonMember::required(object, "mac", JsonMember::base64));

    // The UUIDs and lengths are judged only after every member has been read, so a missing or
    // mistyped member is reported by name before the general malformed error.
    const auto deviceID = Uuid::parse(device);
    const auto writerID = Uuid::parse(writer);
    if (!deviceID || !writerID || wrap.salt.size() != saltBytes || wrap.wrapped.size() != wrappedBytes
        || wrap.mac.size() != macBytes)
        return SyncKeyWrapError::malformed();
    wrap.rotation.device = *deviceID;
    wrap.writer = *writerID;
    return wrap;
}

} // namespace pelk
