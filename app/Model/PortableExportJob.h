#pragma once

#include "core/Backup/BackupSource.h"
#include "core/Platform/Error.h"
#include "core/Portable/PortableAttachmentFailure.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelk {

// One export of the drawer into a portable archive, as the portable exporter
// runs it: the whole drawer is read first; attachments it cannot read wait
// in `failures` until the user accepts their loss. Called from worker
// threads, one call at a time.
class PortableExportJob {
public:
    using IsCancelled = std::function<bool()>;
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    virtual ~PortableExportJob() = default;

    // Attachments that could not be read and were not approved yet.
    virtual std::vector<PortableAttachmentFailure> failures() const = 0;
    // The listed attachments go into the archive without their content.
    virtual Status approveFailures(const std::vector<PortableAttachmentFailure>& approved) = 0;
    // Attachments of the document whose content is missing.
    virtual std::int64_t missingCount() const = 0;
    // Seals the archive; fails with the first unapproved
    // `PortableAttachmentFailure` without writing.
    virtual Status write(const std::filesystem::path& destination, const std::string& password,
                         const IsCancelled& isCancelled, const Progress& progress) = 0;
};

// Reads the drawer of `source` into a new export job.
using MakePortableExportJob = std::function<Result<std::unique_ptr<PortableExportJob>>(
    const BackupSource& source, const PortableExportJob::IsCancelled& isCancelled)>;

} // namespace pelk
