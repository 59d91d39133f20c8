#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Restore/StagedRestore.h"
#include "core/Vault/RestoreIntent.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string_view>

namespace pelk {

class DatabaseQueue;
class Vault;

// Staging a drawer beside the live one and swapping it in under the restore
// journal. Works over a `Vault` (its folder, keys, schema, clock and restore
// hooks) that outlives it; the journal that a crashed commit leaves behind is
// resolved by the next `Vault::open()`.
class VaultRestore {
public:
    // Receives the staged drawer's open queue before the swap.
    using PrepareStaged = std::function<Status(DatabaseQueue&)>;
    using IsCancelled = std::function<bool()>;
    using Progress = std::function<void(std::int64_t, std::int64_t)>;

    // Stages a portable archive; the restore layer cannot read one itself,
    // so its caller hands the portable importer in.
    using ImportPortable = std::function<Result<std::shared_ptr<StagedRestore>>(
        const Vault& vault, const std::filesystem::path& archive, std::string_view password,
        const std::set<Uuid>& avoiding, const IsCancelled& isCancelled, const Progress& progress)>;

    explicit VaultRestore(Vault& vault, ImportPortable importPortable = {})
        : m_vault(vault), m_importPortable(std::move(importPortable))
    {
    }

    // Stages the drawer of an archive file beside this one, without touching
    // this drawer. `avoiding` and `progress` serve portable documents only.
    Result<std::shared_ptr<StagedRestore>>
    prepareRestore(const std::filesystem::path& archive, std::string_view password, const std::set<Uuid>& avoiding = {},
                   const IsCancelled& isCancelled = {}, const Progress& progress = {});
    // Stages an empty drawer with a new root key, for starting over.
    Result<std::shared_ptr<StagedRestore>> prepareEmpty();
    // Swaps the staged drawer and its key in under the restore journal. Only
    // on a `Vault` that holds no root key; blocks up to `drainTimeout`
    // seconds for the drawer's connections to end, so run it off the main
    // thread. Fails with nothing changed before the old drawer moves; after
    // that the next `open()` finishes or rolls back.
    Result<RestoreReport> commit(const std::shared_ptr<StagedRestore>& staged, bool replacedWasOpen = true,
                                 double drainTimeout = 10, const PrepareStaged& prepare = {});

    // Flushes every file and folder of a staged tree; a symbolic link (or
    // anything but files and folders) fails it.
    static Status syncStaged(const std::filesystem::path& directory);

private:
    Result<RestoreReport> commitDrained(StagedRestore& staged, bool replacedWasOpen, const PrepareStaged& prepare,
                                        bool& swapping);

    Vault& m_vault;
    ImportPortable m_importPortable;
};

} // namespace pelk
