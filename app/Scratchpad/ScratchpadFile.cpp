#include "app/Scratchpad/ScratchpadFile.h"

#include "core/Platform/Crypto.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/KeyManager.h"

#include <QLocale>

#include <mutex>
#include <system_error>

namespace pelk {

namespace {

constexpr std::string_view keySuffix = ".scratchpad";

} // namespace

std::string ScratchpadFile::keyAccount(const std::string& keysAccount) { return keysAccount + std::string(keySuffix); }

ScratchpadFile ScratchpadFile::live(Keychain& keychain, const std::filesystem::path& drawer,
                                    const std::string& keysAccount)
{
    // One holder, shared by both callbacks and every copy of the value.
    auto keys =
        std::make_shared<KeyManager>(keychain, std::string(KeyManager::defaultService), keyAccount(keysAccount));
    // The key once read or stored is held, so that later saves ask no
    // keyring: the one at quitting runs on the main thread, where a keyring
    // that does not answer would hold it, and after the keyring is called
    // off, where it would lose what was typed.
    struct Held {
        std::mutex mutex;
        std::optional<SecretBytes> key;
    };
    auto held = std::make_shared<Held>();
    ScratchpadFile file;
    file.url = location(drawer);
    file.readKey = [keys, held]() -> Result<std::optional<SecretBytes>> {
        {
            std::lock_guard guard(held->mutex);
            if (held->key)
                return *held->key;
        }
        Result<std::optional<SecretBytes>> read = keys->rootKey();
        if (read && *read) {
            std::lock_guard guard(held->mutex);
            held->key = **read;
        }
        return read;
    };
    file.storeKey = [keys, held](const SecretBytes& key) -> Status {
        PELK_TRY(keys->store(key));
        std::lock_guard guard(held->mutex);
        held->key = key;
        return success();
    };
    return file;
}

std::filesystem::path ScratchpadFile::location(const std::filesystem::path& drawer)
{
    std::filesystem::path folder = drawer;
    // "…/pelk/" names the same drawer as "…/pelk".
    if (!folder.has_filename())
        folder = folder.parent_path();
    return folder.parent_path() / (folder.filename().string() + " scratchpad");
}

std::filesystem::path ScratchpadFile::setAsideLocation(const std::filesystem::path& file, const QDateTime& when)
{
    // A fixed locale, so the digits are ASCII whatever the user's language.
    const QString stamp = QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd HHmmss"));
    return file.parent_path() / (file.filename().string() + " unreadable " + stamp.toStdString());
}

std::string ScratchpadFile::encode(const Page& page)
{
    Json json = Json::object();
    json["text"] = page.text.toStdString();
    json["caret"] = page.caret;
    return dumpJson(json);
}

Result<ScratchpadFile::Page> ScratchpadFile::decode(ByteView bytes)
{
    PELK_TRY_ASSIGN(const Json json, JsonMember::parseObject(
                                         std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    PELK_TRY_ASSIGN(const std::string text, JsonMember::required(json, "text", JsonMember::text));
    PELK_TRY_ASSIGN(const std::int64_t caret, JsonMember::required(json, "caret", JsonMember::int64));
    return Page{QString::fromUtf8(text.data(), qsizetype(text.size())), caret};
}

ScratchpadFile::Loaded ScratchpadFile::load() const
{
    // The key first: a key that cannot be read must never make a missing
    // file look like an empty page that a save would then replace.
    Result<std::optional<SecretBytes>> key = readKey();
    if (!key)
        return Unavailable{key.error()};
    Result<Bytes> bytes = FileIO::readRegularFile(url, maximumBytes, FileIO::Links::refuse);
    if (!bytes) {
        if (isNoSuchFile(bytes.error()))
            return Page{};
        return Unavailable{bytes.error()};
    }
    if (!*key || bytes->size() < sealOverhead)
        return setAside();
    Result<Bytes> plain = Crypto::open(**key, *bytes);
    if (!plain)
        return setAside();
    Result<Page> page = decode(*plain);
    if (!page)
        return setAside();
    return *page;
}

ScratchpadFile::Loaded ScratchpadFile::setAside() const
{
    const std::filesystem::path target = setAsideLocation(url, now());
    // Never over an earlier set-aside copy: a second one in the same second
    // leaves the file where it is.
    if (Status moved = FileMove::withoutReplacing(url, target); !moved)
        return Unavailable{moved.error()};
    return SetAside{target};
}

Status ScratchpadFile::save(const Page& page) const
{
    PELK_TRY_ASSIGN(std::optional<SecretBytes> key, readKey());
    if (!key) {
        // Stored before anything is written, so no file exists without its key.
        PELK_TRY_ASSIGN(SecretBytes made, Crypto::randomKey(Crypto::keySize));
        PELK_TRY(storeKey(made));
        key = std::move(made);
    }
    const std::string json = encode(page);
    PELK_TRY_ASSIGN(const Bytes sealed,
                    Crypto::seal(*key, ByteView(reinterpret_cast<const std::uint8_t*>(json.data()), json.size())));
    std::error_code code;
    std::filesystem::create_directories(url.parent_path(), code);
    if (code)
        return posixError(code.value(), "mkdir", url.parent_path().string());
    return DurableFile::write(sealed, url);
}

} // namespace pelk
