/*
 * Exports a drawer in two passes over its attachments. Creation copies and captures the database,
 * then decrypts each attachment that is not missing to take the digest of its plaintext; write
 * decrypts the present ones again while streaming them into the archive. Attachments that cannot
 * be read collect in m_failures, and write refuses to start until approveFailures has marked them
 * missing. The blobs are read from the source drawer itself, so the hold on them has to last as
 * long as the exporter. The exportDrawer functions run both phases in one call.
 */
#include "core/Portable/PortableExporter.h"

#include "core/Portable/PortableFiles.h"

#include "core/Archive/PortableArchive.h"
#include "core/Attachments/AttachmentKeyring.h"
#include "core/Attachments/BlobReader.h"
#include "core/Backup/DatabaseCopy.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/BackupError.h"
#include "core/Model/DrawerFiles.h"
#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/FileTree.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultError.h"

namespace pelk {

namespace fs = std::filesystem;

PortableExporter::PortableExporter(BackupSource source, std::shared_ptr<SourceConnections::Admission> admission,
                                   std::shared_ptr<AttachmentHold> hold, VaultTemporary temporary)
    : m_source(std::move(source))
    , m_admission(std::move(admission))
    , m_hold(std::move(hold))
    , m_temporary(std::move(temporary))
{
}

// The admission goes last, so the drawer still counts this exporter as present until its work
// folder has been discarded.
PortableExporter::~PortableExporter()
{
    if (m_hold)
        m_hold->release();
    if (m_temporary)
        m_temporary->discard();
    if (m_admission)
        m_admission->release();
}

Result<std::unique_ptr<PortableExporter>> PortableExporter::create(const BackupSource& source,
                                                                   const SourceConnections::Registry& connections,
                                                                   const Clock& clock, const fs::path& temporaryParent,
                                                                   const IsCancelled& isCancelled)
{
    // Calling an empty std::function throws, so an absent callback is replaced by one that never
    // cancels.
    const IsCancelled cancelled = isCancelled ? isCancelled : IsCancelled([] { return false; });
    // The store is needed to hold blobs and tell missing ones; the root key yields both the
    // database passphrase and the key that unwraps content keys.
    if (!source.attachments || source.rootKey.empty())
        return VaultError::notOpen();

    std::shared_ptr<SourceConnections::Admission> admission = connections.forFolder(source.directory)->admit();
    // Nothing has been acquired at this point, so a refusal can return without undoing anything.
    if (!admission)
        return BackupError::cancelled();
    // Which attachments the copy will list is not known yet, so everything is held until the copy
    // is done. Holding later would leave a gap in which a listed blob could go.
    std::shared_ptr<AttachmentHold> hold = source.attachments->holdAll();
    auto temporary = VaultTemporary::create(source.directory, temporaryParent, VaultTemporary::portablePrefix);
    // No exporter exists yet whose destructor could clean up, so the hold and the admission are
    // released by hand.
    if (!temporary) {
        hold->release();
        admission->release();
        return std::move(temporary).error();
    }
    // From here the exporter's destructor gives everything back.
    std::unique_ptr<PortableExporter> exporter(
        new PortableExporter(source, std::move(admission), std::move(hold), std::move(temporary).value()));
    const fs::path scratch = exporter->m_temporary->directory();
    exporter->m_document.exportedAt = clock.now().toMillis();

    PELK_TRY(PortableFiles::makeOwnerOnlyDirectory(scratch));

    PELK_TRY_ASSIGN(const SecretBytes passphrase, Vault::databasePassphrase(source.rootKey));
    PELK_TRY_ASSIGN(const DatabaseCopy copy, copyDatabase(connections, source.directory, passphrase,
                                                          scratch / std::string(DrawerFiles::database),
                                                          DatabaseCopy::defaultPagesPerStep, cancelled));
    // The finished copy fixes the set of attachments to export, and the hold shrinks to just
    // those.
    std::set<Uuid> copied;
    for (const auto& [id, digest] : copy.attachments)
        copied.insert(id);
    exporter->m_hold->narrow(copied);

    {
        PELK_TRY_ASSIGN(std::shared_ptr<DatabaseQueue> queue, Vault::openDatabase(copy.url, source.rootKey));
        // The result is checked only after the queue is closed, so the copy is closed whether the
        // capture worked or failed.
        auto captured =
            queue->read([&](Database& db) { return capture(db, [&clock] { return clock.now().toMillis(); }); });
        (void)queue->close();
        PELK_TRY(captured);
        exporter->m_document = std::move(captured->document);
        exporter->m_wrappedKeys = std::move(captured->wrappedKeys);
    }

    for (PortableDocument::Card& card : exporter->m_document.cards) {
        for (PortableDocument::Attachment& attachment : card.attachments) {
            if (cancelled())
                return BackupError::cancelled();
            // A missing attachment keeps its record but gets no digest, in line with the rule that
            // sha256 is set exactly when the content is present.
            if (source.attachments->isMissing(attachment.id)) {
                attachment.contentState = std::string(PortableDocument::missingState);
                continue;
            }
            auto digest = exporter->plaintextDigest(attachment, cancelled);
            if (digest) {
                attachment.sha256 = std::move(digest).value();
                continue;
            }
            // One unreadable attachment does not stop the loop, so the caller learns of all of
            // them at once. It stays marked present without a digest until it is approved.
            // Cancellation and limits come back as other errors and end the creation.
            Error failure = exporter->classify(attachment, std::move(digest).error(), cancelled);
            if (!failure.is<PortableAttachmentFailure>())
                return failure;
        }
    }
    // An open failure is a present attachment without a digest, which the document's rules do not
    // allow. Validation is then left to write, which runs it after the approvals.
    if (exporter->m_failures.empty())
        PELK_TRY(exporter->m_document.validate());
    // A drawer without attachments does not reach the check in the loop, and a cancellation may
    // also arrive during the last digest. Returning here destroys the exporter and undoes its
    // work.
    if (cancelled())
        return BackupError::cancelled();
    return exporter;
}

// Counts attachments that were missing at creation together with those approved as lost since: two
// of the first and one of the second give 3.
std::int64_t PortableExporter::missingCount() const
{
    std::int64_t count = 0;
    for (const PortableDocument::Card& card : m_document.cards)
        for (const PortableDocument::Attachment& a : card.attachments)
            if (a.contentState == PortableDocument::missingState)
                ++count;
    return count;
}

// Besides turning the error into a failure, this records it in m_failures, which is what makes
// later writes refuse.
Error PortableExporter::classify(const PortableDocument::Attachment& attachment, Error error,
                                 const IsCancelled& isCancelled)
{
    // A read cut short by cancellation may report some other error, so the callback is asked
    // before the error is looked at.
    if (isCancelled())
        return BackupError::cancelled();
    // These pass through unrecorded, so neither can be approved away as the loss of one
    // attachment.
    if (isCancellation(error) || error.is<PortableError>(PortableError::Code::limit))
        return error;
    PortableAttachmentFailure failure(attachment.id, attachment.fileName, error.description());
    m_failures.push_back(failure);
    return failure;
}

// All ids are checked before anything changes. With failures A and B, approving A and C fails on C
// and leaves A open as well; approving A alone succeeds, but write still refuses because of B. An
// approved id is no longer a current failure, so naming it a second time fails.
Status PortableExporter::approveFailures(const std::vector<PortableAttachmentFailure>& approved)
{
    std::set<Uuid> ids;
    for (const PortableAttachmentFailure& f : approved)
        ids.insert(f.id);
    for (const Uuid& id : ids) {
        if (std::none_of(m_failures.begin(), m_failures.end(),
                         [&](const PortableAttachmentFailure& f) { return f.id == id; }))
            return PortableError::invalid("unrecognized loss approval");
    }
    m_approved.insert(ids.begin(), ids.end());
    for (PortableDocument::Card& card : m_document.cards) {
        for (PortableDocument::Attachment& a : card.attachments) {
            // A failure found during write concerns an attachment that was digested at creation,
            // so the old digest must be cleared along with the state.
            if (m_approved.count(a.id)) {
                a.contentState = std::string(PortableDocument::missingState);
                a.sha256.reset();
            }
        }
    }
    std::erase_if(m_failures, [&](const PortableAttachmentFailure& f) { return m_approved.count(f.id) != 0; });
    return success();
}

// Derives the wrapping key from the root key, opens the attachment's content key with it and hands
// the decrypted blob to `consume` in chunks. A failure returned by `consume` comes back through
// the same Status as a failure to read, so a caller that must tell them apart has to keep track
// itself, as write does.
Status PortableExporter::readPlaintext(const PortableDocument::Attachment& attachment, const IsCancelled& isCancelled,
                                       const std::function<Status(ByteView)>& consume) const
{
    if (isCancelled())
        return BackupError::cancelled();
    const auto wrapped = m_wrappedKeys.find(attachment.id);
    if (wrapped == m_wrappedKeys.end())
        return AttachmentStoreError::missingKey(attachment.id);
    PELK_TRY_ASSIGN(const SecretBytes wrapping,
                    KeyManager::derive(VaultKeyPurpose::attachmentWrapping, m_source.rootKey));
    PELK_TRY_ASSIGN(Bytes opened, Crypto::open(wrapping, wrapped->second));
    const SecretBytes contentKey(opened);
    // The opened key also sits in an ordinary buffer, which is wiped as soon as contentKey has
    // been made from it.
    secureWipe(opened.data(), opened.size());
    // The blob is taken from the source drawer, not from the work folder, which has only the
    // database copy.
    const fs::path blob = m_source.directory / std::string(DrawerFiles::attachments) / attachment.id.upper();
    PELK_TRY(BlobReader::read(blob, contentKey, attachment.byteSize, isCancelled, consume, BlobDigest::skip));
    return success();
}

// Hashes chunk by chunk, so the plaintext is not gathered here as a whole. A read that fails
// midway yields the error and no digest.
Result<std::string> PortableExporter::plaintextDigest(const PortableDocument::Attachment& attachment,
                                                      const IsCancelled& isCancelled) const
{
    Sha256 hash;
    PELK_TRY(readPlaintext(attachment, isCancelled, [&hash](ByteView chunk) -> Status {
        hash.update(chunk);
        return success();
    }));
    PELK_TRY_ASSIGN(const Digest sum, hash.finish());
    return hexEncode(sum);
}

Status PortableExporter::write(const fs::path& destination, std::string_view password, const IsCancelled& isCancelled,
                               const Progress& progress)
{
    const IsCancelled cancelled = isCancelled ? isCancelled : IsCancelled([] { return false; });
    const Progress report = progress ? progress : Progress([](std::int64_t, std::int64_t) {});
    if (cancelled())
        return BackupError::cancelled();
    // Only the first open failure is returned; the full list is in failures().
    if (!m_failures.empty())
        return m_failures.front();
    // Approvals may have changed content states since creation, and creation skips this check
    // while failures are open.
    PELK_TRY(m_document.validate());
    PELK_TRY_ASSIGN(const Bytes json, m_document.encoded());
    if (json.size() > static_cast<std::size_t>(PortableLimits::jsonBytes))
        return PortableError::limit("JSON larger than 64 MiB");
    // The exporter reads its own output as an importer would.
    PELK_TRY(PortableDocument::decode(json));

    std::vector<VaultArchive::Entry> entries;
    // Every entry states its size and digest before any content is streamed, which is why the
    // attachments were digested at creation. The document comes first, then the attachments card
    // by card.
    entries.push_back({std::string(VaultArchive::documentName), static_cast<std::int64_t>(json.size()),
                       PortableDocument::digest(json)});
    // Holds pointers into m_document, which must not change until writePortable returns. The
    // classify call in the stream touches only m_failures.
    std::map<Uuid, const PortableDocument::Attachment*> present;
    std::int64_t total = 0;
    for (const PortableDocument::Card& card : m_document.cards) {
        for (const PortableDocument::Attachment& a : card.attachments) {
            if (!a.isPresent())
                continue;
            if (!a.sha256)
                return PortableError::invalid("present attachment has no checksum");
            entries.push_back({std::string(VaultArchive::attachmentPrefix) + a.id.upper(), a.byteSize, *a.sha256});
            present.emplace(a.id, &a);
            total += a.byteSize;
        }
    }
    // Announces the total before the first chunk. Progress counts attachment plaintext only, not
    // the JSON: attachments of 300 and 700 bytes give a total of 1000.
    report(0, total);

    std::int64_t done = 0;
    const VaultArchive::PortableStream stream = [&](const VaultArchive::Entry& entry,
                                                    const VaultArchive::PortableSink& sink) -> Status {
        if (entry.name == VaultArchive::documentName) {
            // The last piece is cut to what remains: 10 bytes in chunks of 4 would go out as 4, 4
            // and 2.
            for (std::size_t at = 0; at < json.size(); at += VaultArchive::chunkBytes)
                PELK_TRY(sink(ByteView(json).subspan(at, std::min(VaultArchive::chunkBytes, json.size() - at))));
            return success();
        }
        if (cancelled())
            return BackupError::cancelled();
        const auto id = VaultArchive::attachmentID(entry.name);
        // A name that yields no id is treated like an id without a present attachment: both end at
        // the error below.
        const auto found = id ? present.find(*id) : present.end();
        if (found == present.end())
            return PortableError::invalid("attachment entry has no metadata");
        const PortableDocument::Attachment& attachment = *found->second;
        // Only a failure to read the attachment asks for its loss; one of
        // the archive (a full disk, a changed blob) ends the write as is.
        bool handingOver = false;
        Status read = readPlaintext(attachment, cancelled, [&](ByteView chunk) -> Status {
            // The flag is raised before the sink is called and lowered only once it succeeds. If
            // the sink fails on the third chunk, PELK_TRY leaves with the flag still up and the
            // error is returned unchanged; if the blob fails between the second and third, the
            // flag is down and the error goes to classify.
            handingOver = true;
            PELK_TRY(sink(chunk));
            handingOver = false;
            done += static_cast<std::int64_t>(chunk.size());
            report(done, total);
            return success();
        });
        if (read.ok() || handingOver)
            return read;
        return classify(attachment, std::move(read).error(), cancelled);
    };
    // The archive gets the same export time as the document inside it, and writing again reuses
    // that time.
    return VaultArchive::writePortable(entries, password, m_document.exportedAt, cancelled, stream, destination);
}

namespace PortableExport {

// The exporter lives until write has returned, so its work folder and hold last through the whole
// write and are given back on success and failure alike. An unreadable attachment found at
// creation surfaces as the error of write.
Status exportDrawer(const BackupSource& source, const SourceConnections::Registry& connections, const Clock& clock,
                    const fs::path& temporaryParent, const fs::path& destination, std::string_view password,
                    const PortableExporter::IsCancelled& isCancelled)
{
    PELK_TRY_ASSIGN(std::unique_ptr<PortableExporter> exporter,
                    PortableExporter::create(source, connections, clock, temporaryParent, isCancelled));
    return exporter->write(destination, password, isCancelled);
}

// Passes no cancel callback, so the export runs without asking the caller whether to stop.
Status exportDrawer(const OpenedVault& vault, std::shared_ptr<AttachmentStore> attachments,
                    const SourceConnections::Registry& connections, const Clock& clock, const fs::path& temporaryParent,
                    const fs::path& destination, std::string_view password)
{
    PELK_TRY_ASSIGN(const BackupSource source, BackupSource::make(vault, std::move(attachments)));
    return exportDrawer(source, connections, clock, temporaryParent, destination, password);
}

} // namespace PortableExport

} // namespace pelk
