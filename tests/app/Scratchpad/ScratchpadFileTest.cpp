// The scratchpad's sealed file: where it lies, what a load makes of every
// kind of file, that unreadable bytes are moved aside and never replaced,
// and that a save stores its key before it writes.
#include "app/Scratchpad/ScratchpadFile.h"

#include "core/Platform/Crypto.h"
#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/KeyManager.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <limits>

namespace pelk::scratchpadFileTest {
namespace {

using test::MemoryKeychain;
using test::TempDir;

// Every ScratchpadFile made by the fixture reads this as its clock, so the name of a file moved
// aside is known in advance. Month, day, hour, minute and second are all below 10, which makes the
// tests also check the zero padding of the name.
const QDateTime fixedTime(QDate(2026, 3, 7), QTime(9, 5, 4));

// The member order matters: file is built by make() in its initialiser, and make() uses dir and
// keychain, so both must be declared above it.
struct Fixture {
    TempDir dir;
    MemoryKeychain keychain;
    ScratchpadFile file = make();

    // Each call gives a new value over the same folder and keychain, holding no key yet. Tests
    // load through a second one when the load has to ask the keychain instead of using a key that
    // file already holds.
    ScratchpadFile make()
    {
        ScratchpadFile f = ScratchpadFile::live(keychain, dir / "pelk", "vault-root-key");
        f.now = [] { return fixedTime; };
        return f;
    }
    // Needs an earlier save, since that is what stores the key. If the read fails or finds
    // nothing, the expectation fails and an empty key comes back, so nothing empty is
    // dereferenced.
    SecretBytes key()
    {
        auto read = file.readKey();
        EXPECT_TRUE(read && *read);
        return read && *read ? **read : SecretBytes();
    }
    // Writes a box straight to the file's path without going through save or encode, so a test can
    // plant contents that open correctly under a key but do not make a page. An ASSERT_OK that
    // fails here leaves only this helper, not the test that called it.
    void writeSealed(const SecretBytes& with, std::string_view json)
    {
        auto sealed = Crypto::seal(with, ByteView(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
        ASSERT_OK(sealed);
        test::writeFile(file.url, std::string_view(reinterpret_cast<const char*>(sealed->data()), sealed->size()));
    }
    // The stamp is fixedTime written out: 7 March 2026, 09:05:04 becomes "2026-03-07 090504", with
    // no colons in the time.
    std::filesystem::path setAsidePath() const { return dir / "pelk scratchpad unreadable 2026-03-07 090504"; }
};

TEST(ScratchpadFileTest, LivesBesideTheDrawerWithAKeyOfItsOwn)
{
    Fixture f;
    EXPECT_EQ(f.file.url, f.dir / "pelk scratchpad");
    // A trailing slash must not change the place. The parent_path of "pelk/" is "pelk" itself, so
    // taking the parent without dropping the slash would put the file inside the drawer's folder
    // instead of beside it.
    EXPECT_EQ(ScratchpadFile::location(f.dir / "pelk/"), f.dir / "pelk scratchpad");
    // Building the value and working out its path ask the keychain nothing; the key is first
    // needed by the save below.
    EXPECT_EQ(f.keychain.totalCalls(), 0);
    ASSERT_OK(f.file.save({QStringLiteral("x"), 1}));
    // The account handed to live() gets the suffix ".scratchpad", so the scratchpad's key is an
    // item apart. The unsuffixed account must stay empty, or a save here could overwrite the
    // vault's own key.
    EXPECT_TRUE(f.keychain.item(std::string(KeyManager::defaultService), "vault-root-key.scratchpad"));
    EXPECT_FALSE(f.keychain.item(std::string(KeyManager::defaultService), "vault-root-key"));
}

TEST(ScratchpadFileTest, PagesRoundTrip)
{
    // The caret is stored as given, not fitted to the text: -1 and 1,000,000 come back unchanged
    // for a page of a few characters. The two limits catch a detour through a double, which would
    // round 9223372036854775807 up to 9223372036854775808.
    const std::int64_t extremes[] = {0, -1, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max(), 1'000'000};
    Fixture f;
    for (std::int64_t caret : extremes) {
        SCOPED_TRACE(caret);
        // The text mixes what an encoding could damage: non-ASCII letters, an emoji outside the
        // basic plane, a tab, quotes that JSON must escape, and both \n and \r\n, which must not
        // be normalised.
        const ScratchpadFile::Page page{QStringLiteral("línea 1\n\t😀 \"quoted\"\r\n"), caret};
        ASSERT_OK(f.file.save(page));
        const auto loaded = f.file.load();
        ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Page>(loaded));
        EXPECT_EQ(std::get<ScratchpadFile::Page>(loaded), page);
    }
    struct stat info { };
    ASSERT_EQ(::stat(f.file.url.c_str(), &info), 0);
    // Only the owner may read or write the file. The mask drops the file type bits that st_mode
    // also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ScratchpadFileTest, EverySaveTakesAFreshNonce)
{
    Fixture f;
    // The same page is saved twice under the same key, so a fresh nonce is what makes the two
    // files differ.
    const ScratchpadFile::Page empty;
    ASSERT_OK(f.file.save(empty));
    const Bytes first = test::readBytes(f.file.url);
    ASSERT_OK(f.file.save(empty));
    const Bytes second = test::readBytes(f.file.url);
    EXPECT_NE(first, second);
    // Sealing adds a fixed number of bytes to the encoded page, so the two files differ in content
    // but not in length.
    EXPECT_EQ(first.size(), ScratchpadFile::sealOverhead + ScratchpadFile::encode(empty).size());
    EXPECT_EQ(first.size(), second.size());
    // Only the file itself is left: no work file of the replacement.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(f.dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(ScratchpadFileTest, NoFileIsAnEmptyPageWithOrWithoutAKey)
{
    for (bool withKey : {false, true}) {
        SCOPED_TRACE(withKey);
        Fixture f;
        if (withKey)
            ASSERT_OK(KeyManager(f.keychain, std::string(KeyManager::defaultService), "vault-root-key.scratchpad")
                          .store(SecretBytes(Bytes(32, 7))));
        // Counted after the key is planted, so an equal count after the load shows that it added
        // no key in either case.
        const std::size_t items = f.keychain.itemCount();
        const auto loaded = f.file.load();
        ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Page>(loaded));
        EXPECT_EQ(std::get<ScratchpadFile::Page>(loaded), ScratchpadFile::Page{});
        EXPECT_EQ(f.keychain.itemCount(), items);
        EXPECT_FALSE(std::filesystem::exists(f.file.url));
    }
}

TEST(ScratchpadFileTest, UnreachableFileOrKeyIsUnavailableAndTouchesNothing)
{
    struct Case {
        const char* name;
        bool lockKeychain;
        bool folderAtPath;
        bool fileExists;
    };
    // The first row shows that a failed key read is reported even where no file exists: it must
    // not pass for an empty page. The last row leaves the keychain open and makes the file read
    // itself fail.
    const Case cases[] = {
        {"key read fails, no file", true, false, false},
        {"key read fails, file present", true, false, true},
        {"a folder at the path", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.fileExists)
            ASSERT_OK(f.file.save({QStringLiteral("kept"), 0}));
        if (c.folderAtPath)
            std::filesystem::create_directory(f.file.url);
        f.keychain.setLocked(c.lockKeychain);
        // As the next launch reads it: the value that saved holds its key.
        const auto loaded = f.make().load();
        ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Unavailable>(loaded));
        // A missing file counts as an empty page elsewhere, so an Unavailable must carry a
        // different error.
        EXPECT_FALSE(isNoSuchFile(std::get<ScratchpadFile::Unavailable>(loaded).error));
        EXPECT_FALSE(std::filesystem::exists(f.setAsidePath()));
        EXPECT_EQ(std::filesystem::exists(f.file.url), c.fileExists || c.folderAtPath);
    }
}

TEST(ScratchpadFileTest, UnreadableFilesAreMovedAsideIntact)
{
    const SecretBytes otherKey(Bytes(32, 0x42));
    struct Case {
        const char* name;
        // Puts the bad file in place and, where a case needs it, a key. It runs before the bytes
        // and the keychain items are recorded, so the checks compare the load with what was
        // planted.
        std::function<void(Fixture&)> plant;
    };
    const Case cases[] = {
        {"27 bytes",
         [](Fixture& f) {
             // Saved first so that the keychain holds a key. Without it the load would meet a
             // missing key, which is the last case, and the short file would not be what is
             // tested.
             ASSERT_OK(f.file.save({}));
             test::writeFile(f.file.url, std::string(27, 'x'));
         }},
        {"another key",
         [&](Fixture& f) {
             ASSERT_OK(f.file.save({}));
             // The JSON is a valid page, so the wrong key alone makes the file unreadable.
             f.writeSealed(otherKey, R"({"text":"a","caret":0})");
         }},
        {"one byte changed",
         [](Fixture& f) {
             ASSERT_OK(f.file.save({QStringLiteral("abc"), 1}));
             Bytes bytes = test::readBytes(f.file.url);
             // Flips one bit and keeps the length, so only the seal's own check can notice the
             // change.
             bytes[14] ^= 1;
             test::writeFile(f.file.url, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
         }},
        {"no caret",
         [](Fixture& f) {
             // From here to "not JSON" the box is sealed with the right key and opens. What is
             // refused is the content: a missing member, a member of the wrong type, or text that
             // does not parse.
             ASSERT_OK(f.file.save({}));
             f.writeSealed(f.key(), R"({"text":"a"})");
         }},
        {"caret as text",
         [](Fixture& f) {
             ASSERT_OK(f.file.save({}));
             f.writeSealed(f.key(), R"({"text":"a","caret":"1"})");
         }},
        {"text as number",
         [](Fixture& f) {
             ASSERT_OK(f.file.save({}));
             f.writeSealed(f.key(), R"({"text":1,"caret":0})");
         }},
        {"not JSON",
         [](Fixture& f) {
             ASSERT_OK(f.file.save({}));
             f.writeSealed(f.key(), "text");
         }},
        {"a valid file whose key is gone",
         [](Fixture& f) {
             // The file itself is intact. A keychain that answers "no such key" leads to moving
             // the file aside, while one that cannot answer gives Unavailable and leaves the file
             // where it is.
             ASSERT_OK(f.file.save({QStringLiteral("abc"), 1}));
             ASSERT_OK(KeyManager(f.keychain, std::string(KeyManager::defaultService), "vault-root-key.scratchpad")
                           .deleteProtectedData());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.plant(f);
        const Bytes planted = test::readBytes(f.file.url);
        const std::size_t items = f.keychain.itemCount();
        // As the next launch reads it: the value that saved holds its key.
        const auto loaded = f.make().load();
        ASSERT_TRUE(std::holds_alternative<ScratchpadFile::SetAside>(loaded));
        EXPECT_EQ(std::get<ScratchpadFile::SetAside>(loaded).path, f.setAsidePath());
        EXPECT_FALSE(std::filesystem::exists(f.file.url));
        EXPECT_EQ(test::readBytes(f.setAsidePath()), planted);
        // A load never makes a key.
        EXPECT_EQ(f.keychain.itemCount(), items);
    }
}

TEST(ScratchpadFileTest, ExtraMembersAreIgnored)
{
    Fixture f;
    ASSERT_OK(f.file.save({}));
    // The members also stand in another order than in the other planted pages, and one unknown
    // member is nested, so reading must go by name and skip whole values.
    f.writeSealed(f.key(), R"({"font":"mono","caret":3,"text":"abcdef","more":{"x":[1,2]}})");
    const auto loaded = f.file.load();
    ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Page>(loaded));
    EXPECT_EQ(std::get<ScratchpadFile::Page>(loaded), (ScratchpadFile::Page{QStringLiteral("abcdef"), 3}));
}

// The fixed clock gives both files the same target name. The second move must fail with EEXIST,
// and the load then reports Unavailable and leaves the second file at its own path, so both
// contents survive.
TEST(ScratchpadFileTest, ASecondSetAsideInTheSameSecondNeverReplacesTheFirst)
{
    Fixture f;
    test::writeFile(f.file.url, "first unreadable file, long enough to be a box");
    ASSERT_TRUE(std::holds_alternative<ScratchpadFile::SetAside>(f.file.load()));
    test::writeFile(f.file.url, "second unreadable file, long enough to be a box");
    const auto second = f.file.load();
    ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Unavailable>(second));
    EXPECT_EQ(posixCode(std::get<ScratchpadFile::Unavailable>(second).error), EEXIST);
    EXPECT_EQ(test::readFile(f.setAsidePath()), "first unreadable file, long enough to be a box");
    EXPECT_EQ(test::readFile(f.file.url), "second unreadable file, long enough to be a box");
}

TEST(ScratchpadFileTest, SaveStoresItsKeyBeforeWriting)
{
    Fixture f;
    // The key cannot be stored, so nothing may be written: a file sealed with a key that no later
    // launch can find would be lost.
    f.keychain.failOperation(MemoryKeychain::Operation::add, KeychainStatus::alreadyExists);
    EXPECT_FALSE(f.file.save({QStringLiteral("x"), 0}).ok());
    EXPECT_FALSE(std::filesystem::exists(f.file.url));

    // A failing key read fails the save the same way.
    Fixture g;
    g.keychain.setLocked(true);
    EXPECT_FALSE(g.file.save({QStringLiteral("x"), 0}).ok());
    EXPECT_FALSE(std::filesystem::exists(g.file.url));
}

TEST(ScratchpadFileTest, MissingParentFoldersAreMade)
{
    Fixture f;
    ScratchpadFile file = f.file;
    // Two levels are missing, so creating just the direct parent would not be enough.
    file.url = f.dir / "deeper" / "still" / "pelk scratchpad";
    ASSERT_OK(file.save({QStringLiteral("y"), 1}));
    EXPECT_TRUE(std::holds_alternative<ScratchpadFile::Page>(file.load()));
}

// The key, once read or stored, is held by the value and its copies, so a
// later save asks no keyring: the one at quitting runs after the keyring may
// have stopped answering, or been called off.
TEST(ScratchpadFileTest, AKeyOnceReadOrStoredIsHeldForLaterSaves)
{
    for (const bool storedFirst : {true, false}) {
        SCOPED_TRACE(storedFirst ? "stored by the first save" : "read at load");
        Fixture f;
        // The key is stored through a value that is then dropped, so live holds none and has to
        // read it at its load.
        if (!storedFirst)
            ASSERT_OK(f.make().save({QStringLiteral("before"), 0}));
        const ScratchpadFile live = f.make();
        if (storedFirst)
            ASSERT_OK(live.save({QStringLiteral("first"), 0}));
        else
            ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Page>(live.load()));
        f.keychain.setLocked(true);
        // Copied after the key was obtained and the keychain locked, so the save below can only
        // work with the key carried over in the copy.
        const ScratchpadFile copy = live;
        ASSERT_OK(copy.save({QStringLiteral("typed since"), 5}));
        const auto loaded = live.load();
        ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Page>(loaded));
        EXPECT_EQ(std::get<ScratchpadFile::Page>(loaded).text, QStringLiteral("typed since"));
        // The counter-check: the keychain really is locked, so the saves and loads above did work
        // from the held key.
        EXPECT_TRUE(std::holds_alternative<ScratchpadFile::Unavailable>(f.make().load()))
            << "a value that never had the key asks the keyring";
    }
}

// Under scripts/run-tests (PELK_TEST_KEYRING=1), the real Secret Service.
TEST(ScratchpadFileTest, LiveFileKeepsItsKeyInTheSecretService)
{
    const char* flag = std::getenv("PELK_TEST_KEYRING");
    // The null check comes first because building a std::string from a null pointer is undefined.
    if (!flag || std::string(flag) != "1")
        GTEST_SKIP() << "needs the private keyring of scripts/run-tests";
    TempDir dir;
    SecretServiceKeychain keychain;
    // A random account keeps this run from meeting an item left in the keyring by another run.
    const std::string account = "test-" + Uuid::random().upper();
    const ScratchpadFile file = ScratchpadFile::live(keychain, dir / "pelk", account);
    ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Page>(file.load()));
    ASSERT_OK(file.save({QStringLiteral("kept in the keyring"), 4}));
    const auto key = KeyManager(keychain, std::string(KeyManager::defaultService), account + ".scratchpad").rootKey();
    ASSERT_OK(key);
    ASSERT_TRUE(key->has_value());
    // Opening the file with the key read back from the keyring shows that the stored key is the
    // one that sealed it.
    const auto plain = Crypto::open(**key, test::readBytes(file.url));
    ASSERT_OK(plain);
    // A new value holds no key, so this load has to fetch it from the Secret Service.
    const auto reloaded = ScratchpadFile::live(keychain, dir / "pelk", account).load();
    ASSERT_TRUE(std::holds_alternative<ScratchpadFile::Page>(reloaded));
    EXPECT_EQ(std::get<ScratchpadFile::Page>(reloaded).text, QStringLiteral("kept in the keyring"));
}

} // namespace
} // namespace pelk::scratchpadFileTest
