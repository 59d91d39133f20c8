/*
 * Opens, shuts and drops vaults over real folders with an in-memory keychain, then checks what is
 * left on disk, in the keychain and in the count of admitted connections. Drawer owns the parts
 * that outlast a Vault, so a test can open the same folder through several Vault objects;
 * openAndShut turns a fresh one into an existing drawer. A successful open() yields an OpenedVault
 * whose queue, keys and drafts serve until it is shut or dropped. Refused openings are matched by
 * VaultError code, and many tests also check that the admission was given back.
 */
#include "core/Database/Database.h"
#include "core/Database/DatabaseError.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DerivationAhead.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/UseLock.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultError.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vaultTest {

using namespace pelk;
using pelk::test::MemoryKeychain;
namespace fs = std::filesystem;

namespace {

const std::string service(KeyManager::defaultService);
const std::string account(KeyManager::defaultAccount);

// A drawer over a fresh folder "pelk" with an in-memory keychain.
struct Drawer {
    // Declared first because folder is computed from it, and members are initialised in order of
    // declaration. The folder "pelk" itself is not created here; that is left to the opening or to
    // the test.
    test::TempDir dir;
    MemoryKeychain keychain;
    fs::path folder = dir / "pelk";
    // Shared by the vaults made from this drawer and looked up by folder, so the count can be read
    // after a Vault is gone.
    SourceConnections::Registry connections;

    // Makes a new Vault on each call over the same keychain and registry. An empty path stands for
    // the usual folder; tests of set-aside or nested drawers pass their own.
    std::unique_ptr<Vault> vault(const fs::path& at = {})
    {
        return std::make_unique<Vault>(at.empty() ? folder : at, KeyManager(keychain),
                                       VaultSchema::Plan::current(pelk::test::systemClock()), connections,
                                       SystemClock::shared());
    }
    // An item whose generic field is filled is not taken for a live key, so the answer is empty
    // for it just as for no item at all. putKey stores an item with that field empty.
    std::optional<SecretBytes> storedKey()
    {
        auto item = keychain.item(service, account);
        if (!item || !item->generic.empty())
            return std::nullopt;
        return item->value;
    }
    void putKey(const SecretBytes& key) { keychain.put(service, account, KeychainItem{key, {}}); }
    // Counts connections for the usual folder only; tests that open another path ask the registry
    // for that path themselves.
    std::int64_t admitted() { return connections.forFolder(folder)->count(); }
};

// Opens and shuts once, leaving a drawer with a database, a marker and a key.
void openAndShut(Drawer& d)
{
    // A failing ASSERT_OK leaves only this helper, not the calling test, so callers that depend on
    // the key check for it again.
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_OK(queue);
    (void)queue->shut();
}

bool isVaultError(const Error& e, VaultError::Code code) { return e.is<VaultError>(code); }

// A failed query and a missing row both come back as "<failed>", which matches no expected setting
// and shows up readably in the failure message.
std::string pragma(DatabaseQueue& queue, const std::string& name)
{
    Result<std::optional<std::string>> value =
        queue.inDatabase([&](Database& db) { return db.scalarText("PRAGMA " + name); });
    return value.ok() && value->has_value() ? **value : "<failed>";
}

} // namespace

// Follows a first opening from nothing to a shut drawer: key made and stored, folder and files
// written, one connection admitted, and the admission returned by shut().
TEST(VaultTest, OpeningAMissingFolderCreatesKeyFolderEmptyDatabaseAndMarker)
{
    Drawer d;
    auto vault = d.vault();
    EXPECT_FALSE(vault->isOpen());
    Result<OpenedVault> queue = vault->open();
    ASSERT_OK(queue);

    const std::optional<SecretBytes> key = d.storedKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 32u);
    EXPECT_TRUE(vault->isOpen());
    EXPECT_FALSE(vault->restoreResolution().has_value());
    EXPECT_TRUE(fs::is_regular_file(d.folder / "vault.sqlite"));
    EXPECT_TRUE(fs::is_regular_file(d.folder / "opened"));
    // The marker is empty; its presence alone carries the meaning.
    EXPECT_EQ(fs::file_size(d.folder / "opened"), 0u);
    EXPECT_EQ(d.admitted(), 1);

    // Keyed, WAL, foreign keys, full synchronous writes; no table yet.
    EXPECT_EQ(pragma(*queue->queue(), "journal_mode"), "wal");
    EXPECT_EQ(pragma(*queue->queue(), "foreign_keys"), "1");
    // SQLite reports FULL as 2.
    EXPECT_EQ(pragma(*queue->queue(), "synchronous"), "2");
    Result<std::optional<std::int64_t>> tables =
        queue->queue()->read([](Database& db) { return db.scalarInt64("SELECT count(*) FROM sqlite_master"); });
    ASSERT_OK(tables);
    // The fallback of -1 keeps a missing row from passing as a count of zero tables.
    EXPECT_EQ(tables->value_or(-1), 0);

    // The file is the drawer's: it opens with the database passphrase of the
    // stored key and nothing else.
    (void)queue->shut();
    EXPECT_FALSE(vault->isOpen());
    EXPECT_EQ(d.admitted(), 0);
    // Opens the file straight from the root key, with no Vault and hence no admission.
    // openDatabase takes the root key, not the passphrase derived from it.
    Result<std::shared_ptr<DatabaseQueue>> again = Vault::openDatabase(d.folder / "vault.sqlite", *key);
    ASSERT_OK(again);
    EXPECT_OK((*again)->close());
    Result<SecretBytes> passphrase = Vault::databasePassphrase(*key);
    ASSERT_OK(passphrase);
    Result<SecretBytes> expected = KeyManager::derive(VaultKeyPurpose::database, *key);
    ASSERT_OK(expected);
    EXPECT_EQ(*passphrase, *expected);
    // The root key itself must not serve as the passphrase; otherwise the separation between
    // purposes would be lost.
    EXPECT_FALSE(*passphrase == *key);
}

// A second opening must find the stored key and the marker and replace neither.
TEST(VaultTest, ReopeningReusesTheKeyAndLeavesTheMarkerAlone)
{
    Drawer d;
    openAndShut(d);
    const std::optional<SecretBytes> key = d.storedKey();
    ASSERT_TRUE(key.has_value());
    struct stat before { };
    ::stat((d.folder / "opened").c_str(), &before);

    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_OK(queue);
    EXPECT_EQ(*d.storedKey(), *key);
    struct stat after { };
    ::stat((d.folder / "opened").c_str(), &after);
    // A marker removed and made again, or renamed into place, would normally have another inode
    // number. Its size is zero either way and would tell nothing.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the marker is written only once";
    (void)queue->shut();
}

// The page key derived ahead of the launch is the one the drawer's first
// connection asks for; without a key or a database nothing is derived, and
// nothing is written either way.
TEST(VaultTest, ThePageKeyDerivedAheadIsTheOneTheOpeningTakes)
{
    Drawer d;
    // Told only when there are rounds to run.
    int roundsBegan = 0;
    const auto counted = [&roundsBegan] { ++roundsBegan; };
    {
        // The ticket is reserved before the derivation and names its result, so offered() and
        // taken() can be asked about this one attempt.
        const DerivationAhead::Ticket ticket = DerivationAhead::reserve();
        Vault::deriveDatabaseKeyAhead(d.folder, KeyManager(d.keychain), ticket, counted);
        EXPECT_FALSE(DerivationAhead::offered(ticket)) << "no key yet";
        // Looking for something to derive must not bring the drawer's folder into being.
        EXPECT_FALSE(fs::exists(d.folder));
    }
    openAndShut(d);
    {
        // Now the database exists but the keychain is empty: the lookup must come back without a
        // key and must not store one.
        MemoryKeychain empty;
        const DerivationAhead::Ticket ticket = DerivationAhead::reserve();
        Vault::deriveDatabaseKeyAhead(d.folder, KeyManager(empty), ticket, counted);
        EXPECT_FALSE(DerivationAhead::offered(ticket)) << "no key in this keychain";
        EXPECT_FALSE(empty.item(service, account).has_value());
    }
    // Both attempts so far stopped before the derivation, so the callback has not run.
    EXPECT_EQ(roundsBegan, 0);
    const DerivationAhead::Ticket ticket = DerivationAhead::reserve();
    Vault::deriveDatabaseKeyAhead(d.folder, KeyManager(d.keychain), ticket, counted);
    EXPECT_EQ(roundsBegan, 1);
    ASSERT_TRUE(DerivationAhead::offered(ticket));
    auto vault = d.vault();
    auto opened = vault->open();
    ASSERT_OK(opened);
    // Shows that the opening used the result waiting under this ticket instead of running the
    // rounds itself.
    EXPECT_TRUE(DerivationAhead::taken(ticket));
    (void)opened->shut();
}

// Key present, no database, no folder and no set-aside copy beside it: this counts as a new
// drawer, and the key found is used instead of being replaced.
TEST(VaultTest, KeyInKeychainWithoutDatabaseIsReusedForTheNewDrawer)
{
    Drawer d;
    const SecretBytes key = Crypto::randomKey().value();
    d.putKey(key);
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_OK(queue);
    EXPECT_EQ(*d.storedKey(), key);
    EXPECT_EQ(*queue->rootKey(), key);
    (void)queue->shut();
}

// Compares the keys handed out by an opening with ones derived here from the stored root key, then
// checks that the same object refuses both after shut().
TEST(VaultTest, PurposeKeysAndDraftsAreAvailableOnlyWhileOpen)
{
    Drawer d;
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_OK(queue);
    const SecretBytes root = *d.storedKey();
    Result<SecretBytes> wrapping = queue->attachmentKey();
    ASSERT_OK(wrapping);
    EXPECT_EQ(*wrapping, *KeyManager::derive(VaultKeyPurpose::attachmentWrapping, root));

    Result<VaultDrafts> drafts = queue->draftStore();
    ASSERT_OK(drafts);
    EXPECT_EQ(drafts->directory(), d.folder / "drafts");
    Result<fs::path> draft = drafts->write(asBytes("unsaved"));
    ASSERT_OK(draft);
    // A second store, built from the separately derived key, reads what the opening's store wrote.
    // That fixes both the folder and the key purpose used for drafts.
    VaultDrafts byKey(d.folder, *KeyManager::derive(VaultKeyPurpose::draftStash, root), SystemClock::shared());
    Result<Bytes> payload = byKey.read(*draft);
    ASSERT_OK(payload);
    EXPECT_EQ(asText(*payload), "unsaved");

    (void)queue->shut();
    EXPECT_TRUE(isVaultError(queue->attachmentKey().error(), VaultError::Code::notOpen));
    EXPECT_TRUE(isVaultError(queue->draftStore().error(), VaultError::Code::notOpen));
}

// A folder with traces of an earlier drawer but no database must be reported as a loss. Starting a
// new drawer there would hide it, and a new key could not open the old files.
TEST(VaultTest, DrawerContentsWithoutDatabaseAreRefusedWithoutCreatingAKey)
{
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> make;
        // False for the one case whose leftovers do not count as contents, so that a new drawer
        // may start.
        bool refused;
    };
    const std::vector<Case> cases = {
        {"marker", [](const fs::path& f) { test::writeFile(f / "opened", ""); }, true},
        {"attachment file",
         [](const fs::path& f) {
             fs::create_directory(f / "attachments");
             test::writeFile(f / "attachments" / "A.blob", "x");
         },
         true},
        {"draft file",
         [](const fs::path& f) {
             fs::create_directory(f / "drafts");
             test::writeFile(f / "drafts" / "1-A.sealed", "x");
         },
         true},
        {"pre-migration folder", [](const fs::path& f) { fs::create_directory(f / "pre-migration"); }, true},
        {"write-ahead log", [](const fs::path& f) { test::writeFile(f / "vault.sqlite-wal", ""); }, true},
        {"hidden names only",
         [](const fs::path& f) {
             // Names that begin with a dot are not taken for attachments or drafts, and the
             // empty-looking folders around them are no obstacle either.
             fs::create_directory(f / "attachments");
             fs::create_directory(f / "drafts");
             test::writeFile(f / "attachments" / ".tmp", "x");
             test::writeFile(f / "drafts" / ".partial-1", "x");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh drawer for each case, so neither files nor a stored key carry over.
        Drawer d;
        fs::create_directory(d.folder);
        c.make(d.folder);
        auto vault = d.vault();
        auto queue = vault->open();
        if (!c.refused) {
            ASSERT_OK(queue);
            (void)queue->shut();
            continue;
        }
        ASSERT_FALSE(queue.ok());
        ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::databaseMissingForExistingVault))
            << queue.error().description();
        // The error carries the path of the absent database, not that of the folder.
        EXPECT_EQ(queue.error().as<VaultError>()->url, d.folder / "vault.sqlite");
        EXPECT_EQ(queue.error().description(), "the drawer next to " + (d.folder / "vault.sqlite").string()
                                                   + " has files in it but the database itself is missing");
        // The refusal must come before a key is made, or the keychain would be left with one that
        // belongs to nothing.
        EXPECT_EQ(d.keychain.itemCount(), 0u);
        EXPECT_EQ(d.admitted(), 0);
        EXPECT_FALSE(vault->isOpen());
    }
}

// The reverse of the case before: the database is there and its key is not. A newly made key could
// not decrypt the file, so the opening must refuse and store nothing.
TEST(VaultTest, DatabaseWithoutLiveKeyIsRefused)
{
    Drawer d;
    openAndShut(d);
    ASSERT_OK(KeyManager(d.keychain).deleteRootKey()); // a deleted item counts as no key

    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_FALSE(queue.ok());
    ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::keyMissingForExistingVault))
        << queue.error().description();
    EXPECT_EQ(queue.error().description(),
              "the vault at " + (d.folder / "vault.sqlite").string() + " exists but its key is not in the keyring");
    EXPECT_FALSE(d.storedKey().has_value()) << "no new key for an existing database";
    EXPECT_EQ(d.admitted(), 0);
}

// A keyring read that came back empty though the item is there (as one made
// while another thread set libsecret up did): asked again before the owner
// is told the key is gone, the drawer opens with its own key.
TEST(VaultTest, EmptyFirstReadOfAnExistingDrawersKeyIsAskedAgain)
{
    Drawer d;
    openAndShut(d);
    const std::optional<SecretBytes> key = d.storedKey();
    ASSERT_TRUE(key.has_value());

    // Makes just the next lookup come back empty while the item stays in place.
    d.keychain.missNextFinds(1);
    const int findsBefore = d.keychain.calls(MemoryKeychain::Operation::find);
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_OK(queue);
    EXPECT_EQ(*queue->rootKey(), *key);
    // Two lookups: the one that missed and the repeat that found the key. The count taken
    // beforehand leaves out those made by the first opening.
    EXPECT_EQ(d.keychain.calls(MemoryKeychain::Operation::find) - findsBefore, 2);
    EXPECT_EQ(d.storedKey(), key) << "no new key was made";
    (void)queue->shut();
}

// Two failures at different stages: a locked keychain stops the lookup, and a failing add stops
// the storing of a new key. Both surface as the same VaultError code, with the keychain's own
// status kept inside.
TEST(VaultTest, KeychainFailuresBecomeKeyErrors)
{
    Drawer d;
    d.keychain.setLocked(true);
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_FALSE(queue.ok());
    ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::key)) << queue.error().description();
    // The keychain is asked before the folder is made, so a locked one leaves nothing on disk.
    EXPECT_FALSE(fs::exists(d.folder));

    d.keychain.setLocked(false);
    // The lookup works again and finds no key, so the opening goes on to make one and fails when
    // storing it.
    d.keychain.failOperation(MemoryKeychain::Operation::add, KeychainStatus::serviceFailed);
    queue = vault->open();
    ASSERT_FALSE(queue.ok());
    ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::key)) << queue.error().description();
    EXPECT_EQ(queue.error().as<VaultError>()->keyError->status, KeychainStatus::serviceFailed);
    EXPECT_EQ(d.admitted(), 0);
}

// A keyring that does not answer is asked once by an opening, whether the
// drawer is there or not yet: each question waits out a time-out (25 s), and
// the owner waits for the answer. It stays the keyring's failure, never "no
// key": no key is made, and the drawer is left as it was.
TEST(VaultTest, AKeyringThatDoesNotAnswerIsAskedOnceAndNoKeyIsMade)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "an existing drawer" : "no drawer yet");
        Drawer d;
        if (existing)
            openAndShut(d);
        d.keychain.failOperation(MemoryKeychain::Operation::find, KeychainStatus::notAnswering);
        // Counts calls of every kind, so a difference of 1 rules out an attempt to add a key as
        // well as a second lookup.
        const int before = d.keychain.totalCalls();
        auto queue = d.vault()->open();
        ASSERT_FALSE(queue.ok());
        ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::key)) << queue.error().description();
        EXPECT_EQ(queue.error().as<VaultError>()->keyError->status, KeychainStatus::notAnswering);
        EXPECT_EQ(d.keychain.totalCalls() - before, 1);
        // An existing drawer is still there and a missing one has not been started.
        EXPECT_EQ(fs::exists(d.folder), existing);
        EXPECT_EQ(d.admitted(), 0);
    }
}

// Covers two files the key cannot open: a real drawer whose stored key was swapped, and bytes that
// never were a database. Both give the same error code.
TEST(VaultTest, WrongKeyOrForeignFileCannotBeDecrypted)
{
    Drawer d;
    openAndShut(d);
    d.putKey(Crypto::randomKey().value());
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_FALSE(queue.ok());
    ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::cannotDecrypt)) << queue.error().description();
    const VaultError* error = queue.error().as<VaultError>();
    // The database's own error is kept inside, so a caller can still tell why decryption failed.
    ASSERT_TRUE(error->underlying.has_value());
    EXPECT_TRUE(error->underlying->is<DatabaseError>(DatabaseError::Code::notADatabase));
    EXPECT_TRUE(queue.error().description().starts_with("the vault could not be decrypted: "));
    EXPECT_EQ(d.admitted(), 0);
    EXPECT_FALSE(vault->isOpen());

    Drawer other;
    fs::create_directory(other.folder);
    // 8192 bytes of plain text make up two pages of 4096 bytes, so the file is not turned away for
    // being empty.
    test::writeFile(other.folder / "vault.sqlite", std::string(8192, 'x'));
    other.putKey(Crypto::randomKey().value());
    auto foreign = other.vault()->open();
    ASSERT_FALSE(foreign.ok());
    EXPECT_TRUE(isVaultError(foreign.error(), VaultError::Code::cannotDecrypt)) << foreign.error().description();
}

// Separates damage from a wrong key: the first page still decrypts, so the failure must be
// reported as corruption and not as cannotDecrypt.
TEST(VaultTest, DamagedDatabaseIsCorrupted)
{
    Drawer d;
    {
        auto vault = d.vault();
        auto queue = vault->open();
        ASSERT_OK(queue);
        // Enough tables that the schema spans several pages, then a clean
        // checkpoint so everything lives in the main file.
        ASSERT_OK(queue->queue()->write([](Database& db) -> Status {
            for (int i = 0; i < 200; ++i)
                PELK_TRY(db.execute("CREATE TABLE t" + std::to_string(i)
                                    + " (id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT, d TEXT)"));
            return success();
        }));
        // Pages still in the write-ahead log would be read in place of the damaged ones in the
        // main file, and the damage might go unseen.
        ASSERT_OK(
            queue->queue()->inDatabase([](Database& db) { return db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); }));
        (void)queue->shut();
    }
    const fs::path file = d.folder / "vault.sqlite";
    // More than 16384 bytes, so that several pages follow the first one and can be overwritten.
    ASSERT_GT(fs::file_size(file), 4u * 4096u);
    {
        // Overwrite every page but the first, whose key check still passes.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // Offset 4096 is where the second page begins. The junk has the length of the rest, so the
        // file keeps its size and only its content is wrong.
        f.seekp(4096);
        const std::string junk(fs::file_size(file) - 4096, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_FALSE(queue.ok());
    ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::corrupted)) << queue.error().description();
    EXPECT_TRUE(queue.error().description().starts_with("the vault is corrupted: "));
    EXPECT_EQ(d.admitted(), 0);
}

// A regular file sits where the folder should be. The error names the folder's path, and the
// admission taken for the attempt is given back.
TEST(VaultTest, FolderThatIsAFileCannotBeCreated)
{
    Drawer d;
    test::writeFile(d.folder, "not a folder");
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_FALSE(queue.ok());
    ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::directoryCreation)) << queue.error().description();
    const VaultError* error = queue.error().as<VaultError>();
    EXPECT_EQ(error->url, d.folder);
    EXPECT_TRUE(
        queue.error().description().starts_with("cannot create vault directory at " + d.folder.string() + ": "));
    EXPECT_EQ(d.admitted(), 0);
}

// Opening does not wait for its turn: if the opening lock is taken or admissions are closed, it
// fails at once with the same error code, and the same Vault can be used again later.
TEST(VaultTest, OpeningDuringAnotherOpeningOrARestoreFailsAtOnce)
{
    Drawer d;
    const std::shared_ptr<SourceConnections> connections = d.connections.forFolder(d.folder);

    // Another opening holds the lock (from its own thread).
    std::promise<void> held;
    std::promise<void> done;
    std::thread holder([&] {
        std::unique_lock<std::mutex> lock = connections->tryOpeningLock();
        EXPECT_TRUE(lock.owns_lock());
        // The two promises fix the order: the main thread calls open() only after the lock is
        // held, and the holder lets go only after open() has returned.
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    auto vault = d.vault();
    auto queue = vault->open();
    // The holder is released and joined before the first ASSERT. Leaving the test with a thread
    // still joinable would end the process.
    done.set_value();
    holder.join();
    ASSERT_FALSE(queue.ok());
    EXPECT_TRUE(isVaultError(queue.error(), VaultError::Code::restoreInProgress)) << queue.error().description();
    EXPECT_EQ(queue.error().description(), "a restore is in progress");
    EXPECT_EQ(d.admitted(), 0);
    EXPECT_FALSE(fs::exists(d.folder));

    // A restore has closed admissions.
    ASSERT_TRUE(connections->closeAndDrain(0));
    queue = vault->open();
    // Admissions are opened again before the checks, because the last opening below needs them.
    connections->reopen();
    ASSERT_FALSE(queue.ok());
    EXPECT_TRUE(isVaultError(queue.error(), VaultError::Code::restoreInProgress));

    // Once both are gone the same object opens.
    queue = vault->open();
    ASSERT_OK(queue);
    (void)queue->shut();
}

// With a key but no drawer, the data may sit in a copy that was set aside, so the opening points
// there instead of starting anew. Of the four names planted, the two latest are a file and a link
// and must be passed over, which leaves the 2025 folder as the newest.
TEST(VaultTest, MissingDrawerWithKeyPointsAtTheNewestSetAsideCopy)
{
    Drawer d;
    d.putKey(Crypto::randomKey().value());
    fs::create_directory(d.dir / "pelk-replaced-2024-01-02-030405");
    fs::create_directory(d.dir / "pelk-replaced-2025-06-07-080910");
    test::writeFile(d.dir / "pelk-replaced-2026-01-01-000000", "a file is no drawer");
    fs::create_directory_symlink(d.dir / "pelk-replaced-2024-01-02-030405", d.dir / "pelk-replaced-2027-01-01-000000");

    auto queue = d.vault()->open();
    ASSERT_FALSE(queue.ok());
    ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::legacyRestoreAside)) << queue.error().description();
    EXPECT_EQ(queue.error().as<VaultError>()->url, d.dir / "pelk-replaced-2025-06-07-080910");
    EXPECT_EQ(d.admitted(), 0);

    // Without a key nothing points at a copy: a new drawer starts.
    Drawer fresh;
    // The same kind of copy lies beside this drawer, so the missing key is what makes the
    // difference.
    fs::create_directory(fresh.dir / "pelk-replaced-2024-01-02-030405");
    auto vault = fresh.vault();
    auto opened = vault->open();
    ASSERT_OK(opened);
    (void)opened->shut();
}

// Covers both directions of the use lock: an open set-aside drawer keeps an exclusive holder out,
// and an exclusive holder keeps the drawer from opening.
TEST(VaultTest, SetAsideDrawerIsHeldOpenWithASharedUseLock)
{
    Drawer d;
    const fs::path aside = d.dir / "pelk-replaced-2024-01-02-030405";
    fs::create_directory(aside); // a set-aside drawer is never missing: the lock needs its folder
    auto vault = d.vault(aside);
    auto queue = vault->open();
    ASSERT_OK(queue);

    // The second argument asks for exclusive use, which cannot be had beside the opening's shared
    // lock.
    auto exclusive = VaultRetention::UseLock::acquire(aside, true);
    ASSERT_FALSE(exclusive.ok());
    EXPECT_TRUE(isVaultError(exclusive.error(), VaultError::Code::restoreInProgress));

    (void)queue->shut();
    // The variable holds the exclusive lock from here to the end of the test, so the refusal below
    // depends on its staying in scope.
    exclusive = VaultRetention::UseLock::acquire(aside, true);
    ASSERT_OK(exclusive);

    // While the retention sweep holds it exclusively, the set-aside drawer
    // cannot be opened; the drawer "pelk" never takes the use lock.
    auto refused = vault->open();
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isVaultError(refused.error(), VaultError::Code::restoreInProgress));
    // The attempt was turned away by the use lock, and its admission must not stay counted.
    EXPECT_EQ(d.connections.forFolder(aside)->count(), 0);

    fs::create_directory(d.folder); // else the aside beside it would be reported
    auto plain = d.vault();
    auto plainQueue = plain->open();
    ASSERT_OK(plainQueue);
    // This file would show that the use lock had been taken in the usual folder.
    EXPECT_FALSE(fs::exists(d.folder / ".pelk-use"));
    (void)plainQueue->shut();
}

// While the connection is still alive, the admission has to stay counted, or a restore could take
// the folder for unused. The vault itself already reports that it is not open.
TEST(VaultTest, ShutKeepsTheAdmissionWhenTheQueueCannotClose)
{
    Drawer d;
    auto vault = d.vault();
    auto queue = vault->open();
    ASSERT_OK(queue);
    // A statement still alive keeps the connection from closing.
    Result<Statement> statement =
        queue->queue()->inDatabase([](Database& db) { return db.prepare("SELECT count(*) FROM sqlite_master"); });
    ASSERT_OK(statement);

    EXPECT_FALSE(queue->shut().ok());
    EXPECT_FALSE(vault->isOpen());
    EXPECT_EQ(d.admitted(), 1);

    // The statement is destroyed inside the queue's own block, where the connection may be used.
    // After that nothing keeps it from closing.
    queue->queue()->inDatabase([&](Database&) { Statement gone = std::move(*statement); });
    // A shut() that failed can be called again, and this time it returns the admission.
    EXPECT_OK(queue->shut());
    EXPECT_EQ(d.admitted(), 0);
}

// Going out of scope must do the work of shut(): close the connection, return the admission and
// release the use lock. The second half shows the same when the connection cannot close yet.
TEST(VaultTest, DroppedOpeningGivesBackAdmissionUseLockAndConnection)
{
    Drawer d;
    const fs::path aside = d.dir / "pelk-replaced-2024-01-02-030405";
    fs::create_directory(aside);
    auto vault = d.vault(aside);
    // Kept outside the block, so the queue can still be asked after its opening is gone.
    std::shared_ptr<DatabaseQueue> queue;
    {
        auto opened = vault->open();
        ASSERT_OK(opened);
        queue = opened->queue();
        EXPECT_EQ(d.connections.forFolder(aside)->count(), 1);
    }
    EXPECT_FALSE(vault->isOpen());
    EXPECT_EQ(d.connections.forFolder(aside)->count(), 0);
    // The connection is closed although this pointer still refers to the queue.
    EXPECT_FALSE(queue->isOpen());
    EXPECT_OK(VaultRetention::UseLock::acquire(aside, true));
    // Draining with a limit of 0 succeeds only if no connection is counted. reopen() must follow,
    // or the next opening would be refused as during a restore.
    EXPECT_TRUE(d.connections.forFolder(aside)->closeAndDrain(0));
    d.connections.forFolder(aside)->reopen();

    // Dropped while a statement keeps the connection open: what counts the
    // connection stays with the queue until its last user lets it go.
    {
        auto opened = vault->open();
        ASSERT_OK(opened);
        queue = opened->queue();
        Result<Statement> statement =
            queue->inDatabase([](Database& db) { return db.prepare("SELECT count(*) FROM sqlite_master"); });
        ASSERT_OK(statement);
        // Assigning an error over the result destroys the OpenedVault it held, while the statement
        // lives on.
        opened = Result<OpenedVault>(VaultError::notOpen()); // drops the opening
        EXPECT_EQ(d.connections.forFolder(aside)->count(), 1);
        EXPECT_FALSE(VaultRetention::UseLock::acquire(aside, true).ok());
        // The statement goes, but the local pointer still keeps the queue. Only the reset below
        // lets go of the last user, and with it of the count and the use lock.
        queue->inDatabase([&](Database&) { Statement gone = std::move(*statement); });
    }
    queue.reset();
    EXPECT_EQ(d.connections.forFolder(aside)->count(), 0);
    EXPECT_OK(VaultRetention::UseLock::acquire(aside, true));
}

// The parent folder is missing, so the file cannot even be opened. That says nothing about key or
// content and must not be reported as either.
TEST(VaultTest, OpenDatabaseMapsOtherFailuresToUnavailable)
{
    test::TempDir dir;
    auto queue = Vault::openDatabase(dir / "missing" / "vault.sqlite", Crypto::randomKey().value());
    ASSERT_FALSE(queue.ok());
    EXPECT_TRUE(isVaultError(queue.error(), VaultError::Code::databaseUnavailable)) << queue.error().description();
    EXPECT_TRUE(queue.error().description().starts_with("the database is temporarily unavailable: "));
}

TEST(VaultTest, StampIsFixedFormatInTheLocalZone)
{
    // Copied into a string at once, because a later setenv may invalidate what getenv returned.
    // The pointer is afterwards used only to tell whether TZ was set.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    struct Case {
        const char* zone;
        double seconds;
        const char* expected;
    };
    // In these zone strings the sign is reversed: "JST-9" is nine hours ahead of UTC, so 06:13:20
    // becomes 15:13:20, and "EST5" is five behind, so 04:59:59 on 1 January becomes 23:59:59 on 31
    // December. The fraction .9 is cut off, not rounded up.
    for (const Case& c :
         {Case{"UTC0", 0, "1970-01-01-000000"}, Case{"UTC0", 1718000000.9, "2024-06-10-061320"},
          Case{"JST-9", 1718000000, "2024-06-10-151320"}, Case{"EST5", 1704085199, "2023-12-31-235959"}}) {
        SCOPED_TRACE(c.zone);
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        EXPECT_EQ(Vault::stamp(Date{c.seconds}), c.expected);
    }
    if (saved)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

namespace {

// Every entry under `root`, links not followed: its type, and its size when
// it is a regular file.
std::map<std::string, std::string> tree(const fs::path& root)
{
    // Keyed by the path relative to root, so two snapshots compare equal only if the same entries,
    // types and file sizes are there.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Reports a link as a link; the plain status would describe its target, such as a device.
        const fs::file_status status = entry.symlink_status();
        std::string what = std::to_string(static_cast<int>(status.type()));
        // Asking a FIFO or a link to a device for its size would throw, so only regular files are
        // measured.
        if (fs::is_regular_file(status))
            what += ":" + std::to_string(entry.file_size());
        entries[fs::relative(entry.path(), root).string()] = what;
    }
    return entries;
}

} // namespace

// Drafts are read after every unlock and the journal at every opening: files
// planted in their place must fail at once (a blocking read would hang this
// test) and leave everything where it was.
TEST(VaultTest, HostileDraftsAndJournalsFailPromptlyAndLeaveTheDrawerAlone)
{
    enum class Place { draft, journal };
    struct Case {
        const char* label;
        Place place;
        std::function<void(const fs::path&)> plant;
        // Left empty for journals, whose outcome is checked in a separate branch and never calls
        // it.
        std::function<bool(const Error&)> draftError; // a journal always means an unknown set-aside drawer
    };
    // Keeps the write ends open for the whole test. A blocking read of a FIFO waits for data as
    // long as a writer exists; without a writer, it is already the blocking open that waits.
    std::vector<FileIO::Descriptor> writers;
    auto fifo = [](const fs::path& p) { ASSERT_TRUE(test::makeFifo(p)); };
    auto fifoWithWriter = [&](const fs::path& p) { ASSERT_TRUE(test::makeFifo(p, &writers.emplace_back())); };
    // 64 shifted left by 30 is 68,719,476,736 bytes. The file is sparse and takes almost no room
    // on disk, but reading it whole into memory would not end well.
    auto sparse = [](const fs::path& p) { ASSERT_TRUE(test::makeSparseFile(p, std::uintmax_t{64} << 30)); };
    auto unreadableFile = [](const Error& e) { return e.is<FileError>(FileError::Code::fileReadCorruptFile); };
    // The sparse draft is a regular file, so it gets past the check that stops links and FIFOs and
    // is refused for its size as a sealed box.
    auto malformedBox = [](const Error& e) { return e.is<CryptoError>(CryptoError::Code::incorrectParameterSize); };

    const std::vector<Case> cases = {
        {"64 GiB sparse draft", Place::draft, sparse, malformedBox},
        {"link to /dev/zero as draft", Place::draft, [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         unreadableFile},
        {"FIFO as draft", Place::draft, fifo, unreadableFile},
        {"FIFO with a writer as draft", Place::draft, fifoWithWriter, unreadableFile},
        {"FIFO as journal", Place::journal, fifo, {}},
        {"FIFO with a writer as journal", Place::journal, fifoWithWriter, {}},
        {"directory as journal", Place::journal, [](const fs::path& p) { fs::create_directory(p); }, {}},
        {"link to /dev/zero as journal",
         Place::journal,
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Drawer d;
        openAndShut(d);
        const SecretBytes key = *d.storedKey();
        // The journal's place comes from RestoreIntent. The draft gets a number, a UUID and the
        // usual ending, so that files() takes it for a real draft.
        const fs::path planted =
            c.place == Place::journal
                ? RestoreIntent::location(d.folder).value()
                : d.folder / "drafts" / ("00000000000000000001-" + Uuid::random().upper() + ".sealed");
        fs::create_directories(planted.parent_path());
        c.plant(planted);
        // Taken after planting, so the planted entry is part of what must stay unchanged.
        const auto before = tree(d.dir.path());

        auto vault = d.vault();
        auto queue = vault->open();
        if (c.place == Place::journal) {
            ASSERT_FALSE(queue.ok());
            ASSERT_TRUE(isVaultError(queue.error(), VaultError::Code::restoreInterrupted))
                << queue.error().description();
            // A journal that cannot be read cannot say which copy was set aside, so the error
            // carries a placeholder name beside the drawer.
            EXPECT_EQ(queue.error().as<VaultError>()->url, d.dir / "pelk-replaced-unknown");
            EXPECT_FALSE(vault->isOpen());
            EXPECT_EQ(d.admitted(), 0);
        } else {
            ASSERT_OK(queue);
            // A bad draft does not stop the drawer from opening. It is still listed, and only
            // reading it fails.
            Result<VaultDrafts> drafts = queue->draftStore();
            ASSERT_OK(drafts);
            EXPECT_EQ(*drafts->files(), std::vector<fs::path>{planted});
            Result<Bytes> read = drafts->read(planted);
            ASSERT_FALSE(read.ok());
            EXPECT_TRUE(c.draftError(read.error())) << read.error().description();
            (void)queue->shut();
        }
        // Taken after shut(), so files that exist only while the database is open must be gone
        // again.
        EXPECT_EQ(tree(d.dir.path()), before);
        EXPECT_EQ(*d.storedKey(), key);
    }
}

// Under a lenient umask too, the drawer folder and the folders made above it
// are the owner's alone, as are the drafts folder and the files inside.
TEST(VaultTest, FoldersAndFilesTheDrawerMakesAreTheOwnersAlone)
{
    Drawer d;
    const fs::path nested = d.dir / "moved" / "here" / "pelk";
    // With this mask, a folder made with default permissions would come out as 0755, open to
    // others for reading. The mask belongs to the whole process, so it is put back before the
    // first ASSERT can leave the test.
    const mode_t before = ::umask(022);
    auto vault = d.vault(nested);
    Result<OpenedVault> opened = vault->open();
    ::umask(before);
    ASSERT_OK(opened);
    // Three levels made by a single opening: "pelk", "here" and "moved". The mask 07777 also rules
    // out set-id and sticky bits.
    for (const fs::path& folder : {nested, nested.parent_path(), nested.parent_path().parent_path()}) {
        SCOPED_TRACE(folder.string());
        struct stat st { };
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    // Runs before shut(), so files kept only while the database is open are looked at too. Group
    // and others must have no permission at all; the owner's bits are left open, since folders and
    // files differ there.
    for (const auto& entry : fs::directory_iterator(nested)) {
        SCOPED_TRACE(entry.path().string());
        struct stat st { };
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    (void)opened->shut();
}

// A process killed in a durable write beside the drawer (a restore's
// journal, say) leaves its work file there; the next opening's clean-up
// removes it, and leaves a live writer's, the drawer and everything else.
TEST(VaultTest, OpeningRemovesTheWorkFilesOfWritersThatDiedBesideTheDrawer)
{
    Drawer d;
    openAndShut(d);
    const std::string prefix(DurableFile::partialPrefix);
    // The prefix followed by a UUID is the shape of a real work file; one is planted beside the
    // drawer and one inside it.
    const fs::path dead = d.dir / (prefix + Uuid::random().upper());
    const fs::path deadInside = d.folder / (prefix + Uuid::random().upper());
    const fs::path live = d.dir / (prefix + Uuid::random().upper());
    // Has the prefix but no UUID after it, so it is somebody's own file and must stay.
    const fs::path other = d.dir / (prefix + "notes.txt");
    for (const fs::path& file : {dead, deadInside, live, other})
        test::writeFile(file, "{\"phase\":");
    // A lock held through this descriptor plays the live writer, and it has to last until the
    // clean-up has run.
    const int holder = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    auto vault = d.vault();
    auto opened = vault->open();
    ASSERT_OK(opened);
    // Opening only hands out the clean-up; it runs when the returned task is called, here directly
    // on the test's thread. The callback answers false whenever it is asked.
    opened->cleanupTask([] { return false; })();
    (void)opened->shut();
    ::close(holder);

    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(deadInside));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    // The result is a temporary, so this last opening is dropped again as soon as the check is
    // done.
    EXPECT_TRUE(vault->open().ok()) << "the drawer opens as before";
}

} // namespace vaultTest
