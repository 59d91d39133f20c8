/*
 * Writes and reads the record of a snapshot's attachments as JSON. Encoding sorts copies of the
 * lists by id, so records with the same distinct ids in another order give the same text. Decoding
 * does not compare ids across the lists or test the sizes: staging a snapshot does both before it
 * relies on them.
 */
#include "core/Backup/SnapshotRefs.h"

#include "core/Backup/BackupJson.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

#include <algorithm>

namespace pelk {

namespace {

// Upper-case hexadecimal text sorts as the bytes do.
std::vector<Uuid> sorted(std::vector<Uuid> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

std::set<Uuid> SnapshotRefs::ids() const
{
    // The set folds repeats: an id in both `missing` and `blobs` counts once, and the set is then
    // smaller than the three lists together. Staging uses that difference to find repeats.
    std::set<Uuid> all(missing.begin(), missing.end());
    all.insert(damaged.begin(), damaged.end());
    for (const Blob& blob : blobs)
        all.insert(blob.id);
    return all;
}

std::string SnapshotRefs::encoded() const
{
    // Sorting pointers leaves this const record in its own order and copies no blob.
    std::vector<const Blob*> order;
    for (const Blob& blob : blobs)
        order.push_back(&blob);
    std::stable_sort(order.begin(), order.end(), [](const Blob* a, const Blob* b) { return a->id < b->id; });
    Json blobList = Json::array();
    for (const Blob* blob : order)
        blobList.push_back({{"digest", blob->digest}, {"id", blob->id.upper()}, {"size", blob->size}});
    const Json object = {{"blobs", std::move(blobList)},
                         {"damaged", BackupJson::uuids(sorted(damaged))},
                         {"missing", BackupJson::uuids(sorted(missing))}};
    return dumpJson(object);
}

Result<SnapshotRefs> SnapshotRefs::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json object, JsonMember::parseObject(text));
    SnapshotRefs refs;
    PELK_TRY_ASSIGN(const Json* list, BackupJson::requiredArray(object, "blobs"));
    for (const Json& element : *list) {
        // One bad element fails the whole decode, so a caller gets either the full list or an
        // error.
        if (!element.is_object())
            return DecodingError::typeMismatch("blobs", "an object");
        Blob blob;
        PELK_TRY_ASSIGN(blob.digest, JsonMember::required(element, "digest", JsonMember::text));
        PELK_TRY_ASSIGN(blob.id, JsonMember::required(element, "id", JsonMember::uuid));
        PELK_TRY_ASSIGN(blob.size, JsonMember::required(element, "size", JsonMember::int64));
        refs.blobs.push_back(std::move(blob));
    }
    PELK_TRY_ASSIGN(refs.damaged, BackupJson::requiredUuids(object, "damaged"));
    PELK_TRY_ASSIGN(refs.missing, BackupJson::requiredUuids(object, "missing"));
    return refs;
}

} // namespace pelk
