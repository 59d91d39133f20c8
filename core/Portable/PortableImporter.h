#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/TransferSpace.h"
#include "core/Platform/Uuid.h"
#include "core/Restore/StagedRestore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string_view>

namespace pelk {

class Vault;

// Turns a portable archive into a complete drawer staged beside the one in
// use, under a fresh root key, for the restore commit to swap in or discard.
// Nothing of the drawer in use changes; a refused archive leaves no staging
// folder, record or blob behind.
namespace PortableImporter {

using IsCancelled = std::function<bool()>;
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// What tests replace: the volume's free space and the source of new ids.
struct Seams {
    TransferSpace::CapacityProbe capacity = TransferSpace::volumeCapacity;
    std::function<Uuid()> newID = [] { return Uuid::random(); };
};

// Every attachment gets a new id, never one of the document's or of
// `avoiding`. Runs on the caller's (worker) thread.
Result<std::shared_ptr<StagedRestore>> prepare(const Vault& vault, const std::filesystem::path& archive,
                                               std::string_view password, const std::set<Uuid>& avoiding,
                                               const IsCancelled& isCancelled = {}, const Progress& progress = {},
                                               const Seams& seams = {});

} // namespace PortableImporter

} // namespace pelk
