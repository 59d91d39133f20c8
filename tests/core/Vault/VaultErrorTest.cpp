/*
 * Pins the exact wording of vault errors and how they wrap other errors. Descriptions are compared
 * as whole strings, both on VaultError itself and after conversion to the general Error type. The
 * rest covers how a drawer's path is worked out from the path of its preserved copy, and how
 * asVaultKeyFailure() wraps key errors but lets others through.
 */
#include "core/Platform/Keychain.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/VaultError.h"
#include "tests/doubles/TestSupport.h"

#include <cerrno>

namespace vaultErrorTest {

using namespace pelk;

TEST(VaultErrorTest, DescriptionsAreExact)
{
    // Shared by the cases that carry a cause, so its text shows where each message places the
    // cause.
    const Error underlying = GenericError("disk I/O error");
    struct Case {
        VaultError error;
        std::string text;
    };
    // The folder case passes "/d/pelk/" and expects "/d/pelk", so a trailing slash is dropped from
    // the message.
    const Case cases[] = {
        {VaultError::keyMissingForExistingVault("/d/pelk/vault.sqlite"),
         "the vault at /d/pelk/vault.sqlite exists but its key is not in the keyring"},
        {VaultError::databaseMissingForExistingVault("/d/pelk/vault.sqlite"),
         "the drawer next to /d/pelk/vault.sqlite has files in it but the database itself is missing"},
        {VaultError::cannotDecrypt(underlying), "the vault could not be decrypted: disk I/O error"},
        {VaultError::corrupted(underlying), "the vault is corrupted: disk I/O error"},
        {VaultError::databaseUnavailable(underlying), "the database is temporarily unavailable: disk I/O error"},
        {VaultError::directoryCreation("/d/pelk/", underlying),
         "cannot create vault directory at /d/pelk: disk I/O error"},
        {VaultError::legacyRestoreAside("/d/pelk-replaced-1"),
         "the drawer is missing; its preserved copy is at /d/pelk-replaced-1"},
        {VaultError::restorePostponed(3),
         "the restore was put off because 3 connection(s) to the drawer were still open; nothing was changed, "
         "and it can be tried again"},
        {VaultError::restoredKeyNotPutBack("vault-root-key.aside", underlying),
         "the restore was undone but the vault's key could not be put back: disk I/O error. A copy of it is in "
         "the keyring under the account vault-root-key.aside."},
        {VaultError::notOpen(), "the vault is not open"},
        {VaultError::openDuringRestore(), "the vault has to be closed before an archive can be restored over it"},
        {VaultError::restoreAlreadyUsed(), "that unpacked archive has already been used or discarded"},
        {VaultError::restoreInProgress(), "a restore is in progress"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.description(), c.text);
        // Wrapping in Error must keep the wording, since callers may hold just the wrapped form.
        EXPECT_EQ(Error(c.error).description(), c.text);
    }
}

TEST(VaultErrorTest, RestoreInterruptedNamesTheDrawerBeforeTheLastMarker)
{
    struct Case {
        std::string aside;
        std::string drawer;
    };
    // The cut is made at the last "-replaced-", so "a-replaced-b-replaced-c" gives "a-replaced-b".
    // A name without the marker, such as "pelk-old", falls back to its parent folder. A trailing
    // slash is ignored.
    const Case cases[] = {
        {"/home/u/data/pelk-replaced-2024-05-01T10-00-00Z", "/home/u/data/pelk"},
        {"/home/u/data/a-replaced-b-replaced-c", "/home/u/data/a-replaced-b"},
        {"/home/u/data/pelk-old", "/home/u/data"},
        {"/home/u/data/pelk-replaced-1/", "/home/u/data/pelk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aside);
        const VaultError e = VaultError::restoreInterrupted(c.aside);
        EXPECT_EQ(VaultError::drawerOfAside(c.aside), std::filesystem::path(c.drawer));
        // The message prints the preserved path without a trailing slash, so the expected text
        // loses it too.
        std::string aside = c.aside;
        if (aside.back() == '/')
            aside.pop_back();
        EXPECT_EQ(e.description(), "restore interrupted; drawer: " + c.drawer + ", preserved drawer: " + aside);
    }
}

TEST(VaultErrorTest, KeyCaseReadsExactlyAsTheCarriedKeyError)
{
    // One key error with a detail text, one without, and two that take no arguments.
    const VaultKeyError keyErrors[] = {
        VaultKeyError::keychain(KeychainStatus::locked, "Cannot get secret of a locked object"),
        VaultKeyError::keychain(KeychainStatus::noCollection),
        VaultKeyError::missingEntitlement(),
        VaultKeyError::malformedKey(),
    };
    for (const VaultKeyError& k : keyErrors) {
        const Error wrapped = asVaultKeyFailure(k);
        // Has to be an ASSERT, because the lines below dereference the VaultError and its optional
        // keyError.
        ASSERT_TRUE(wrapped.is<VaultError>(VaultError::Code::key));
        ASSERT_TRUE(wrapped.as<VaultError>()->keyError.has_value());
        EXPECT_EQ(wrapped.as<VaultError>()->keyError->code, k.code);
        // The wrapper adds no words of its own, so a key failure reads the same at either level.
        EXPECT_EQ(wrapped.description(), k.description());
    }
    // A detail text follows the status after a colon. Without one, as in the next check, the
    // status text stands alone.
    EXPECT_EQ(VaultKeyError::keychain(KeychainStatus::locked, "Cannot get secret of a locked object").description(),
              "the keyring collection is locked: Cannot get secret of a locked object");
    EXPECT_EQ(VaultKeyError::keychain(KeychainStatus::noCollection).description(),
              "the keyring service has no default keyring");
    EXPECT_EQ(VaultKeyError::missingEntitlement().description(), "pelk may not use its keyring items");
    EXPECT_EQ(VaultKeyError::malformedKey().description(), "the stored root key is not 32 bytes");

    // Anything else passes through unchanged.
    const Error other = posixError(EIO, "read");
    // An I/O error is not a key error, so it keeps its own type and does not become a VaultError.
    EXPECT_TRUE(asVaultKeyFailure(other).is<PosixError>());
}

} // namespace vaultErrorTest
