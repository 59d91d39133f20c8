/*
 * Exercises a store of encrypted draft files in the drafts folder of a drawer. write() seals a
 * payload into a new file whose name starts with the time, files() lists the drafts in name order,
 * read() opens one, and consume() or isolate() takes it off the list. Each file is bound to the
 * drawer's key and to its own file name, so a copy under another name or key does not open.
 * Several tests plant files by hand to show which ones are listed, refused or left alone.
 */
#include "core/Platform/Crypto.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/VaultDrafts.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestSupport.h"

#include <sys/stat.h>

namespace vaultDraftsTest {

using namespace pelk;
namespace fs = std::filesystem;

namespace {

// Uses lstat, so a symbolic link reports its own mode. If the call fails the zeroed struct gives
// mode 0, which fails the comparisons made here.
mode_t modeOf(const fs::path& p)
{
    struct stat st { };
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// A 32-byte key of one repeated byte, so a different fill gives a different drawer key.
SecretBytes keyOf(std::uint8_t fill) { return SecretBytes(Bytes(32, fill)); }

bool isCryptoError(const Error& e) { return e.is<CryptoError>(); }

} // namespace

TEST(VaultDraftsTest, ListingANeverUsedDrawerFindsNothingAndCreatesNothing)
{
    test::TempDir dir;
    VaultDrafts drafts(dir / "pelk", keyOf(1), SystemClock::shared());
    EXPECT_EQ(drafts.directory(), dir / "pelk" / "drafts");
    // A missing folder counts as an empty list and not as an error, and neither the constructor
    // nor this call may create it.
    Result<std::vector<fs::path>> files = drafts.files();
    ASSERT_OK(files);
    EXPECT_TRUE(files->empty());
    EXPECT_FALSE(fs::exists(dir / "pelk"));
}

TEST(VaultDraftsTest, WritesSealedDraftsListedInWritingOrderAndReadBack)
{
    test::TempDir dir;
    // A fixed time makes the name predictable: 1700000000.123456 seconds is 1700000000123456
    // microseconds, padded to 20 digits.
    test::ManualClock clock{Date{1700000000.123456}};
    VaultDrafts drafts(dir / "pelk", keyOf(1), clock);

    Result<fs::path> first = drafts.write(asBytes("first payload"));
    ASSERT_OK(first);
    // One microsecond is the smallest step the name can show, and it is enough to sort the second
    // draft after the first.
    clock.advance(0.000001);
    Result<fs::path> second = drafts.write(asBytes("second"));
    ASSERT_OK(second);

    const std::string name = first->filename().string();
    // 20 digits and a dash make 21, the upper-case UUID adds 36 and ".sealed" adds 7.
    EXPECT_EQ(name.size(), 64u);
    EXPECT_EQ(name.substr(0, 21), "00001700000000123456-");
    EXPECT_TRUE(name.ends_with(".sealed"));
    // Sealing adds 28 bytes, so the 13-byte payload makes a 41-byte file.
    EXPECT_EQ(fs::file_size(*first), std::string("first payload").size() + 28);
    EXPECT_EQ(modeOf(*first), 0600u);
    EXPECT_EQ(modeOf(drafts.directory()), 0700u);

    Result<std::vector<fs::path>> files = drafts.files();
    ASSERT_OK(files);
    EXPECT_EQ(*files, (std::vector<fs::path>{*first, *second}));

    Result<Bytes> payload = drafts.read(*first);
    ASSERT_OK(payload);
    EXPECT_EQ(asText(*payload), "first payload");

    ASSERT_OK(drafts.consume(*first));
    EXPECT_FALSE(fs::exists(*first));
    files = drafts.files();
    ASSERT_OK(files);
    EXPECT_EQ(*files, (std::vector<fs::path>{*second}));
}

TEST(VaultDraftsTest, EmptyPayloadIsTwentyEightBytesAndReadsBackEmpty)
{
    test::TempDir dir;
    VaultDrafts drafts(dir / "pelk", keyOf(1), SystemClock::shared());
    Result<fs::path> draft = drafts.write({});
    ASSERT_OK(draft);
    EXPECT_EQ(fs::file_size(*draft), 28u);
    Result<Bytes> payload = drafts.read(*draft);
    ASSERT_OK(payload);
    EXPECT_TRUE(payload->empty());
}

TEST(VaultDraftsTest, WriterAndReaderShareOneBound)
{
    test::TempDir dir;
    VaultDrafts drafts(dir / "pelk", keyOf(1), SystemClock::shared());

    const Bytes largest = test::patternBytes(VaultDrafts::largestPayloadBytes);
    Result<fs::path> draft = drafts.write(largest);
    ASSERT_OK(draft);
    // Ties the two limits together: the largest payload must seal to exactly the largest size the
    // reader accepts.
    EXPECT_EQ(fs::file_size(*draft), VaultDrafts::largestSealedBytes);
    Result<Bytes> payload = drafts.read(*draft);
    ASSERT_OK(payload);
    EXPECT_TRUE(*payload == largest);

    Result<fs::path> over = drafts.write(test::patternBytes(VaultDrafts::largestPayloadBytes + 1));
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().is<CryptoError>(CryptoError::Code::incorrectParameterSize)) << over.error().description();
    // The refused write must leave no draft behind, so the list still holds just the first one.
    EXPECT_EQ(*drafts.files(), std::vector<fs::path>{*draft});

    // Files the writer could have made are read and fail to open; one byte
    // more is refused as malformed, as a box too short is.
    struct Case {
        const char* label;
        std::uintmax_t size;
        CryptoError::Code code;
    };
    for (const Case& c :
         {Case{"largest sealed size", VaultDrafts::largestSealedBytes, CryptoError::Code::authenticationFailure},
          Case{"one byte more", VaultDrafts::largestSealedBytes + 1, CryptoError::Code::incorrectParameterSize}}) {
        SCOPED_TRACE(c.label);
        // The name has the form the writer uses, so size and content are what decide the result.
        const fs::path planted = drafts.directory() / ("00000000000000000001-" + Uuid::random().upper() + ".sealed");
        ASSERT_TRUE(test::makeSparseFile(planted, c.size));
        // At the limit the file is read and fails authentication, because its content was never
        // sealed. One byte above it, the size alone is refused, hence the different code.
        Result<Bytes> read = drafts.read(planted);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is<CryptoError>(c.code)) << read.error().description();
    }
}

TEST(VaultDraftsTest, DraftsThatAreNotThisDrawersOwnFailWithCryptoError)
{
    test::TempDir dir;
    VaultDrafts drafts(dir / "pelk", keyOf(1), SystemClock::shared());
    VaultDrafts foreign(dir / "other", keyOf(2), SystemClock::shared());
    Result<fs::path> mine = drafts.write(asBytes("mine"));
    Result<fs::path> theirs = foreign.write(asBytes("theirs"));
    ASSERT_OK(mine);
    ASSERT_OK(theirs);

    struct Case {
        const char* label;
        fs::path path;
    };
    // Another valid-looking name, another drawer's draft, flipped bytes, a
    // truncated box.
    const fs::path renamed = drafts.directory() / ("00000000000000000001-" + Uuid::random().upper() + ".sealed");
    // Same key and same bytes as the original. Only the name differs, and since the name is part
    // of the authenticated data the box no longer opens.
    fs::copy_file(*mine, renamed);
    const fs::path copied = drafts.directory() / theirs->filename();
    // Keeps its file name, so here it is the key that does not match.
    fs::copy_file(*theirs, copied);
    const fs::path flipped = drafts.directory() / ("00000000000000000002-" + Uuid::random().upper() + ".sealed");
    {
        std::string bytes = test::readFile(*mine);
        // Changes one bit inside the 32-byte file that the 4-byte payload makes.
        bytes[14] = static_cast<char>(bytes[14] ^ 1);
        test::writeFile(flipped, bytes);
    }
    const fs::path truncated = drafts.directory() / ("00000000000000000003-" + Uuid::random().upper() + ".sealed");
    // One byte shorter than the 28 bytes an empty payload takes, so it cannot be a whole box.
    test::writeFile(truncated, std::string(27, 'x'));

    for (const Case& c : {Case{"renamed", renamed}, Case{"other drawer", copied}, Case{"altered", flipped},
                          Case{"truncated", truncated}}) {
        SCOPED_TRACE(c.label);
        Result<Bytes> payload = drafts.read(c.path);
        ASSERT_FALSE(payload.ok());
        EXPECT_TRUE(isCryptoError(payload.error())) << payload.error().description();
    }

    // Isolating keeps the bytes and appends ".unreadable" to the name, which takes the file off
    // the list.
    ASSERT_OK(drafts.isolate(copied));
    EXPECT_FALSE(fs::exists(copied));
    EXPECT_TRUE(fs::exists(copied.string() + ".unreadable"));
    Result<std::vector<fs::path>> files = drafts.files();
    ASSERT_OK(files);
    EXPECT_EQ(std::count(files->begin(), files->end(), copied), 0);
    // The folder held five drafts: the original and four planted ones. One is now isolated.
    // Listing does not open files, so the other unreadable ones still appear.
    EXPECT_EQ(files->size(), 4u);
}

TEST(VaultDraftsTest, HiddenAndIsolatedFilesAreNeverListed)
{
    test::TempDir dir;
    VaultDrafts drafts(dir / "pelk", keyOf(1), SystemClock::shared());
    Result<fs::path> draft = drafts.write(asBytes("x"));
    ASSERT_OK(draft);
    // Ends in ".sealed" like a real draft, so a check of the ending alone would list it.
    test::writeFile(drafts.directory() / ".partial-leftover.sealed", "x");
    test::writeFile(drafts.directory() / "00000000000000000001-A.sealed.unreadable", "x");
    test::writeFile(drafts.directory() / "notes.txt", "x");

    Result<std::vector<fs::path>> files = drafts.files();
    ASSERT_OK(files);
    EXPECT_EQ(*files, (std::vector<fs::path>{*draft}));
}

TEST(VaultDraftsTest, IsolatingOverAnExistingUnreadableNameFailsAndKeepsTheDraft)
{
    test::TempDir dir;
    VaultDrafts drafts(dir / "pelk", keyOf(1), SystemClock::shared());
    Result<fs::path> draft = drafts.write(asBytes("x"));
    ASSERT_OK(draft);
    test::writeFile(draft->string() + ".unreadable", "earlier");

    // A plain POSIX rename would replace the earlier file without a word, so isolate() has to
    // refuse when the name is taken.
    EXPECT_FALSE(drafts.isolate(*draft).ok());
    EXPECT_TRUE(fs::exists(*draft));
    EXPECT_EQ(test::readFile(draft->string() + ".unreadable"), "earlier");
}

TEST(VaultDraftsTest, ReadFailuresOtherThanCryptoPassThrough)
{
    test::TempDir dir;
    VaultDrafts drafts(dir / "pelk", keyOf(1), SystemClock::shared());
    Result<Bytes> missing = drafts.read(drafts.directory() / "gone.sealed");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error())) << missing.error().description();

    Result<fs::path> draft = drafts.write(asBytes("payload"));
    ASSERT_OK(draft);
    // Keeps the sealed bytes in memory before the file is deleted, so that the override can serve
    // them.
    const Bytes sealed = [&] {
        const std::string text = test::readFile(*draft);
        return Bytes(text.begin(), text.end());
    }();
    fs::remove(*draft);
    // The lambda holds draft and sealed by reference, so drafts must not read through it once they
    // are gone.
    drafts.setReadOverride([&](const fs::path& p) -> Result<Bytes> {
        if (p == *draft)
            return sealed;
        return PosixError(EIO, "read", p.string());
    });
    // The override replaces reading the file but not opening the box. The path must still be the
    // original one, because its name is checked along with the bytes.
    Result<Bytes> fromOverride = drafts.read(*draft);
    ASSERT_OK(fromOverride);
    EXPECT_EQ(asText(*fromOverride), "payload");
    Result<Bytes> failing = drafts.read(drafts.directory() / "other.sealed");
    ASSERT_FALSE(failing.ok());
    // The code from the override reaches the caller unchanged and is not turned into a
    // CryptoError.
    EXPECT_EQ(posixCode(failing.error()), EIO);
}

TEST(VaultDraftsTest, WriteFailsWhenTheDraftsFolderCannotBeMade)
{
    test::TempDir dir;
    fs::create_directory(dir / "pelk");
    // A regular file takes the folder's name, so the folder cannot be created there.
    test::writeFile(dir / "pelk" / "drafts", "a file in the way");
    VaultDrafts drafts(dir / "pelk", keyOf(1), SystemClock::shared());
    Result<fs::path> draft = drafts.write(asBytes("x"));
    EXPECT_FALSE(draft.ok());
}

TEST(VaultDraftsTest, AdditionalDataBindsPurposeVersionAndName)
{
    const std::string name = "00001700000000123456-" + Uuid::random().upper() + ".sealed";
    const Bytes aad = VaultDrafts::additionalData(name);
    // The 22 bytes are the purpose label, 19 of them, and the three of "|1|". With a 64-byte name
    // the total is 86.
    EXPECT_EQ(aad.size(), 22 + name.size());
    EXPECT_EQ(asText(aad), std::string(label(VaultKeyPurpose::draftStash)) + "|1|" + name);
}

} // namespace vaultDraftsTest
