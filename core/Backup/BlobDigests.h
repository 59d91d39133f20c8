#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <functional>
#include <vector>

namespace pelk {

class CardRepository;

// What a digest run found: attachments whose blob digest is now stored, and
// those left without one because their blob is missing or damaged.
struct BlobDigestReport {
    std::vector<Uuid> recorded;
    std::vector<Uuid> missing; // the blob file does not exist
    std::vector<Uuid> damaged; // the blob exists but does not open and verify

    friend bool operator==(const BlobDigestReport&, const BlobDigestReport&) = default;
};

// Fills in the missing blob digests of a drawer's attachments before a
// backup, so the backup can tell a changed blob from an unchanged one.
namespace BlobDigests {

// The digest of an attachment's sealed blob after a full verification.
using Verify = std::function<Result<Bytes>(const Uuid& attachment)>;
using CancellationTest = std::function<bool()>;

// The two repository operations a run needs, so it can work on any
// repository connection its caller holds.
struct Store {
    // Attachments with no recorded digest, oldest first.
    std::function<Result<std::vector<Uuid>>()> attachmentsWithoutDigest;
    // Stores one digest, in a write of its own.
    std::function<Status(ByteView digest, const Uuid& attachment)> recordBlobDigest;
};

// Verifies each attachment without a digest and stores what `verify`
// returns. A blob file that does not exist lands in `missing`, a crypto or
// blob-format failure in `damaged`; both keep a NULL digest and are tried
// again by the next run. Cancellation fails with DatabaseCopyError::cancelled
// (digests stored so far stay); any other failure ends the run.
Result<BlobDigestReport> record(const Store& store, const Verify& verify, const CancellationTest& isCancelled = {});
// The same over a card repository: each digest is stored in a write of the
// repository's queue.
Result<BlobDigestReport> record(CardRepository& repository, const Verify& verify,
                                const CancellationTest& isCancelled = {});

} // namespace BlobDigests

} // namespace pelk
