/*
 * Keeps a folder the user chose as a second backup destination, remembered as one JSON record in
 * the defaults. A candidate goes through probe(), which tries real writes in it, and then add(),
 * which replaces the record; destination() judges anew on each call whether the recorded folder is
 * still on its volume. That verdict goes into m_connection for display and into an Authorization
 * per record id, which the availability test reads under a lock from backup workers. Without a
 * writer id no record is loaded, and both probe() and add() refuse.
 */
#include "app/Services/Backup/OffsiteBackup.h"

#include "app/Design/Strings.h"
#include "app/Platform/AppPaths.h"
#include "core/Backup/BackupFolder.h"
#include "core/Platform/Base64.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/FolderBookmark.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pelk {

namespace {

constexpr std::string_view wrongKeyCount = "Invalid number of keys found, expected one.";

// The bookmark kept in a record: the folder's identity (path, device,
// inode) and that of the volume it was chosen on.
struct Bookmark {
    FolderBookmark folder;
    VolumeFolder volume;

    // The folder bookmark is nested as a string of its own encoding. The inode gets no member
    // here, because decode() takes it, like the path, from the folder bookmark.
    Bytes encoded() const
    {
        Json json = Json::object();
        json["folder"] = folder.encoded();
        json["volumePath"] = volume.volumePath.string();
        json["uuid"] = volume.identity.uuid;
        json["fsType"] = volume.identity.fsType;
        json["source"] = volume.identity.source;
        const std::string text = dumpJson(json);
        return Bytes(text.begin(), text.end());
    }

    // All five members must be present as text and the nested folder bookmark must decode.
    // Otherwise the result is none, with no half-filled bookmark for callers to handle.
    static std::optional<Bookmark> decode(const Bytes& bytes)
    {
        auto parsed = JsonMember::parseObject(asText(bytes));
        if (!parsed)
            return std::nullopt;
        const Json& json = *parsed;
        auto text = [&](std::string_view key) { return JsonMember::required(json, key, JsonMember::text); };
        auto folderText = text("folder");
        auto volumePath = text("volumePath");
        auto uuid = text("uuid");
        auto fsType = text("fsType");
        auto source = text("source");
        if (!folderText || !volumePath || !uuid || !fsType || !source)
            return std::nullopt;
        std::optional<FolderBookmark> folder = FolderBookmark::decode(*folderText);
        if (!folder)
            return std::nullopt;
        // Path and inode come from the folder bookmark, so the volume half cannot disagree with it
        // about which folder is meant.
        return Bookmark{*folder, VolumeFolder{.path = folder->path,
                                              .volumePath = *volumePath,
                                              .identity = {*uuid, *fsType, *source},
                                              .inode = folder->inode}};
    }
};

// None also when the path names something other than a directory, so a file in the folder's place
// counts as the folder being gone.
std::optional<std::uint64_t> deviceOf(const fs::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_dev);
}

// Goes backwards because a parent is listed before its child: for {A, A/B} it removes A/B first,
// then A. rmdir refuses a directory that has anything in it, so one that has come into use stays;
// that failure is ignored on purpose.
void removeIfEmpty(const std::vector<fs::path>& made)
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        (void)::rmdir(it->c_str());
}

// Resolves links in the part of the path that exists and tolerates a missing tail. When resolving
// fails, the path is standardized as given, so callers get a path in either case.
fs::path resolvedStandardized(const fs::path& path)
{
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    return FileTree::standardized(error ? path : real);
}

} // namespace

// The flag shared with the destination's availability test: set by the
// main thread, read by backup workers.
struct OffsiteBackup::Authorization {
    // Guards both fields as a pair, so a worker cannot combine a new `connected` with the device
    // of an earlier judgement.
    std::mutex lock;
    bool connected = false;
    // The folder's device when it was judged connected: an unmount during a
    // job shows as another device at the same path.
    std::uint64_t device = 0;
};

// ---- Record

std::string OffsiteBackup::Record::encoded() const
{
    // The source is an object with one key that names its kind and holds the value under "_0".
    // decode() depends on exactly this shape, and records already stored have it.
    Json sourceJson = Json::object();
    if (source.kind == Source::Kind::bookmark)
        sourceJson["bookmark"] = Json{{"_0", base64Encode(source.bookmark)}};
    else
        sourceJson["ubiquityContainer"] = Json{{"_0", source.container}};
    Json json = Json::object();
    json["id"] = id.upper();
    json["source"] = sourceJson;
    json["name"] = name;
    json["path"] = path;
    json["volumePath"] = volumePath;
    json["addedAt"] = addedAt.toReference();
    return dumpJson(json);
}

Result<OffsiteBackup::Record> OffsiteBackup::Record::decode(std::string_view text)
{
    PELK_TRY_ASSIGN(const Json json, JsonMember::parseObject(text));
    Record record;
    PELK_TRY_ASSIGN(record.id, JsonMember::required(json, "id", JsonMember::uuid));
    PELK_TRY_ASSIGN(const Json* source, JsonMember::required(json, "source"));
    if (!source->is_object())
        return DecodingError::typeMismatch("source", "an object");
    const bool hasBookmark = source->contains("bookmark");
    const bool hasContainer = source->contains("ubiquityContainer");
    // Equal means both keys or neither: true and true would leave the kind ambiguous, false and
    // false would leave none. Just one of them may be present.
    if (hasBookmark == hasContainer)
        return DecodingError::dataCorrupted("source", std::string(wrongKeyCount));
    const Json& payload = source->at(hasBookmark ? "bookmark" : "ubiquityContainer");
    if (!payload.is_object())
        return DecodingError::typeMismatch(hasBookmark ? "bookmark" : "ubiquityContainer", "an object");
    if (hasBookmark) {
        record.source.kind = Source::Kind::bookmark;
        PELK_TRY_ASSIGN(record.source.bookmark, JsonMember::required(payload, "_0", JsonMember::base64));
    } else {
        record.source.kind = Source::Kind::ubiquityContainer;
        PELK_TRY_ASSIGN(record.source.container, JsonMember::required(payload, "_0", JsonMember::text));
    }
    PELK_TRY_ASSIGN(record.name, JsonMember::required(json, "name", JsonMember::text));
    PELK_TRY_ASSIGN(record.path, JsonMember::required(json, "path", JsonMember::text));
    PELK_TRY_ASSIGN(record.volumePath, JsonMember::required(json, "volumePath", JsonMember::text));
    PELK_TRY_ASSIGN(const Json* added, JsonMember::required(json, "addedAt"));
    if (!added->is_number())
        return DecodingError::typeMismatch("addedAt", "a number");
    record.addedAt = Date::fromReference(added->get<double>());
    return record;
}

// `made` lists the directories the probe created itself, so directories that were there before are
// left alone.
void OffsiteBackup::Probe::undo() const { removeIfEmpty(made); }

// The sentence is worded now and kept, so description() needs no Strings later.
OffsiteBackup::LocationError OffsiteBackup::LocationError::forbidden(const Strings& strings)
{
    LocationError error;
    error.m_sentence = strings.say("offsiteForbidden").toStdString();
    return error;
}

std::string OffsiteBackup::LocationError::description() const { return m_sentence; }

// ---- The object

OffsiteBackup::OffsiteBackup(Services services, const Strings& strings, const std::string& account, fs::path drawer,
                             std::optional<Uuid> writer)
    : m_services(services)
    , m_strings(strings)
    , m_defaultsKey(account + ".offsite-backup")
    , m_parent(drawer.parent_path())
    , m_drawer(std::move(drawer))
    , m_writer(writer)
{
    // Leaving here keeps m_record empty, which makeDestination() relies on when it dereferences
    // m_writer.
    if (!m_writer)
        return;
    // A stored text that does not decode is treated as no offsite folder. It stays in the defaults
    // until a later save() writes over it.
    if (auto stored = m_services.defaults.string(QString::fromStdString(m_defaultsKey)))
        if (auto record = Record::decode(stored->toStdString()))
            m_record = std::move(*record);
}

// Named by writer and record id, so two writers, or the same folder added twice, have separate
// ledgers. The file lies beside the drawer and not in the offsite folder.
fs::path OffsiteBackup::ledger(const Uuid& id) const
{
    return m_parent / "pelk Backup Ledgers" / (m_writer.value_or(Uuid()).upper() + "-" + id.upper() + ".json");
}

Result<Bytes> OffsiteBackup::bookmark(const fs::path& folder) const
{
    PELK_TRY_ASSIGN(const FolderBookmark made, FolderBookmark::make(folder));
    PELK_TRY_ASSIGN(const VolumeFolder volume, m_services.volumes.record(folder));
    return Bookmark{made, volume}.encoded();
}

// Turns the record's bookmark into a path as it stands now. A stale bookmark is still a success:
// the flag tells makeDestination() to renew it. A record of the container kind decodes but is
// refused here.
Result<OffsiteBackup::Resolved> OffsiteBackup::resolve(const Record& record) const
{
    if (record.source.kind == Source::Kind::ubiquityContainer)
        return LocationError::forbidden(m_strings);
    const std::optional<Bookmark> bookmark = Bookmark::decode(record.source.bookmark);
    if (!bookmark)
        return DecodingError::dataCorrupted("bookmark", "not a folder bookmark");
    const std::optional<FolderBookmark::Resolved> resolved = bookmark->folder.resolve();
    if (!resolved)
        return posixError(ENOENT, "resolve", bookmark->folder.path.string());
    return Resolved{resolved->path, resolved->standing == FolderBookmark::Standing::stale};
}

// Writes the defaults and m_record together, so what is in memory matches what the next start will
// load.
Status OffsiteBackup::save(const Record& record)
{
    m_services.defaults.setString(QString::fromStdString(m_defaultsKey), QString::fromStdString(record.encoded()));
    m_record = record;
    return success();
}

std::shared_ptr<BackupDestination> OffsiteBackup::destination() { return makeDestination(true); }

// With `judge` it checks the volume, sets m_connection and may rewrite a stale record. Without it,
// as remove() calls it, the destination is built from the recorded path and neither the connection
// nor the stored record changes. Null when there is no record.
std::shared_ptr<BackupDestination> OffsiteBackup::makeDestination(bool judge)
{
    if (!m_record)
        return nullptr;
    // A copy, because save() further down replaces m_record while this one is still read for its
    // id.
    const Record record = *m_record;
    fs::path url = record.path;
    if (judge) {
        // Connected only when the folder lies on the very volume it was
        // chosen on, mounted where it was: a static mount point stays a
        // directory on the system disk while the disk is unplugged.
        const std::optional<Bookmark> recorded = Bookmark::decode(record.source.bookmark);
        // Stays without a volume identity when the bookmark does not decode. Path and mount point
        // are then filled in from the record in either case.
        VolumeFolder expected;
        if (recorded)
            expected = recorded->volume;
        expected.path = url;
        expected.volumePath = record.volumePath;
        const Result<Resolved> resolved = resolve(record);
        // The bookmark leads nowhere, and the volume tells why: if it is absent, the folder is
        // disconnected and may come back. If the volume is there, the folder itself is lost, so
        // even a connected volume gives `invalid`.
        if (!resolved) {
            m_connection = m_services.volumes.standing(expected) == VolumeStanding::disconnected
                               ? Connection::disconnected
                               : Connection::invalid;
        } else {
            // From here on the resolved path counts, for the volume check, the backup folder and
            // the device test alike.
            url = resolved->path;
            expected.path = url;
            switch (m_services.volumes.standing(expected)) {
            case VolumeStanding::disconnected:
                m_connection = Connection::disconnected;
                break;
            case VolumeStanding::invalid:
                m_connection = Connection::invalid;
                break;
            case VolumeStanding::connected:
                m_connection = Connection::connected;
                if (resolved->stale) {
                    // Same volume, another folder at the path: record it.
                    Record refreshed = record;
                    Result<Bytes> renewed = this->bookmark(url);
                    if (renewed) {
                        // The id and addedAt are kept, so the ledger and the Authorization, both
                        // found by id, carry on for the renewed record.
                        refreshed.source = Source{Source::Kind::bookmark, std::move(*renewed), {}};
                        refreshed.path = url.string();
                        refreshed.name = url.filename().string();
                        refreshed.volumePath = m_services.volumes.volume(url).mountPoint.string();
                    }
                    // When renewing failed, save() is not reached and the stored record stays as
                    // it was.
                    if (!renewed || !save(refreshed))
                        m_connection = Connection::invalid;
                }
                break;
            }
        }
    }

    const BackupFolder folder(url, *m_writer); // a record is only ever held with a writer
    std::shared_ptr<BackupDestination> destination =
        m_services.registry.forFolder(folder, ledger(record.id), /*renewLedger=*/true);
    // One Authorization per record id, kept across calls: a test handed out by an earlier call
    // shares it and so sees the newest verdict.
    std::shared_ptr<Authorization>& authorization = m_authorizations[record.id];
    if (!authorization)
        authorization = std::make_shared<Authorization>();
    if (judge) {
        std::lock_guard lock(authorization->lock);
        // The folder may vanish between the volume check and this stat. `connected` then becomes
        // false although m_connection still says connected.
        const std::optional<std::uint64_t> device =
            m_connection == Connection::connected ? deviceOf(url) : std::nullopt;
        authorization->connected = device.has_value();
        authorization->device = device.value_or(0);
    }
    // The test runs later and on other threads, so it holds the Authorization by shared pointer
    // and a copy of the path, and does not touch this object. It stays valid after remove() erases
    // the map entry.
    destination->setAvailability([authorization, url] {
        std::lock_guard lock(authorization->lock);
        if (!authorization->connected)
            return false;
        // Asked afresh each time: a folder judged on device 66 that now shows device 65 is
        // refused, although a directory still answers at that path.
        const std::optional<std::uint64_t> device = deviceOf(url);
        return device && *device == authorization->device;
    });
    return destination;
}

// What can be refused about the folder, its volume and its bookmark, is settled before remove(),
// so a folder that fails there leaves the previous destination untouched.
Status OffsiteBackup::add(const fs::path& folder)
{
    if (!m_writer)
        return LocationError::forbidden(m_strings);
    PELK_TRY_ASSIGN(const VolumeFolder volume, m_services.volumes.record(folder));
    PELK_TRY_ASSIGN(Bytes made, bookmark(volume.path));
    // A fresh id gives the folder a new ledger and Authorization even if it was chosen before. An
    // empty mount point is stored as "/", the way displayName() reads one.
    Record record{.id = Uuid::random(),
                  .source = Source{Source::Kind::bookmark, std::move(made), {}},
                  .name = volume.path.filename().string(),
                  .path = volume.path.string(),
                  .volumePath = volume.volumePath.empty() ? std::string("/") : volume.volumePath.string(),
                  .addedAt = m_services.clock.now()};
    remove();
    PELK_TRY(save(record));
    // The list is dropped without removing the directories, since they now belong to the
    // destination. The call after it is made for its judgement, which sets m_connection for the
    // new record.
    validationDirectories.clear();
    (void)destination();
    return success();
}

void OffsiteBackup::remove()
{
    if (!m_record)
        return;
    // Not judged, so removing works while the disk is unplugged and cannot renew the record that
    // is about to go.
    if (std::shared_ptr<BackupDestination> destination = makeDestination(false)) {
        if (auto found = m_authorizations.find(m_record->id); found != m_authorizations.end()) {
            std::lock_guard lock(found->second->lock);
            // Reaches the tests already handed out, which share this flag, so a running worker's
            // next check fails.
            found->second->connected = false;
        }
        destination->setAvailability([] { return false; });
        destination->forgetLedger();
    }
    // The record goes last, because its id is needed to find the map entry.
    m_authorizations.erase(m_record->id);
    m_services.defaults.remove(QString::fromStdString(m_defaultsKey));
    m_record.reset();
}

// Finds out by doing: makes the writer's directories, writes a small file and deletes it. On
// success the new directories stay, listed in `made`, and the caller must undo() them or keep
// them. On failure they are removed here.
Result<OffsiteBackup::Probe> OffsiteBackup::probe(const fs::path& folder, const fs::path& container) const
{
    const fs::path candidate = resolvedStandardized(folder);
    // m_drawer is checked besides its parent because each is resolved on its own: a drawer that is
    // a link can lead outside m_parent.
    if (!m_writer || isInside(candidate, {container, m_parent, m_drawer}))
        return LocationError::forbidden(m_strings);

    Probe probe;
    const fs::path writer = BackupFolder(candidate, *m_writer).directory();
    // mkdir makes one level at a time, so the parent comes first, which also gives `made` the
    // order that removeIfEmpty() reverses.
    for (const fs::path& directory : {writer.parent_path(), writer}) {
        if (::mkdir(directory.c_str(), 0755) == 0) {
            probe.made.push_back(directory);
            continue;
        }
        // Saved at once, because the stat below may overwrite errno.
        const int code = errno;
        struct stat status { };
        // An existing directory will do, but a file of that name also gives EEXIST and must fail,
        // hence the stat.
        if (code == EEXIST && ::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            continue;
        probe.undo();
        return posixError(code, "mkdir", directory.string());
    }

    const fs::path testFile = writer / (".write-test-" + Uuid::random().upper());
    // The file has to go before undo(), since rmdir would refuse the directory that holds it.
    auto fail = [&](Error error) -> Result<Probe> {
        (void)::unlink(testFile.c_str());
        probe.undo();
        return error;
    };
    {
        auto created = FileIO::createExclusive(testFile, 0600);
        if (!created)
            return fail(created.error());
        // Bytes are written too, because a full volume may let a file be created and still take no
        // data.
        static constexpr std::uint8_t mark[] = {'p', 'e', 'l', 'k'};
        if (Status written = FileIO::writeAll(created->get(), ByteView(mark, sizeof mark), testFile); !written)
            return fail(written.error());
    }

    const Volume there = m_services.volumes.volume(candidate);
    const Volume drawer = m_services.volumes.volume(m_drawer);
    // Linux has no ubiquity flag: a synced folder on the same disk draws
    // the warning, which the user may accept.
    const std::string text = candidate.string();
    // The closing slash means a path has to lie below one of these folders; one that ends in
    // /Library/CloudStorage does not match.
    const bool cloudPath = text.find("/Library/Mobile Documents/") != std::string::npos
                           || text.find("/Library/CloudStorage/") != std::string::npos;
    probe.warnsSameVolume = !cloudPath && there.mountPoint == drawer.mountPoint && there.identity == drawer.identity;
    (void)::unlink(testFile.c_str());
    return probe;
}

// For a choice that was not taken. After add() the list is empty, so calling this then leaves the
// accepted folder's directories alone.
void OffsiteBackup::discardValidation()
{
    removeIfEmpty(validationDirectories);
    validationDirectories.clear();
}

// ---- Statics

fs::path OffsiteBackup::appContainer() { return AppPaths::standard().data; }

// A folder counts as inside itself. Both sides are resolved first, so a link into one of the
// folders is caught as well.
bool OffsiteBackup::isInside(const fs::path& url, const std::vector<fs::path>& folders)
{
    const std::string path = resolvedStandardized(url).string();
    for (const fs::path& folder : folders) {
        std::string prefix = resolvedStandardized(folder).string();
        if (path == prefix)
            return true;
        // The slash makes whole names compare: "/data/pelk-old" is not inside "/data/pelk". For
        // "/" none is added, as "//" would match nothing. An empty prefix matches every path.
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
        if (path.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

bool OffsiteBackup::isDenied(const Error& error)
{
    const int code = posixCode(error);
    if (code == EACCES || code == EPERM || code == EROFS)
        return true;
    // The denial may be wrapped in another error, so the error itself and then each cause is
    // looked at.
    for (const Error* e = &error; e; e = e->cause())
        if (e->is<FileError>(FileError::Code::fileWriteNoPermission)
            || e->is<FileError>(FileError::Code::fileWriteVolumeReadOnly))
            return true;
    return false;
}

// Names a folder by where it lies and its last part, dropping what is between:
// "/media/a/Disk/x/Backups" on "/media/a/Disk" gives "Disk › Backups". On the system volume the
// last part stands alone.
std::string OffsiteBackup::displayName(const std::string& path, const std::string& volumePath)
{
    const fs::path folder = FileTree::standardized(path);
    const std::string name = folder.filename().string();
    std::vector<std::string> parts;
    for (const fs::path& part : folder)
        if (part != "/")
            parts.push_back(part.string());
    const std::string separator = " \u203A ";

    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == "CloudStorage") {
            if (i > 0 && parts[i - 1] == "Library" && i + 1 < parts.size()) {
                // Cuts the account after the first dash: "GoogleDrive-me" gives "GoogleDrive".
                // Without a dash, find returns npos and the whole name is kept.
                std::string provider = parts[i + 1].substr(0, parts[i + 1].find('-'));
                if (provider == "GoogleDrive")
                    provider = "Google Drive";
                // i + 2 equals the size when the provider's own folder was chosen, and repeating
                // its raw name would add nothing.
                return i + 2 == parts.size() ? provider : provider + separator + name;
            }
            // The first CloudStorage part decides. If it is not under Library, or nothing follows
            // it, the folder is named by its volume below.
            break;
        }
    const fs::path volume = FileTree::standardized(volumePath.empty() ? std::string("/") : volumePath);
    if (volume == "/")
        return name;
    // The chosen folder is the volume's root, where the form below would say the same name twice.
    if (volume == folder)
        return volume.filename().string();
    return volume.filename().string() + separator + name;
}

} // namespace pelk
