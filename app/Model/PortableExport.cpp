/*
 * Joins the portable exporter and importer to the interfaces the application works with. The
 * factory's closure reads the drawer into an exporter, wraps it as a job and hands it over;
 * approvals and the final write then go to that same exporter. Importing keeps no state and is one
 * forwarded call.
 */
#include "app/Model/PortableExport.h"

#include "core/Portable/PortableExporter.h"
#include "core/Portable/PortableImporter.h"

namespace pelk {

namespace {

class ExporterJob final : public PortableExportJob {
public:
    explicit ExporterJob(std::unique_ptr<PortableExporter> exporter) : m_exporter(std::move(exporter)) { }

    std::vector<PortableAttachmentFailure> failures() const override { return m_exporter->failures(); }
    Status approveFailures(const std::vector<PortableAttachmentFailure>& approved) override
    {
        return m_exporter->approveFailures(approved);
    }
    std::int64_t missingCount() const override { return m_exporter->missingCount(); }
    Status write(const std::filesystem::path& destination, const std::string& password, const IsCancelled& isCancelled,
                 const Progress& progress) override
    {
        return m_exporter->write(destination, password, isCancelled, progress);
    }

private:
    // Owned by the job, so the failures approved in one call and the write that follows meet the
    // same exporter.
    std::unique_ptr<PortableExporter> m_exporter;
};

} // namespace

MakePortableExportJob makePortableExportJob(SourceConnections::Registry connections, const Clock& clock,
                                            std::filesystem::path temporaryRoot)
{
    // The closure owns the registry and the folder path and can be called again for further jobs,
    // but it holds the clock by reference only.
    return [connections = std::move(connections), &clock, temporaryRoot = std::move(temporaryRoot)](
               const BackupSource& source,
               const PortableExportJob::IsCancelled& isCancelled) -> Result<std::unique_ptr<PortableExportJob>> {
        // A failed read ends here with its error, so no job exists without a working exporter.
        PELK_TRY_ASSIGN(std::unique_ptr<PortableExporter> exporter,
                        PortableExporter::create(source, connections, clock, temporaryRoot, isCancelled));
        return std::unique_ptr<PortableExportJob>(std::make_unique<ExporterJob>(std::move(exporter)));
    };
}

VaultRestore::ImportPortable portableImport()
{
    return [](const Vault& vault, const std::filesystem::path& archive, std::string_view password,
              const std::set<Uuid>& avoiding, const VaultRestore::IsCancelled& isCancelled,
              const VaultRestore::Progress& progress) {
        return PortableImporter::prepare(vault, archive, password, avoiding, isCancelled, progress);
    };
}

} // namespace pelk
