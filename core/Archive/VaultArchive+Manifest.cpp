/*
 * Turns manifests and payloads into JSON and back, and checks that a manifest fits its format.
 * Decoding runs through one depth-limited parser and small typed converters, so a wrong type or
 * range becomes an error that names the key. Optional fields that are absent are left out when
 * writing and stay absent when read. Decoding a manifest does not judge how its fields combine;
 * checkManifest does that as a separate step.
 */
#include "core/Archive/VaultArchive.h"

#include "core/Platform/Base64.h"
#include "core/Platform/Json.h"

#include <exception>
#include <limits>

namespace pelk::VaultArchive {

namespace {

// These strings are what a manifest stores as its reason, and both conversions below use them.
// Changing one would make reasons already stored unrecognisable.
constexpr std::string_view beforeRestoreRaw = "before-restore";
constexpr std::string_view beforeOtherRestoreRaw = "before-other-restore";
constexpr std::string_view beforeJoinRaw = "before-join";

Error decodingError(std::string_view key, std::string_view what)
{
    return JsonError("the value of \"" + std::string(key) + "\" " + std::string(what));
}

// A key that is missing or null counts as absent, as the standard decoder
// treats optional values.
const Json* member(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The parser keeps non-negative literals as unsigned, so an ordinary 5 takes the first branch and
// -5 the second. 9223372036854775808 is one past the limit and is refused instead of wrapping to a
// negative number. 5.0 is a floating-point value and counts as no integer.
Result<std::int64_t> int64Value(const Json& value, std::string_view key)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return decodingError(key, "does not fit a 64-bit integer");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return decodingError(key, "is not an integer");
}

// Goes through the signed 64-bit value, so negative numbers are caught before the cast: 4294967295
// passes, while 4294967296 and -1 are refused.
Result<std::uint32_t> uint32Value(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::int64_t v, int64Value(value, key));
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max())
        return decodingError(key, "does not fit an unsigned 32-bit integer");
    return static_cast<std::uint32_t>(v);
}

Result<std::string> textValue(const Json& value, std::string_view key)
{
    if (!value.is_string())
        return decodingError(key, "is not text");
    return value.get<std::string>();
}

Result<Bytes> dataValue(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::string text, textValue(value, key));
    auto bytes = base64Decode(text);
    if (!bytes)
        return decodingError(key, "is not Base64");
    return std::move(*bytes);
}

// A null value is reported as missing too, because member treats both alike. The pointer leads
// into the given object, which must outlive it.
Result<const Json*> required(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value)
        return JsonError("the key \"" + std::string(key) + "\" is missing");
    return value;
}

// An absent key leaves the output untouched, but a key that is present with a bad value is an
// error and is not taken for absent. The output is assigned only after the conversion has
// succeeded.
template <class T, class F>
Status optionalField(const Json& object, std::string_view key, std::optional<T>& out, F convert)
{
    if (const Json* value = member(object, key)) {
        PELK_TRY_ASSIGN(T v, convert(*value, key));
        out = std::move(v);
    }
    return success();
}

// An unknown kind fails the whole decode. Treating it as absent would let checkManifest accept
// such an archive as one of the whole-drawer format, which must have no kind.
Result<Manifest::Kind> kindValue(const Json& value, std::string_view key)
{
    if (!value.is_string())
        return decodingError(key, "is not text");
    const auto& text = value.get_ref<const std::string&>();
    if (text == "snapshot")
        return Manifest::Kind::snapshot;
    if (text == "portable")
        return Manifest::Kind::portable;
    return decodingError(key, "is not a known kind");
}

Result<Uuid> uuidValue(const Json& value, std::string_view key)
{
    PELK_TRY_ASSIGN(const std::string text, textValue(value, key));
    auto id = Uuid::parse(text);
    if (!id)
        return decodingError(key, "is not a UUID");
    return *id;
}

// Nesting the standard reader accepts; far beyond anything our objects hold,
// and it keeps a hostile payload from building a tree of millions of levels.
constexpr int maximumDepth = 512;

// Derives from std::exception so that the catch in parseObject turns it into a JsonError just like
// the parser's own errors.
struct TooDeep final : std::exception {
    const char* what() const noexcept override { return "too deeply nested"; }
};

Result<Json> parseObject(ByteView bytes)
{
    Json value;
    try {
        // The callback runs while the text is being parsed, so a tree that is too deep is stopped
        // before it is built in full. A depth of 512 passes and 513 throws; returning true keeps
        // the parsed value.
        value = Json::parse(bytes.begin(), bytes.end(), [](int depth, Json::parse_event_t, Json&) {
            if (depth > maximumDepth)
                throw TooDeep();
            return true;
        });
    } catch (const std::exception& e) {
        return JsonError(e.what());
    }
    // A bare array or number is valid JSON, but the decoders look members up by key and need an
    // object.
    if (!value.is_object())
        return JsonError("expected an object at the top level");
    return value;
}

} // namespace

std::string_view rawValue(SnapshotReason reason)
{
    switch (reason) {
    case SnapshotReason::beforeRestore:
        return beforeRestoreRaw;
    case SnapshotReason::beforeOtherRestore:
        return beforeOtherRestoreRaw;
    case SnapshotReason::beforeJoin:
        return beforeJoinRaw;
    }
    // Reached only for a value outside the enumerators, which then gives an empty text.
    return {};
}

// The match is exact, and an unknown text gives no reason instead of an error. The manifest keeps
// its reason as plain text, so one that is unknown here still survives decoding and encoding.
std::optional<SnapshotReason> snapshotReason(std::string_view raw)
{
    if (raw == beforeRestoreRaw)
        return SnapshotReason::beforeRestore;
    if (raw == beforeOtherRestoreRaw)
        return SnapshotReason::beforeOtherRestore;
    if (raw == beforeJoinRaw)
        return SnapshotReason::beforeJoin;
    return std::nullopt;
}

// Needs the kind, the ID and the revision together. The reason is passed on as it is and may be
// absent.
std::optional<SnapshotIdentity> Manifest::snapshot() const
{
    if (!isSnapshot() || !snapshotID || !revision)
        return std::nullopt;
    return SnapshotIdentity{*snapshotID, createdAt, *revision, reason};
}

// Keys come out in the order they are set here. Absent optional fields are skipped, not written as
// null.
std::string Manifest::encoded() const
{
    OrderedJson j = OrderedJson::object();
    j["format"] = format;
    j["createdAt"] = createdAt;
    if (schemaVersion)
        j["schemaVersion"] = *schemaVersion;
    j["salt"] = base64Encode(salt);
    j["rounds"] = rounds;
    if (kind)
        j["kind"] = *kind == Kind::snapshot ? "snapshot" : "portable";
    if (snapshotID)
        j["snapshotID"] = snapshotID->upper();
    if (revision)
        j["revision"] = *revision;
    if (keyGeneration)
        j["keyGeneration"] = *keyGeneration;
    if (snapshotSalt)
        j["snapshotSalt"] = base64Encode(*snapshotSalt);
    if (rewrappedAt)
        j["rewrappedAt"] = *rewrappedAt;
    if (reason)
        j["reason"] = *reason;
    // Writes a single line without indentation. Text that is not valid UTF-8 gets replacement
    // characters, where the default handler would throw.
    return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Format, creation time, salt and rounds must be present; the other fields are optional at this
// stage. Unknown keys are ignored, and the first bad value ends the decoding.
Result<Manifest> Manifest::decode(ByteView bytes)
{
    PELK_TRY_ASSIGN(const Json object, parseObject(bytes));
    Manifest m;
    PELK_TRY_ASSIGN(const Json* formatValue, required(object, "format"));
    PELK_TRY_ASSIGN(m.format, int64Value(*formatValue, "format"));
    PELK_TRY_ASSIGN(const Json* createdValue, required(object, "createdAt"));
    PELK_TRY_ASSIGN(m.createdAt, int64Value(*createdValue, "createdAt"));
    PELK_TRY(optionalField(object, "schemaVersion", m.schemaVersion, int64Value));
    PELK_TRY_ASSIGN(const Json* saltValue, required(object, "salt"));
    PELK_TRY_ASSIGN(m.salt, dataValue(*saltValue, "salt"));
    PELK_TRY_ASSIGN(const Json* roundsValue, required(object, "rounds"));
    PELK_TRY_ASSIGN(m.rounds, uint32Value(*roundsValue, "rounds"));
    PELK_TRY(optionalField(object, "kind", m.kind, kindValue));
    PELK_TRY(optionalField(object, "snapshotID", m.snapshotID, uuidValue));
    PELK_TRY(optionalField(object, "revision", m.revision, int64Value));
    PELK_TRY(optionalField(object, "keyGeneration", m.keyGeneration, int64Value));
    PELK_TRY(optionalField(object, "snapshotSalt", m.snapshotSalt, dataValue));
    PELK_TRY(optionalField(object, "rewrappedAt", m.rewrappedAt, int64Value));
    PELK_TRY(optionalField(object, "reason", m.reason, textValue));
    return m;
}

Status checkManifest(const Manifest& m, std::uint16_t headerFormat)
{
    // The header holds 16 bits and the manifest a 64-bit number, and they are compared without
    // narrowing: 65537 in the manifest does not pass for a 1 in the header.
    if (m.format != headerFormat)
        return VaultArchiveError::damaged("its header and manifest disagree about the format");
    // Comes before the branches by format, so the limits on salt and rounds hold for each of them.
    PELK_TRY(validateKDF(m.salt, m.rounds));
    // The bare name is the namespace's constant, not the manifest's field. This format returns
    // before the schema version is looked at; the ones below need it.
    if (m.format == format)
        return success();
    if (!m.schemaVersion || *m.schemaVersion < 0)
        return VaultArchiveError::damaged("its schema version is absent or invalid");
    if (m.format == snapshotFormat) {
        // The snapshot salt is checked for its length as well as its presence.
        if (!m.isSnapshot() || !m.snapshotID || !m.revision || !m.keyGeneration || !m.snapshotSalt
            || m.snapshotSalt->size() != saltBytes)
            return VaultArchiveError::damaged("a snapshot is missing what it takes to open it");
        return success();
    }
    if (m.format == wholeDrawerFormat) {
        // Any kind is refused here, portable as well as snapshot.
        if (m.kind)
            return VaultArchiveError::damaged("a format 1 archive says it is a snapshot");
        return success();
    }
    return VaultArchiveError::unsupportedFormat(m.format);
}

// The result contains the root key in Base64, so the caller has to wipe it, as write does. Entries
// keep their order, which must match the order in which the file contents are appended.
std::string Payload::encoded() const
{
    OrderedJson list = OrderedJson::array();
    for (const Entry& e : entries) {
        OrderedJson entry = OrderedJson::object();
        entry["name"] = e.name;
        entry["size"] = e.size;
        entry["digest"] = e.digest;
        list.push_back(std::move(entry));
    }
    OrderedJson j = OrderedJson::object();
    j["rootKey"] = base64Encode(rootKey.view());
    j["entries"] = std::move(list);
    return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

Result<Payload> Payload::decode(ByteView bytes)
{
    PELK_TRY_ASSIGN(const Json object, parseObject(bytes));
    Payload p;
    PELK_TRY_ASSIGN(const Json* keyValue, required(object, "rootKey"));
    PELK_TRY_ASSIGN(Bytes key, dataValue(*keyValue, "rootKey"));
    p.rootKey = SecretBytes(key);
    // Wiped at once, before the entries are read, so an error in them cannot leave the decoded key
    // behind in this buffer.
    secureWipe(key.data(), key.size());
    PELK_TRY_ASSIGN(const Json* list, required(object, "entries"));
    if (!list->is_array())
        return decodingError("entries", "is not an array");
    // The array is already parsed, so the reservation is bounded by what the input really holds,
    // not by a number it announces.
    p.entries.reserve(list->size());
    for (const Json& item : *list) {
        if (!item.is_object())
            return decodingError("entries", "holds something that is not an entry");
        // Each entry needs name, size and digest; one that lacks any of them fails the whole
        // payload.
        Entry e;
        PELK_TRY_ASSIGN(const Json* name, required(item, "name"));
        PELK_TRY_ASSIGN(e.name, textValue(*name, "name"));
        PELK_TRY_ASSIGN(const Json* size, required(item, "size"));
        PELK_TRY_ASSIGN(e.size, int64Value(*size, "size"));
        PELK_TRY_ASSIGN(const Json* digest, required(item, "digest"));
        PELK_TRY_ASSIGN(e.digest, textValue(*digest, "digest"));
        p.entries.push_back(std::move(e));
    }
    return p;
}

} // namespace pelk::VaultArchive
