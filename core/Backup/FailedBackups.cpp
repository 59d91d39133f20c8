/*
 * Keeps the map of failed backups as a small JSON file. Loading is a read with a size limit
 * followed by decoding, which drops what it cannot use and reports nothing. Saving encodes the
 * whole map and replaces the file, so a save writes the complete state and not a change to it.
 */
#include "core/Backup/FailedBackups.h"

#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/Json.h"
#include "core/Platform/PrivateFolders.h"

namespace pelk {

namespace {

// Far more than a person's backup folders take.
constexpr std::size_t maximumBytes = 1 << 20;

} // namespace

std::string FailedBackups::encoded() const
{
    Json list = Json::object();
    for (const auto& [folder, entry] : entries)
        list[folder] = Json{{"at", entry.at}, {"detail", entry.detail}, {"folder", entry.folder}, {"kind", entry.kind}};
    return dumpJson(Json{{"failures", std::move(list)}});
}

FailedBackups FailedBackups::decode(std::string_view text)
{
    FailedBackups result;
    Result<Json> parsed = parseJson(text);
    if (!parsed || !parsed->is_object())
        return result;
    const auto list = parsed->find("failures");
    if (list == parsed->end() || !list->is_object())
        return result;
    for (const auto& [key, value] : list->items()) {
        if (!value.is_object())
            continue;
        const auto at = value.find("at");
        const auto kind = value.find("kind");
        // Only these two members are required. An entry whose "at" is the text "5" is dropped,
        // while its neighbours are kept.
        if (at == value.end() || !at->is_number_integer() || kind == value.end() || !kind->is_string())
            continue;
        Entry entry;
        entry.at = at->get<std::int64_t>();
        entry.kind = kind->get<std::string>();
        // Without a usable "folder" the map key serves: {"/b": {"at": 5, "kind": "x"}} decodes to
        // an entry whose folder is "/b".
        if (const auto folder = value.find("folder"); folder != value.end() && folder->is_string())
            entry.folder = folder->get<std::string>();
        else
            entry.folder = key;
        if (const auto detail = value.find("detail"); detail != value.end() && detail->is_string())
            entry.detail = detail->get<std::string>();
        result.entries[key] = std::move(entry);
    }
    return result;
}

FailedBackups FailedBackups::load(const std::filesystem::path& file)
{
    Result<Bytes> bytes = FileIO::readRegularFile(file, maximumBytes, FileIO::Links::follow);
    // The error is dropped here, so a caller cannot tell an unreadable file from one that lists no
    // failures.
    if (!bytes)
        return {};
    return decode(asText(*bytes));
}

Status FailedBackups::save(const std::filesystem::path& file) const
{
    // A bare file name has an empty parent path, and then there is no folder to make.
    if (!file.parent_path().empty())
        PELK_TRY(PrivateFolders::make(file.parent_path()));
    return DurableFile::write(asBytes(encoded()), file);
}

} // namespace pelk
