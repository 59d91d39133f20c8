#include "core/Vault/Vault.h"

namespace pelk {

// Reading the drawer's restore journal and finishing or rolling back the
// restore it describes comes with the restore transaction; until then there
// is never a journal to resolve.
Result<std::optional<RestoreResolution>> Vault::resolveRestore()
{
    return std::optional<RestoreResolution>{};
}

} // namespace pelk
