#include "core/Backup/BackupIndex.h"

#include "core/Backup/BackupJson.h"
#include "core/Model/BackupError.h"
#include "core/Platform/Base64.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"

#include <array>
#include <optional>
#include <string_view>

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

// `done` holds the list when it came as an array.
Result<BackupIndex::Rewrap> decodeRewrap(const Json& value, BackupJson::UuidListEvents done = {})
{
    if (!value.is_object())
        return DecodingError::typeMismatch("rewrapping", "an object");
    BackupIndex::Rewrap r;
    PELK_TRY_ASSIGN(r.from, JsonMember::required(value, "from", JsonMember::int64));
    PELK_TRY_ASSIGN(r.to, JsonMember::required(value, "to", JsonMember::int64));
    PELK_TRY_ASSIGN(r.done, std::move(done).take(value, "done"));
    return r;
}

constexpr std::array<std::string_view, 5> rootKeys = {"format", "writerID", "generations", "currentGeneration",
                                                      "rewrapping"};
constexpr std::array<std::string_view, 3> generationKeys = {"generation", "salt", "rounds"};
constexpr std::array<std::string_view, 3> rewrapKeys = {"from", "to", "done"};

// The index read from the JSON library's events: a generation at a time, the
// re-sealed list a UUID at a time. Each object's known scalar members are
// kept (a container in their place as an empty one of its kind) and read by
// the member readers when it closes; the failures come in the order a
// reader of the whole tree meets them.
class IndexReader final : public BackupJson::EventReader {
public:
    Result<BackupIndex> index() &&
    {
        BackupIndex index;
        PELK_TRY_ASSIGN(index.format, JsonMember::required(m_root, "format", JsonMember::int64));
        PELK_TRY_ASSIGN(index.writerID, JsonMember::required(m_root, "writerID", JsonMember::uuid));
        if (!m_generationList) {
            PELK_TRY(JsonMember::required(m_root, "generations"));
            return DecodingError::typeMismatch("generations", "an array");
        }
        if (m_generationError)
            return *m_generationError;
        index.generations = std::move(m_generations);
        PELK_TRY_ASSIGN(index.currentGeneration, JsonMember::required(m_root, "currentGeneration", JsonMember::int64));
        if (m_rewrapObject) {
            PELK_TRY_ASSIGN(BackupIndex::Rewrap r, decodeRewrap(m_rewrap, std::move(m_done)));
            index.rewrapping = std::move(r);
        } else if (const Json* member = JsonMember::optional(m_root, "rewrapping")) {
            PELK_TRY_ASSIGN(BackupIndex::Rewrap r, decodeRewrap(*member));
            index.rewrapping = std::move(r);
        }
        return index;
    }

private:
    enum : Role { generationList = root + 1, generation, rewrap, done };

    Role enter(Role parent, std::string_view key, bool object) override
    {
        switch (parent) {
        case root:
            if (key == "generations" && !object) {
                m_generationList = true;
                return generationList;
            }
            if (key == "rewrapping" && object) {
                m_rewrapObject = true;
                return rewrap;
            }
            return isOneOf(key, rootKeys) ? asValue : skipped;
        case generationList:
            if (!object)
                return asValue;
            m_generation = Json::object();
            return generation;
        case rewrap:
            if (key == "done" && !object) {
                m_done.seen = true;
                return done;
            }
            return isOneOf(key, rewrapKeys) ? asValue : skipped;
        case done:
            return asValue;
        default:
            return isOneOf(key, generationKeys) ? asValue : skipped;
        }
    }

    void value(Role parent, std::string_view key, Json&& value) override
    {
        switch (parent) {
        case root:
            keep(m_root, key, rootKeys, std::move(value));
            break;
        case generationList:
            addGeneration(value);
            break;
        case generation:
            keep(m_generation, key, generationKeys, std::move(value));
            break;
        case rewrap:
            keep(m_rewrap, key, rewrapKeys, std::move(value));
            break;
        case done:
            m_done.element(value, key);
            break;
        default:
            break;
        }
    }

    void leave(Role role, Role, std::string_view) override
    {
        if (role == generation)
            addGeneration(m_generation);
    }

    void addGeneration(const Json& value)
    {
        if (m_generationError)
            return;
        Result<BackupIndex::Generation> g = decodeGeneration(value);
        if (g)
            m_generations.push_back(std::move(g).value());
        else
            m_generationError = g.error();
    }

    Json m_root = Json::object();
    bool m_generationList = false;
    Json m_generation;
    std::vector<BackupIndex::Generation> m_generations;
    std::optional<Error> m_generationError;
    bool m_rewrapObject = false;
    Json m_rewrap = Json::object();
    BackupJson::UuidListEvents m_done;
};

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
        object["rewrapping"] = {
            {"done", BackupJson::uuids(rewrapping->done)}, {"from", rewrapping->from}, {"to", rewrapping->to}};
    return dumpJson(object);
}

Result<BackupIndex> BackupIndex::decode(std::string_view text)
{
    IndexReader reader;
    PELK_TRY(reader.read(text, maximumIndexBytes, maximumIndexValues));
    return std::move(reader).index();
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

Status BackupIndex::save(const std::filesystem::path& url) const { return DurableFile::write(asBytes(encoded()), url); }

} // namespace pelk
