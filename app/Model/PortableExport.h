#pragma once

#include "app/Model/PortableExportJob.h"

#include "core/Database/SourceConnections.h"
#include "core/Platform/Time.h"
#include "core/Restore/VaultRestore.h"

#include <filesystem>

namespace pelk {

// Export jobs backed by the portable exporter: each one admits itself to
// the drawer and works in a "pelk-portable-" folder under `temporaryRoot`.
// The clock outlives every job.
MakePortableExportJob makePortableExportJob(SourceConnections::Registry connections, const Clock& clock,
                                            std::filesystem::path temporaryRoot);

// The portable importer, as restore staging takes it.
VaultRestore::ImportPortable portableImport();

} // namespace pelk
