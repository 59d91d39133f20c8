/*
 * Turns a restore journal into JSON and back, finds its place beside the drawer folder, and turns
 * down a journal that does not fit the drawer or the account. write() sends the output of encode()
 * through DurableFile; load() reads the same path back, lets decode() check keys and types, and
 * only then compares the values with the drawer and the key manager. Both get the path from
 * location(), so they agree as long as they are given the same folder. Nothing is kept between
 * calls: the file is the state.
 */
#include "core/Vault/RestoreIntent.h"

#include "core/Database/SourceConnections.h"
#include "core/Platform/BookkeepingFile.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/VaultRetention.h"

#include <cerrno>
#include <sys/stat.h>

namespace pelk {

namespace {

// A journal is a few hundred bytes; anything far larger is not one, and is
// refused before it is read into memory.
constexpr std::size_t maximumJournalBytes = 1 << 20;

// Part of the on-disk format: with another prefix, location() would look under a new name and a
// journal already on disk would count as absent.
const char* const intentFilePrefix = ".vuzi-vozerer-intent-";

Error corrupt(const std::filesystem::path& path)
{
    return FileError(FileError::Code::fileReadCorruptFile, path.string());
}

// Serves for every bad key, not just an absent one, since `what` carries the verdict: a text value
// under "created" gives "restore journal: key 'created' is not a number".
JsonError missing(const char* key, const char* what)
{
    return JsonError(std::string("restore journal: key '") + key + "' " + what);
}

// A key that holds null is present, so it fails as "is not a string". An empty string passes;
// whether the value makes sense is left to load().
Result<std::string> requireString(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return missing(key, "is missing");
    if (!it->is_string())
        return missing(key, "is not a string");
    return it->get<std::string>();
}

Result<bool> requireBool(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return missing(key, "is missing");
    if (!it->is_boolean())
        return missing(key, "is not a Boolean");
    return it->get<bool>();
}

// Optional keys: absent and null both mean none, as the platform decoder
// reads them; any other type fails.
Result<std::optional<std::string>> optionalString(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::optional<std::string>();
    if (!it->is_string())
        return missing(key, "is not a string");
    return std::optional<std::string>(it->get<std::string>());
}

// Keeps "not recorded" apart from a recorded false. RestoreJournal treats the two alike through
// value_or(false).
Result<std::optional<bool>> optionalBool(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::optional<bool>();
    if (!it->is_boolean())
        return missing(key, "is not a Boolean");
    return std::optional<bool>(it->get<bool>());
}

std::string folderName(const std::filesystem::path& vault)
{
    return std::filesystem::path(SourceConnections::standardizedPath(vault)).filename().string();
}

} // namespace

// These words are file format as well as checkpoint names: decode() compares against the same
// literals, so a change here alone makes journals fail with "names no phase". The last return is
// reached only by a value outside the enum.
std::string RestoreIntent::phaseText(Phase phase)
{
    switch (phase) {
    case Phase::pending:
        return "pending";
    case Phase::committed:
        return "committed";
    case Phase::rollingBack:
        return "rollingBack";
    }
    return "pending";
}

// The parent comes from the path as written, the digest from the standardised path. For
// "/data/Cards/" parent_path() alone would give "/data/Cards", putting the journal inside the
// drawer that gets moved; with the separator dropped it gives "/data". The size test keeps a bare
// "/" from becoming empty.
Result<std::filesystem::path> RestoreIntent::location(const std::filesystem::path& drawer)
{
    // The folder as written: a trailing separator names the same folder, so
    // it is dropped before taking the parent.
    std::string written = drawer.string();
    while (written.size() > 1 && written.back() == '/')
        written.pop_back();
    const std::filesystem::path parent = std::filesystem::path(written).parent_path();

    const std::string standardized = SourceConnections::standardizedPath(drawer);
    PELK_TRY_ASSIGN(const Digest digest, Crypto::sha256(asBytes(standardized)));
    // Twelve digest bytes become 24 hex digits. The name is thus fixed by the standardised path
    // alone, and a later opening finds the journal without knowing anything else.
    const std::string name = std::string(intentFilePrefix) + hexEncode(ByteView(digest.data(), 12))
                             + std::string(BookkeepingFile::extension);
    return parent / name;
}

bool RestoreIntent::isSuffix(std::string_view suffix) { return VaultRetention::isReplacedSuffix(suffix); }

Result<std::string> RestoreIntent::fingerprint(const SecretBytes& rootKey)
{
    return VaultRetention::fingerprint(rootKey);
}

// Empty optionals are left out, which decode() reads back as none. The keys written
// unconditionally are the ones decode() insists on, so a new required key would make journals
// already on disk fail to load.
std::string RestoreIntent::encode() const
{
    Json object = Json::object();
    object["phase"] = phaseText(phase);
    object["vault"] = vault;
    object["account"] = account;
    object["replacedName"] = replacedName;
    object["suffix"] = suffix;
    if (previousKey)
        object["previousKey"] = *previousKey;
    object["restoredKey"] = restoredKey;
    object["replacedWasOpen"] = replacedWasOpen;
    object["hadOriginal"] = hadOriginal;
    object["created"] = created.toReference();
    object["cardCount"] = cardCount;
    if (validateUpgradeOnOpen)
        object["validateUpgradeOnOpen"] = *validateUpgradeOnOpen;
    if (failedUpgradeName)
        object["failedUpgradeName"] = *failedUpgradeName;
    return dumpJson(object);
}

// Checks presence and type, stopping at the first bad key; unknown keys are ignored. Apart from
// the phase word and the range of cardCount, values are taken as they come, so a caller that skips
// load() has to check the names and the account itself.
Result<RestoreIntent> RestoreIntent::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(Json object, parseJson(text));
    if (!object.is_object())
        return JsonError("restore journal: not an object");

    RestoreIntent intent;
    PELK_TRY_ASSIGN(std::string phase, requireString(object, "phase"));
    if (phase == "pending")
        intent.phase = Phase::pending;
    else if (phase == "committed")
        intent.phase = Phase::committed;
    else if (phase == "rollingBack")
        intent.phase = Phase::rollingBack;
    else
        return missing("phase", "names no phase");
    PELK_TRY_ASSIGN(intent.vault, requireString(object, "vault"));
    PELK_TRY_ASSIGN(intent.account, requireString(object, "account"));
    PELK_TRY_ASSIGN(intent.replacedName, requireString(object, "replacedName"));
    PELK_TRY_ASSIGN(intent.suffix, requireString(object, "suffix"));
    PELK_TRY_ASSIGN(intent.previousKey, optionalString(object, "previousKey"));
    PELK_TRY_ASSIGN(intent.restoredKey, requireString(object, "restoredKey"));
    PELK_TRY_ASSIGN(intent.replacedWasOpen, requireBool(object, "replacedWasOpen"));
    PELK_TRY_ASSIGN(intent.hadOriginal, requireBool(object, "hadOriginal"));

    auto created = object.find("created");
    if (created == object.end())
        return missing("created", "is missing");
    if (!created->is_number())
        return missing("created", "is not a number");
    intent.created = Date::fromReference(created->get<double>());

    auto count = object.find("cardCount");
    if (count == object.end())
        return missing("cardCount", "is missing");
    // The unsigned test has to come first, because is_number_integer() is true for unsigned values
    // too. 9223372036854775808, one more than INT64_MAX, is refused here instead of turning
    // negative in the cast. A negative integer takes the second branch, and 3.5 ends in the last
    // one.
    if (count->is_number_unsigned()) {
        if (count->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return missing("cardCount", "is out of range");
        intent.cardCount = static_cast<std::int64_t>(count->get<std::uint64_t>());
    } else if (count->is_number_integer()) {
        intent.cardCount = count->get<std::int64_t>();
    } else {
        return missing("cardCount", "is not an integer");
    }

    PELK_TRY_ASSIGN(intent.validateUpgradeOnOpen, optionalBool(object, "validateUpgradeOnOpen"));
    PELK_TRY_ASSIGN(intent.failedUpgradeName, optionalString(object, "failedUpgradeName"));
    return intent;
}

Result<std::optional<RestoreIntent>> RestoreIntent::load(const std::filesystem::path& drawer, const KeyManager& keys)
{
    PELK_TRY_ASSIGN(const std::filesystem::path path, location(drawer));
    struct stat info { };
    // Only ENOENT means that no restore is open. Any other failure is reported, because taking an
    // unreadable journal for an absent one would let the opening go on over a half-finished
    // restore. As lstat does not follow links, a dangling link counts as present and goes on to
    // the read below.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return std::optional<RestoreIntent>();
        return posixError("lstat", path.string());
    }
    // Never follows a link, and a FIFO or device planted there fails at once
    // instead of stalling the opening that resolves the journal.
    PELK_TRY_ASSIGN(const Bytes text, FileIO::readRegularFile(path, maximumJournalBytes, FileIO::Links::refuse));
    PELK_TRY_ASSIGN(RestoreIntent intent, decode(asText(text)));

    // Every reader checks the journal against this drawer before trusting it:
    // a journal of another drawer or account must never move folders here.
    const std::string name = folderName(drawer);
    if (intent.vault != SourceConnections::standardizedPath(drawer))
        return corrupt(path);
    if (intent.account != keys.account())
        return corrupt(path);
    // rollBack() joins replacedName to the parent folder and moves what lies there, so the name is
    // rebuilt and compared: for a drawer "Cards" it must be "Cards-" followed by the suffix. The
    // suffix also selects the set-aside key, which is why its form is checked next.
    if (intent.replacedName != name + "-" + intent.suffix)
        return corrupt(path);
    if (!isSuffix(intent.suffix))
        return corrupt(path);
    // For "Cards" the name must be "Cards-upgrade-failed-" followed by a UUID, as
    // rollbackSchemaOpening() builds it. The prefix test stands before substr(), which would throw
    // on a name shorter than the prefix.
    if (intent.failedUpgradeName) {
        const std::string head = name + "-" + std::string(failedUpgradePrefix);
        const std::string& failed = *intent.failedUpgradeName;
        if (failed.compare(0, head.size(), head) != 0 || failed.size() < head.size()
            || !Uuid::parse(std::string_view(failed).substr(head.size())))
            return corrupt(path);
    }
    return std::optional<RestoreIntent>(std::move(intent));
}

// An error from here does not prove that the old journal is still in place: the hook for "renamed"
// can fail after the new file has taken its name. Callers must read the journal again rather than
// assume either state.
Status RestoreIntent::write(const std::filesystem::path& drawer, const RestoreCheckpoint& checkpoint) const
{
    const std::string text = encode();
    const std::string phaseName = phaseText(phase);
    // Calling an empty std::function throws, so a missing hook counts as success.
    auto pass = [&](const std::string& name) -> Status {
        if (checkpoint)
            return checkpoint(name);
        return success();
    };
    PELK_TRY_ASSIGN(const std::filesystem::path path, location(drawer));
    PELK_TRY(
        DurableFile::write(asBytes(text), path, [&]() -> Status { return pass("intent." + phaseName + ".renamed"); }));
    return pass("intent." + phaseName + ".synced");
}

// Built from the journal alone, without a look at the disk. After a rollback `replaced` therefore
// still gives the set-aside path although the folder has moved back; read it together with
// `completed` in the resolution. Pending clean-up is likewise not known here and is set by callers
// on the resolution.
RestoreReport RestoreIntent::report() const
{
    RestoreReport result;
    result.created = created;
    result.cardCount = cardCount;
    if (hadOriginal)
        result.replaced = std::filesystem::path(vault).parent_path() / replacedName;
    result.replacedKeyKept = previousKey.has_value();
    result.replacedPreserved = !replacedWasOpen;
    result.cleanupPending = false;
    return result;
}

} // namespace pelk
