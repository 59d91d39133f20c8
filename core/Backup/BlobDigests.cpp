/*
 * Goes through the attachments that have no digest, has each blob verified and stores the digest
 * that comes back. A missing or damaged blob is reported and the run goes on; other errors end it.
 * The list is read once at the start, so attachments added meanwhile wait for a later run.
 */
#include "core/Backup/BlobDigests.h"

#include "core/Backup/DatabaseCopyError.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/SystemError.h"
#include "core/Repository/CardRepository.h"

namespace pelk::BlobDigests {

namespace {

enum class Verdict { missing, damaged, fatal };

Verdict classify(const Error& error)
{
    if (isNoSuchFile(error))
        return Verdict::missing;
    if (error.is<CryptoError>() || error.is<ChunkedBlobError>())
        return Verdict::damaged;
    return Verdict::fatal;
}

} // namespace

Result<BlobDigestReport> record(const Store& store, const Verify& verify, const CancellationTest& isCancelled)
{
    PELK_TRY_ASSIGN(const std::vector<Uuid> pending, store.attachmentsWithoutDigest());
    BlobDigestReport report;
    for (const Uuid& id : pending) {
        // Checked before each blob, so a verification already under way is finished first. An
        // empty test means the run cannot be cancelled.
        if (isCancelled && isCancelled())
            return DatabaseCopyError::cancelled();
        // Joins verifying and storing into one Status, so an error from either step goes through
        // the same classification.
        Status stored = [&]() -> Status {
            PELK_TRY_ASSIGN(const Bytes digest, verify(id));
            return store.recordBlobDigest(digest, id);
        }();
        if (stored) {
            report.recorded.push_back(id);
            continue;
        }
        switch (classify(stored.error())) {
        case Verdict::missing:
            report.missing.push_back(id);
            break;
        case Verdict::damaged:
            report.damaged.push_back(id);
            break;
        case Verdict::fatal:
            // Digests stored earlier in the run remain, but the report listing them is dropped.
            return std::move(stored).error();
        }
    }
    return report;
}

Result<BlobDigestReport> record(CardRepository& repository, const Verify& verify, const CancellationTest& isCancelled)
{
    const Store store{
        [&repository] { return repository.attachmentsWithoutDigest(); },
        [&repository](ByteView digest, const Uuid& id) { return repository.recordBlobDigest(digest, id); },
    };
    return record(store, verify, isCancelled);
}

} // namespace pelk::BlobDigests
