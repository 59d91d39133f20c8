#include "core/Vault/Vault.h"

#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/DatabaseError.h"
#include "core/Vault/DatabaseQueue.h"
#include "core/Vault/VaultError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace pelk {

namespace fs = std::filesystem;

namespace {

bool existsAt(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// A folder holds files when it exists and either cannot be listed or lists a
// name that does not begin with a full stop.
bool holdsFiles(const fs::path& folder)
{
    if (!existsAt(folder))
        return false;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return true;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return true;
        if (!it->path().filename().string().starts_with("."))
            return true;
    }
    return static_cast<bool>(ec);
}

// Signs that the folder has been a drawer, cheapest first.
bool hasDrawerContents(const fs::path& folder)
{
    return existsAt(folder / Vault::markerName) || holdsFiles(folder / "attachments")
        || holdsFiles(folder / "drafts") || existsAt(folder / "pre-migration")
        || existsAt(folder / (std::string(Vault::databaseName) + "-wal"));
}

// "-replaced-" and a yyyy-MM-dd-HHmmss stamp at the end of the name.
bool isSetAsideName(const std::string& name)
{
    static constexpr std::string_view marker = "-replaced-";
    static constexpr std::string_view shape = "dddd-dd-dd-dddddd";
    if (name.size() < marker.size() + shape.size())
        return false;
    const std::string_view tail = std::string_view(name).substr(name.size() - marker.size() - shape.size());
    if (!tail.starts_with(marker))
        return false;
    const std::string_view stampPart = tail.substr(marker.size());
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = stampPart[i];
        if (shape[i] == 'd' ? !(c >= '0' && c <= '9') : c != '-')
            return false;
    }
    return true;
}

Error mapOpeningError(Error error)
{
    if (error.is<VaultError>())
        return error;
    if (const DatabaseError* db = error.as<DatabaseError>()) {
        if (db->code == DatabaseError::Code::notADatabase)
            return VaultError::cannotDecrypt(std::move(error));
        if (db->code == DatabaseError::Code::corrupt)
            return VaultError::corrupted(std::move(error));
    }
    return VaultError::databaseUnavailable(std::move(error));
}

} // namespace

struct Vault::Opened {
    std::shared_ptr<DatabaseQueue> queue;
    SecretBytes root;
    std::optional<VaultRetention::UseLock> useLock;
};

Vault::Vault(fs::path directory, KeyManager keys, VaultSchema::Plan schema, const Clock& clock)
    : m_directory(std::move(directory))
    , m_keys(std::move(keys))
    , m_schema(std::move(schema))
    , m_clock(&clock)
{
}

Vault::~Vault() = default;

Result<std::shared_ptr<DatabaseQueue>> Vault::open()
{
    const std::shared_ptr<SourceConnections> connections = SourceConnections::forFolder(m_directory);
    std::shared_ptr<SourceConnections::Admission> admission = connections->admit();
    if (!admission)
        return VaultError::restoreInProgress();
    std::unique_lock<std::mutex> openingLock = connections->tryOpeningLock();
    if (!openingLock.owns_lock()) {
        admission->release();
        return VaultError::restoreInProgress();
    }

    Result<Opened> opened = openAdmitted();
    if (!opened) {
        admission->release();
        return std::move(opened).error();
    }

    if (m_admission)
        m_admission->release();
    m_admission = std::move(admission);
    m_root = std::move(opened->root);
    m_retainedUse = std::move(opened->useLock);
    return std::move(opened->queue);
}

Result<Vault::Opened> Vault::openAdmitted()
{
    PELK_TRY_ASSIGN(std::optional<RestoreResolution> resolution, resolveRestore());
    m_restoreResolution = resolution;

    if (!existsAt(m_directory))
        PELK_TRY(checkSetAside());

    const fs::path databaseURL = m_directory / databaseName;
    if (!existsAt(databaseURL) && hasDrawerContents(m_directory))
        return VaultError::databaseMissingForExistingVault(databaseURL);

    Opened opened;
    if (isSetAsideName(FileTree::standardized(m_directory).filename().string())) {
        PELK_TRY_ASSIGN(VaultRetention::UseLock lock, VaultRetention::UseLock::acquire(m_directory, false));
        opened.useLock.emplace(std::move(lock));
    }

    PELK_TRY_ASSIGN(opened.root, obtainRootKey(databaseURL));

    std::error_code ec;
    fs::create_directories(m_directory, ec);
    if (ec)
        return VaultError::directoryCreation(m_directory, posixError(ec.value(), "mkdir", m_directory.string()));

    PELK_TRY_ASSIGN(opened.queue, openDatabase(databaseURL, opened.root));

    const fs::path marker = m_directory / markerName;
    if (!existsAt(marker)) {
        Status written = DurableFile::write({}, marker);
        if (!written) {
            (void)opened.queue->close();
            return std::move(written).error();
        }
    }
    return opened;
}

// A drawer that is gone while the keychain still holds its key may have been
// set aside by an older restore that never finished: point at the newest such
// copy rather than silently starting an empty drawer.
Status Vault::checkSetAside() const
{
    Result<std::optional<SecretBytes>> key = m_keys.rootKey();
    if (!key || !key->has_value())
        return success();

    const fs::path standardized = FileTree::standardized(m_directory);
    const fs::path parent = standardized.parent_path();
    const std::string prefix = standardized.filename().string() + "-replaced-";
    std::vector<std::string> asides;
    std::error_code ec;
    fs::directory_iterator it(parent, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        std::error_code typeError;
        const fs::file_status status = it->symlink_status(typeError);
        if (!typeError && fs::is_directory(status))
            asides.push_back(name);
    }
    if (ec)
        return posixError(ec.value(), "opendir", parent.string());
    if (asides.empty())
        return success();
    std::sort(asides.begin(), asides.end(), std::greater<>());
    return VaultError::legacyRestoreAside(parent / asides.front());
}

Result<SecretBytes> Vault::obtainRootKey(const fs::path& databaseURL) const
{
    Result<std::optional<SecretBytes>> stored = m_keys.rootKey();
    if (!stored)
        return asVaultKeyFailure(stored.error());
    if (stored->has_value())
        return std::move(**stored);
    if (existsAt(databaseURL))
        return VaultError::keyMissingForExistingVault(databaseURL);

    PELK_TRY_ASSIGN(SecretBytes fresh, Crypto::randomKey(KeyManager::keySize));
    Status kept = m_keys.store(fresh);
    if (!kept)
        return asVaultKeyFailure(kept.error());
    return fresh;
}

void Vault::shut(const std::shared_ptr<DatabaseQueue>& queue)
{
    const bool closed = !queue || queue->close().ok();
    if (closed) {
        if (m_admission)
            m_admission->release();
        m_admission.reset();
        m_retainedUse.reset();
    }
    m_root.reset();
}

Result<SecretBytes> Vault::attachmentKey() const
{
    if (!m_root)
        return VaultError::notOpen();
    return KeyManager::derive(VaultKeyPurpose::attachmentWrapping, *m_root);
}

Result<VaultDrafts> Vault::draftStore() const
{
    if (!m_root)
        return VaultError::notOpen();
    PELK_TRY_ASSIGN(SecretBytes key, KeyManager::derive(VaultKeyPurpose::draftStash, *m_root));
    return VaultDrafts(m_directory, std::move(key), *m_clock);
}

Result<SecretBytes> Vault::databasePassphrase(const SecretBytes& root)
{
    return KeyManager::derive(VaultKeyPurpose::database, root);
}

Result<std::shared_ptr<DatabaseQueue>> Vault::openDatabase(const fs::path& url, const SecretBytes& root)
{
    PELK_TRY_ASSIGN(SecretBytes passphrase, databasePassphrase(root));
    // Keyed with the passphrase (SQLCipher's own key derivation, no cipher
    // pragma), then WAL, foreign keys, full synchronous writes with full
    // flushes, in that order; a 5 s busy wait.
    Result<std::shared_ptr<DatabaseQueue>> opened = DatabaseQueue::open(url, DatabaseConfiguration::drawer(std::move(passphrase)));
    if (!opened)
        return mapOpeningError(std::move(opened).error());
    std::shared_ptr<DatabaseQueue> queue = std::move(opened).value();

    // A wrong key only shows when a page is read.
    Result<std::optional<std::int64_t>> probe =
        queue->read([](Database& db) { return db.scalarInt64("SELECT count(*) FROM sqlite_master"); });
    if (!probe) {
        (void)queue->close();
        return mapOpeningError(std::move(probe).error());
    }
    return queue;
}

std::string Vault::stamp(Date date)
{
    const double seconds = std::floor(date.secondsSince1970);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local {};
    ::localtime_r(&t, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace pelk
