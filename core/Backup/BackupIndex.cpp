#include "core/Backup/BackupIndex.h"

#include "core/Backup/BackupJson.h"
#include "core/Model/BackupError.h"
#include "core/Platform/Base64.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"

namespace pelk {

namespace {

// The index lies in the backup folder, which may be any disk and is not
// authenticated: it is read strictly (no deep nesting, no duplicate key, no
// huge string) within bounds far above any real one, so that a planted file
// costs a small multiple of its size in memory at most. A real index holds a
// generation (about 70 bytes, four values) per password change and, while a
// re-sealing runs, a UUID (39 bytes, one value) per snapshot of the folder,
// which thinning keeps to a few hundred: 100,000 snapshots and 10,000
// generations fit in 5 MB and 141,000 values.
constexpr std::size_t maximumIndexBytes = 8 * 1024 * 1024;
constexpr std::int64_t maximumIndexValues = 200000;

Result<BackupIndex::Generation> decodeGeneration(const Json& value)
{
    if (!value.is_object())
        return DecodingError::typeMismatch("generations", "an object");
    BackupIndex::Generation g;
    PELK_TRY_ASSIGN(g.generation, JsonMember::required(value, "generation", JsonMember::int64));
    PELK_TRY_ASSIGN(g.salt, JsonMember::required(value, "salt", JsonMember::base64));
    PELK_TRY_ASSIGN(g.rounds, BackupJson::requiredUInt32(value, "rounds"));
    return g;
}

Result<BackupIndex::Rewrap> decodeRewrap(const Json& value)
{
    if (!value.is_object())
        return DecodingError::typeMismatch("rewrapping", "an object");
    BackupIndex::Rewrap r;
    PELK_TRY_ASSIGN(r.from, JsonMember::required(value, "from", JsonMember::int64));
    PELK_TRY_ASSIGN(r.to, JsonMember::required(value, "to", JsonMember::int64));
    PELK_TRY_ASSIGN(r.done, BackupJson::requiredUuids(value, "done"));
    return r;
}

} // namespace

std::string BackupIndex::encoded() const
{
    Json generationList = Json::array();
    for (const Generation& g : generations)
        generationList.push_back({{"generation", g.generation}, {"rounds", g.rounds}, {"salt", base64Encode(g.salt)}});
    Json object = {{"currentGeneration", currentGeneration},
                   {"format", format},
                   {"generations", std::move(generationList)},
                   {"writerID", writerID.upper()}};
    if (rewrapping)
        object["rewrapping"] = {{"done", BackupJson::uuids(rewrapping->done)},
                                {"from", rewrapping->from},
                                {"to", rewrapping->to}};
    return dumpJson(object);
}

Result<BackupIndex> BackupIndex::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json object, BackupJson::parseObject(text, maximumIndexBytes, maximumIndexValues));
    BackupIndex index;
    PELK_TRY_ASSIGN(index.format, JsonMember::required(object, "format", JsonMember::int64));
    PELK_TRY_ASSIGN(index.writerID, JsonMember::required(object, "writerID", JsonMember::uuid));
    PELK_TRY_ASSIGN(const Json* list, JsonMember::required(object, "generations"));
    if (!list->is_array())
        return DecodingError::typeMismatch("generations", "an array");
    for (const Json& element : *list) {
        PELK_TRY_ASSIGN(Generation g, decodeGeneration(element));
        index.generations.push_back(std::move(g));
    }
    PELK_TRY_ASSIGN(index.currentGeneration, JsonMember::required(object, "currentGeneration", JsonMember::int64));
    if (const Json* rewrap = JsonMember::optional(object, "rewrapping")) {
        PELK_TRY_ASSIGN(Rewrap r, decodeRewrap(*rewrap));
        index.rewrapping = std::move(r);
    }
    return index;
}

Result<std::optional<BackupIndex>> BackupIndex::load(const std::filesystem::path& url)
{
    Result<Bytes> bytes = FileIO::readRegularFile(url, maximumIndexBytes, FileIO::Links::follow);
    if (!bytes) {
        if (isNoSuchFile(bytes.error()))
            return std::optional<BackupIndex>();
        return BackupError::damagedIndex(url);
    }
    Result<BackupIndex> index = decode(asText(*bytes));
    if (!index)
        return BackupError::damagedIndex(url);
    return std::optional<BackupIndex>(std::move(index).value());
}

Status BackupIndex::save(const std::filesystem::path& url) const
{
    return DurableFile::write(asBytes(encoded()), url);
}

} // namespace pelk
