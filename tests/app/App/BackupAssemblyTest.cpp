/*
 * Checks how BackupAssembly names its folders, ledger files and accounts, and how its Destinations
 * object decides where a backup goes. That object is built from three callables: one reads the
 * writer's id from the keyring, one makes the local destination for that id, and an optional one
 * yields an offsite destination or null. The tests pass lambdas over local variables for these, so
 * their counters show when a callable runs and which result is kept between calls.
 */
#include "app/App/BackupAssembly.h"

#include "core/Platform/Keychain.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace backupAssemblyTest {

using namespace pelk;

namespace {

// Destinations is a template over the destination type, so a struct with a name is enough to tell
// the results apart.
struct Destination {
    std::string name;
};
using Destinations = BackupAssembly::Destinations<Destination>;

// A keyring that refuses until told otherwise, and counts the asking.
struct WriterKeyring {
    bool refuses = false;
    int asked = 0;
    Uuid id = Uuid::random();
    Result<Uuid> read()
    {
        ++asked;
        if (refuses)
            return KeychainError(KeychainStatus::locked, "interaction not allowed");
        return id;
    }
};

} // namespace

TEST(BackupAssemblyTest, NamesAndPlacesBesideTheDrawer)
{
    const std::filesystem::path parent = "/data/pelk";
    const Uuid writer = *Uuid::parse("0a1b2c3d-0000-4000-8000-00000000abcd");
    EXPECT_EQ(BackupAssembly::backupsFolder(parent), parent / "pelk Backups");
    // The id is parsed from lower case but appears in the file name in upper case; on a
    // case-sensitive file system another case would give the same writer a second ledger.
    EXPECT_EQ(BackupAssembly::ledger(parent, writer),
              parent / "pelk Backup Ledgers" / "0A1B2C3D-0000-4000-8000-00000000ABCD.json");
    EXPECT_EQ(BackupAssembly::writerAccount("vault-root-key"), "vault-root-key.backup-writer-id");
    EXPECT_EQ(BackupAssembly::keysAccount("vault-root-key"), "vault-root-key.backup-keys");
    EXPECT_EQ(BackupAssembly::offsiteDefaultsKey("vault-root-key"), "vault-root-key.offsite-backup");
    const BackupAssembly::Policy policy;
    EXPECT_EQ(policy.quitBudget, 3);
    EXPECT_EQ(policy.escalateAfter, 3 * 24 * 3600);
    EXPECT_EQ(policy.verificationRunsPerDay, 4);
}

TEST(BackupAssemblyTest, OneLocalDestinationMadeOnceAndAnsweredAgain)
{
    WriterKeyring keyring;
    int made = 0;
    std::optional<Uuid> madeFor;
    const Destinations destinations([&] { return keyring.read(); },
                                    [&](const Uuid& writer) {
                                        ++made;
                                        madeFor = writer;
                                        return std::make_shared<Destination>(Destination{"local"});
                                    },
                                    {});
    const auto first = destinations();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(madeFor, keyring.id);
    // The copy is taken after the first call, so it must carry the destination already made:
    // calling it neither asks the keyring nor runs the maker again, and both counts stay at 1.
    const auto copy = destinations; // the scheduler holds a copy of the same function
    const auto second = copy();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], first[0]) << "the same object";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(keyring.asked, 1);
}

TEST(BackupAssemblyTest, WithAReachableOffsiteFolderThisComputersComesFirst)
{
    WriterKeyring keyring;
    bool reachable = true;
    const auto offsite = std::make_shared<Destination>(Destination{"offsite"});
    // The offsite lambda reads reachable by reference, so a change made after construction shows
    // in the next call. A null result is left out of the list, not added as a null entry.
    const Destinations destinations([&] { return keyring.read(); },
                                    [](const Uuid&) { return std::make_shared<Destination>(Destination{"local"}); },
                                    [&] { return reachable ? offsite : nullptr; });
    auto both = destinations();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->name, "local");
    EXPECT_EQ(both[1], offsite);
    reachable = false;
    EXPECT_EQ(destinations().size(), 1u) << "asked afresh on every call";
}

TEST(BackupAssemblyTest, AKeyringThatRefusesThenGrants)
{
    WriterKeyring keyring;
    keyring.refuses = true;
    const Destinations destinations([&] { return keyring.read(); },
                                    [](const Uuid&) { return std::make_shared<Destination>(Destination{"local"}); },
                                    {});
    EXPECT_TRUE(destinations().empty());
    EXPECT_TRUE(destinations().empty());
    EXPECT_EQ(keyring.asked, 2) << "tried again on every call";
    keyring.refuses = false;
    ASSERT_EQ(destinations().size(), 1u);
    EXPECT_EQ(destinations().size(), 1u);
    // Two refused calls and the first granted one make three; the call after the grant uses what
    // was kept.
    EXPECT_EQ(keyring.asked, 3);
}

} // namespace backupAssemblyTest
