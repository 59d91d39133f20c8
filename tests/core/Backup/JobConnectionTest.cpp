/*
 * Exercises the connection a backup job opens to a live drawer: its admission in the registry and
 * its proof of attachment blobs. Connecting must add exactly one admission, which comes back on
 * close or destruction, and a failed connect must leave none behind. The digest tests go through
 * the order of checks, from the wrapped key to the sealed file and its content.
 */
#include "core/Attachments/AttachmentKeyring.h"
#include "core/Attachments/BlobReader.h"
#include "core/Backup/DatabaseCopyError.h"
#include "core/Backup/JobConnection.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/SystemError.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/VaultError.h"
#include "tests/core/Backup/BackupJobFixture.h"

#include <cerrno>
#include <filesystem>

namespace jobConnectionTest {

using namespace pelk;
namespace fs = std::filesystem;

TEST(JobConnectionTest, ConnectCountsOneAdmissionUntilClosedOnce)
{
    test::LiveDrawer drawer;
    // The open drawer holds an admission of its own, so the tests compare with a starting count
    // and not with zero.
    const std::int64_t before = drawer.admitted();
    auto connection = drawer.source().connect(drawer.connections, SystemClock::shared());
    ASSERT_OK(connection);
    EXPECT_EQ(drawer.admitted(), before + 1);
    EXPECT_OK((*connection)->repository().revision());
    (*connection)->close();
    EXPECT_EQ(drawer.admitted(), before);
    (*connection)->close();
    // A second close must release nothing, or it would give back an admission that belongs to the
    // drawer.
    EXPECT_EQ(drawer.admitted(), before);
    connection->reset();
    // Destroying a connection that was closed already must not release a second time either.
    EXPECT_EQ(drawer.admitted(), before);
}

TEST(JobConnectionTest, DroppingTheConnectionReleasesItsAdmission)
{
    test::LiveDrawer drawer;
    const std::int64_t before = drawer.admitted();
    {
        // No close() here: leaving the scope destroys the connection, and that alone must return
        // the admission.
        auto connection = drawer.source().connect(drawer.connections, SystemClock::shared());
        ASSERT_OK(connection);
    }
    EXPECT_EQ(drawer.admitted(), before);
}

TEST(JobConnectionTest, FailedConnectLeavesTheCountAsItWas)
{
    test::LiveDrawer drawer;
    const std::int64_t before = drawer.admitted();

    BackupSource wrongKey = drawer.source();
    // Only the key is wrong, so the attempt fails on opening the database; an admission taken for
    // it must be returned.
    wrongKey.rootKey = Crypto::randomKey().value();
    auto refused = wrongKey.connect(drawer.connections, SystemClock::shared());
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is<VaultError>()) << refused.error().description();
    EXPECT_EQ(drawer.admitted(), before);

    // A drawer closed for a restore: nothing is admitted. (A registry of
    // its own, since the drawer's open connection would keep the drain from
    // finishing.)
    SourceConnections::Registry registry;
    auto connections = registry.forFolder(drawer.directory());
    // Nothing was admitted through this registry, so the drain succeeds without waiting.
    ASSERT_TRUE(connections->closeAndDrain(0));
    auto restoring = drawer.source().connect(registry, SystemClock::shared());
    ASSERT_FALSE(restoring.ok());
    EXPECT_EQ(restoring.error().description(), "a restore is in progress");
    EXPECT_EQ(connections->count(), 0);
}

TEST(JobConnectionTest, VerifiedDigestIsTheHashOfTheSealedFile)
{
    test::LiveDrawer drawer;
    const Uuid id = drawer.addAttachment("hello, backup");
    auto connection = drawer.source().connect(drawer.connections, SystemClock::shared());
    ASSERT_OK(connection);

    auto digest = (*connection)->verifiedBlobDigest(id, [] { return false; });
    ASSERT_OK(digest);
    // Hashes the file as sealed on disk, so the expected value is not the hash of "hello, backup".
    const Digest expected = Crypto::sha256(test::readBytes(drawer.blob(id))).value();
    EXPECT_EQ(*digest, Bytes(expected.begin(), expected.end()));

    // No wrapped key: refused before the file is looked at.
    const Uuid unknown = Uuid::random();
    auto missingKey = (*connection)->verifiedBlobDigest(unknown, [] { return false; });
    ASSERT_FALSE(missingKey.ok());
    // The unknown id has no file either, so this message shows that the key is looked up first.
    EXPECT_EQ(missingKey.error().description(), "no content key recorded for attachment " + unknown.upper());

    // One flipped byte fails the proof.
    Bytes bytes = test::readBytes(drawer.blob(id));
    bytes[bytes.size() / 2] ^= 0x01;
    test::writeFile(drawer.blob(id), std::string(bytes.begin(), bytes.end()));
    auto damaged = (*connection)->verifiedBlobDigest(id, [] { return false; });
    ASSERT_FALSE(damaged.ok());
    // Either type is accepted, because the test doesn't fix which check catches the flipped byte.
    EXPECT_TRUE(damaged.error().is<CryptoError>() || damaged.error().is<ChunkedBlobError>())
        << damaged.error().description();

    // The key is still recorded, so the lookup passes and the missing file itself is what fails.
    fs::remove(drawer.blob(id));
    auto missing = (*connection)->verifiedBlobDigest(id, [] { return false; });
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isNoSuchFile(missing.error())) << missing.error().description();
}

} // namespace jobConnectionTest
