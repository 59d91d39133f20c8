/*
 * Gives Vault its database copying and removal by passing both calls straight on to free
 * functions.
 */
#include "core/Vault/DatabaseCopy.h"
#include "core/Vault/Vault.h"

namespace pelk {

Result<DatabaseCopy> Vault::copyDatabase(const std::filesystem::path& directory, const SecretBytes& passphrase,
                                         const std::filesystem::path& destination, std::int32_t pagesPerStep,
                                         const CopyCancellationTest& isCancelled)
{
    // Without pelk:: the name would find this member first and recurse.
    return pelk::copyDatabase(directory, passphrase, destination, pagesPerStep, isCancelled);
}

void Vault::removeDatabase(const std::filesystem::path& url) { pelk::removeDatabase(url); }

} // namespace pelk
