#include "core/Vault/Vault.h"

#include "core/Database/DatabaseError.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Platform/PrivateFolders.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DerivationAhead.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/PreMigration.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultRetention.h"
#include "core/Vault/VaultTemporary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace pelk {

namespace fs = std::filesystem;

namespace {

// A folder holds files when it exists and either cannot be listed or lists a
// name that does not begin with a full stop.
bool holdsFiles(const fs::path& folder)
{
    if (!FileTree::existsNoFollow(folder))
        return false;
    const Result<std::vector<std::string>> names = FileTree::listNames(folder);
    return !names
           || std::any_of(names->begin(), names->end(), [](const std::string& name) { return !name.starts_with("."); });
}

// Signs that the folder has been a drawer, cheapest first.
bool hasDrawerContents(const fs::path& folder)
{
    fs::path writeAheadLog = folder / Vault::databaseName;
    writeAheadLog += DrawerFiles::writeAheadLogSuffix;
    return FileTree::existsNoFollow(folder / Vault::markerName) || holdsFiles(folder / DrawerFiles::attachments)
           || holdsFiles(folder / VaultDrafts::folderName)
           || FileTree::existsNoFollow(folder / VaultRetention::migrationDirectoryName)
           || FileTree::existsNoFollow(writeAheadLog);
}

// "-replaced-" and a yyyy-MM-dd-HHmmss stamp at the end of the name.
bool isSetAsideName(const std::string& name)
{
    static constexpr std::string_view marker = VaultRetention::setAsideMarker;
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

// `databaseURL` rides along on an unavailable database, so that what the
// user is told can name the folder.
Error mapOpeningError(Error error, const fs::path& databaseURL)
{
    if (error.is<VaultError>())
        return error;
    if (const DatabaseError* db = error.as<DatabaseError>()) {
        if (db->code == DatabaseError::Code::notADatabase)
            return VaultError::cannotDecrypt(std::move(error));
        if (db->code == DatabaseError::Code::corrupt)
            return VaultError::corrupted(std::move(error));
    }
    VaultError unavailable = VaultError::databaseUnavailable(std::move(error));
    unavailable.url = databaseURL;
    return unavailable;
}

} // namespace

struct Vault::Opened {
    std::shared_ptr<DatabaseQueue> queue;
    SecretBytes root;
    std::optional<VaultRetention::UseLock> useLock;
};

struct OpenedVault::State {
    std::filesystem::path directory;
    KeyManager keys;
    SourceConnections::Registry connections;
    const Clock* clock;
    std::filesystem::path journalParent;
    std::shared_ptr<DatabaseQueue> queue;
    std::optional<SecretBytes> root;
    std::shared_ptr<SourceConnections::Admission> admission;
    std::optional<VaultRetention::UseLock> useLock;
};

Vault::Vault(fs::path directory, KeyManager keys, VaultSchema::Plan schema, SourceConnections::Registry connections,
             const Clock& clock, RestoreHooks hooks)
    : m_directory(std::move(directory))
    , m_keys(std::move(keys))
    , m_schema(std::move(schema))
    , m_connections(std::move(connections))
    , m_clock(&clock)
    , m_hooks(std::move(hooks))
{
}

Vault::~Vault() = default;

bool Vault::isOpen() const
{
    const std::shared_ptr<const OpenedVault::State> opening = m_lastOpening.lock();
    return opening && opening->root.has_value();
}

Result<OpenedVault> Vault::open()
{
    const std::shared_ptr<SourceConnections> connections = m_connections.forFolder(m_directory);
    std::shared_ptr<SourceConnections::Admission> admission = connections->admit();
    if (!admission)
        return VaultError::restoreInProgress();
    std::unique_lock<std::mutex> openingLock = connections->tryOpeningLock();
    if (!openingLock.owns_lock())
        return VaultError::restoreInProgress();

    PELK_TRY_ASSIGN(Opened opened, openAdmitted());
    auto state = std::make_shared<OpenedVault::State>(OpenedVault::State{
        m_directory, m_keys, m_connections, m_clock, restoreJournal().parent(), std::move(opened.queue),
        std::move(opened.root), std::move(admission), std::move(opened.useLock)});
    m_lastOpening = state;
    return OpenedVault(std::move(state));
}

Result<Vault::Opened> Vault::openAdmitted()
{
    PELK_TRY_ASSIGN(std::optional<RestoreResolution> resolution, resolveRestore());
    m_restoreResolution = resolution;

    if (!FileTree::existsNoFollow(m_directory))
        PELK_TRY(checkSetAside());

    const fs::path databaseURL = m_directory / databaseName;
    if (!FileTree::existsNoFollow(databaseURL) && hasDrawerContents(m_directory))
        return VaultError::databaseMissingForExistingVault(databaseURL);

    Opened opened;
    if (isSetAsideName(FileTree::standardized(m_directory).filename().string())) {
        PELK_TRY_ASSIGN(VaultRetention::UseLock lock, VaultRetention::UseLock::acquire(m_directory, false));
        opened.useLock.emplace(std::move(lock));
    }

    PELK_TRY_ASSIGN(opened.root, obtainRootKey(databaseURL));

    if (Status made = PrivateFolders::make(m_directory); !made)
        return VaultError::directoryCreation(m_directory, made.error());

    PELK_TRY_ASSIGN(opened.queue, openDatabase(databaseURL, opened.root));

    const fs::path marker = m_directory / markerName;
    if (!FileTree::existsNoFollow(marker)) {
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
    // The opening would meet the same failure when it reads the key next:
    // asked twice, a keyring that does not answer holds it for two
    // time-outs.
    if (!key)
        return asVaultKeyFailure(key.error());
    if (!key->has_value())
        return success();

    const fs::path standardized = FileTree::standardized(m_directory);
    const fs::path parent = standardized.parent_path();
    const std::string prefix = standardized.filename().string() + std::string(VaultRetention::setAsideMarker);
    std::vector<std::string> asides;
    PELK_TRY_ASSIGN(const std::vector<std::string> names, FileTree::listNames(parent));
    for (const std::string& name : names) {
        if (name.starts_with(prefix) && FileTree::isDirectoryNoFollow(parent / name))
            asides.push_back(name);
    }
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
    if (FileTree::existsNoFollow(databaseURL)) {
        // Telling the owner the key is gone sends them to a backup: the
        // keyring is asked once more, now that the read before has ended,
        // before that is said.
        stored = m_keys.rootKey();
        if (!stored)
            return asVaultKeyFailure(stored.error());
        if (stored->has_value())
            return std::move(**stored);
        return VaultError::keyMissingForExistingVault(databaseURL);
    }

    PELK_TRY_ASSIGN(SecretBytes fresh, Crypto::randomKey(KeyManager::keySize));
    Status kept = m_keys.store(fresh);
    if (!kept)
        return asVaultKeyFailure(kept.error());
    return fresh;
}

Result<SecretBytes> Vault::databasePassphrase(const SecretBytes& root)
{
    return KeyManager::derive(VaultKeyPurpose::database, root);
}

void Vault::deriveDatabaseKeyAhead(const fs::path& directory, const KeyManager& keys, std::uint64_t ticket,
                                   const std::function<void()>& roundsBegin)
{
    // SQLCipher 4's own key derivation, which the drawer keeps (it is keyed
    // with a passphrase and sets no cipher pragma): PBKDF2-HMAC-SHA512 of
    // 256,000 rounds over the salt the file begins with, for a 32-byte key.
    constexpr std::size_t saltBytes = 16;
    constexpr int rounds = 256'000;
    constexpr int keyBytes = 32;
    // A wrong guess costs a derivation no opening takes, never a wrong key.
    std::optional<SecretBytes> root = keys.rootKeyGuess();
    if (!root)
        return;
    Result<SecretBytes> passphrase = databasePassphrase(*root);
    if (!passphrase)
        return;
    Result<FileIO::RegularFile> file = FileIO::openRegularFile(directory / databaseName, FileIO::Links::refuse);
    if (!file)
        return;
    Bytes salt(saltBytes);
    Result<std::size_t> read = FileIO::readUpTo(file->fd.get(), salt.data(), salt.size(), directory / databaseName);
    // A plain SQLite file (before its migration) has no salt.
    static constexpr std::string_view plainHeader{"SQLite format 3\0", saltBytes};
    if (!read || *read != saltBytes || std::equal(salt.begin(), salt.end(), plainHeader.begin()))
        return;
    DerivationAhead::derive(ticket,
                            DerivationAhead::Request{.passphrase = std::move(*passphrase),
                                                     .salt = std::move(salt),
                                                     .rounds = rounds,
                                                     .digest = DerivationAhead::Digest::sha512,
                                                     .keyBytes = keyBytes},
                            roundsBegin);
}

Result<std::shared_ptr<DatabaseQueue>> Vault::openDatabase(const fs::path& url, const SecretBytes& root)
{
    PELK_TRY_ASSIGN(SecretBytes passphrase, databasePassphrase(root));
    // Keyed with the passphrase (SQLCipher's own key derivation, no cipher
    // pragma), then WAL, foreign keys, full synchronous writes with full
    // flushes, in that order; a 5 s busy wait.
    Result<std::shared_ptr<DatabaseQueue>> opened =
        DatabaseQueue::open(url, DatabaseConfiguration::drawer(std::move(passphrase)));
    if (!opened)
        return mapOpeningError(std::move(opened).error(), url);
    std::shared_ptr<DatabaseQueue> queue = std::move(opened).value();

    // A wrong key only shows when a page is read.
    Result<std::optional<std::int64_t>> probe =
        queue->read([](Database& db) { return db.scalarInt64("SELECT count(*) FROM sqlite_master"); });
    if (!probe) {
        (void)queue->close();
        return mapOpeningError(std::move(probe).error(), url);
    }
    return queue;
}

std::string Vault::stamp(Date date)
{
    const double seconds = std::floor(date.secondsSince1970);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// MARK: - OpenedVault

OpenedVault::OpenedVault(std::shared_ptr<State> state) : m_state(std::move(state)) { }
OpenedVault::OpenedVault(OpenedVault&&) noexcept = default;

OpenedVault& OpenedVault::operator=(OpenedVault&& other) noexcept
{
    if (this != &other) {
        (void)shut();
        m_state = std::move(other.m_state);
    }
    return *this;
}

OpenedVault::~OpenedVault()
{
    if (!m_state)
        return;
    if (!shut().ok() && m_state->queue) {
        // Still connected: what counts the connection goes with the queue.
        struct Held {
            std::shared_ptr<SourceConnections::Admission> admission;
            std::optional<VaultRetention::UseLock> useLock;
        };
        m_state->queue->retainUntilDestroyed(
            std::make_shared<Held>(Held{std::move(m_state->admission), std::move(m_state->useLock)}));
    }
}

const std::shared_ptr<DatabaseQueue>& OpenedVault::queue() const { return m_state->queue; }
const fs::path& OpenedVault::directory() const { return m_state->directory; }
const std::optional<SecretBytes>& OpenedVault::rootKey() const { return m_state->root; }

Status OpenedVault::shut()
{
    if (!m_state)
        return success();
    State& s = *m_state;
    s.root.reset();
    if (s.queue && s.queue->isOpen())
        PELK_TRY(s.queue->close());
    if (s.admission)
        s.admission->release();
    s.admission.reset();
    s.useLock.reset();
    return success();
}

Result<SecretBytes> OpenedVault::attachmentKey() const
{
    if (!m_state->root)
        return VaultError::notOpen();
    return KeyManager::derive(VaultKeyPurpose::attachmentWrapping, *m_state->root);
}

Result<VaultDrafts> OpenedVault::draftStore() const
{
    if (!m_state->root)
        return VaultError::notOpen();
    PELK_TRY_ASSIGN(SecretBytes key, KeyManager::derive(VaultKeyPurpose::draftStash, *m_state->root));
    return VaultDrafts(m_state->directory, std::move(key), *m_state->clock);
}

std::function<void()> OpenedVault::cleanupTask(std::function<bool()> isCancelled) const
{
    if (!m_state->root)
        return {};
    return [isCancelled = std::move(isCancelled), directory = m_state->directory, keys = m_state->keys,
            root = *m_state->root, parent = m_state->journalParent, connections = m_state->connections]() {
        if (isCancelled && isCancelled())
            return;
        // The work files of durable writes beside the drawer (its journal,
        // retention and migration records) and inside it, left by a process
        // that died while writing one.
        DurableFile::sweepPartials(parent);
        DurableFile::sweepPartials(directory);
        VaultTemporary::sweep(directory, {parent});
        VaultRetention::sweep(directory, keys, root, connections, isCancelled);
    };
}

} // namespace pelk
