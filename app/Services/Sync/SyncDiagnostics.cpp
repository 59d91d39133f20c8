/*
 * Turns sync state, round reports, errors and the sync folder into English text for a diagnostics
 * log. Small formatters such as shortId(), isoDate() and ranges() serve the larger functions:
 * round() builds on problem(), and folder() on numbered() and blobs(), which list directories
 * through namesIn(). No state is kept between calls, and places on disk that cannot be read become
 * words such as "absent" or "?" instead of errors. place() names the kind of volume rather than
 * the path.
 */
#include "app/Services/Sync/SyncDiagnostics.h"

#include "app/Design/Strings.h"
#include "app/Services/Sync/SyncServiceErrors.h"

#include "core/Backup/BackupCloudFiles.h"
#include "core/Sync/SyncEngine.h"
#include "core/Sync/SyncFile.h"

#include "core/Platform/Keychain.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Volumes.h"
#include "core/Vault/VaultKeyError.h"

#include <set>

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace pelk::SyncDiagnostics {
namespace {

QString typeName(const ErrorInfo& info)
{
    // For a polymorphic type typeid gives the class of the object referred to, so the text names
    // the concrete error rather than ErrorInfo.
    const char* mangled = typeid(info).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free must release it; on failure
    // the mangled name is used as it is.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

// The error's domain and code, where it has them.
QString domainAndCode(const Error& error)
{
    if (const auto* posix = error.as<PosixError>())
        return QStringLiteral("POSIX ") + QString::number(posix->code);
    // The keyring's statuses are numbers of our own; the log says what they mean.
    if (const auto* keychain = error.as<KeychainError>())
        return QStringLiteral("keyring: ") + QString::fromStdString(keychain->description());
    if (const auto* key = error.as<VaultKeyError>()) {
        if (key->code == VaultKeyError::Code::keychain)
            return QStringLiteral("keyring: ") + QString::fromStdString(key->description());
        return QStringLiteral("VaultKeyError ") + QString::number(static_cast<int>(key->code));
    }
    // Empty means there is no code to show; error() then leaves out the brackets.
    return {};
}

} // namespace

// The first 8 characters of the lower-case form: an id starting 3F2504E0-4F89 becomes 3f2504e0.
// That is enough to follow a device through a log, but two ids may share it.
QString shortId(const Uuid& id) { return QString::fromStdString(id.lower().substr(0, 8)); }

QString isoDate(Date date)
{
    // Floor, not a plain cast, so times before 1970 round the same way as later ones: -0.5 becomes
    // -1, which prints 1969-12-31T23:59:59Z. UTC keeps logs from different computers comparable.
    auto seconds = static_cast<qint64>(std::floor(date.secondsSince1970));
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

// Integer division drops the part below a second: 1999 ms gives 1 s, 1970-01-01T00:00:01Z.
QString clockDate(std::int64_t milliseconds) { return isoDate(Date{static_cast<double>(milliseconds / 1000)}); }

QString place(const QString& path, const QString& volumePath, const Volumes& volumes)
{
    QStringList parts = QDir::cleanPath(path).split(QChar('/'), Qt::SkipEmptyParts);
    // Whole path components are compared: /home/u/Dropbox/x matches, /home/u/Dropbox2 does not.
    // This test comes first, so such a folder is named Dropbox whatever volume it lies on.
    if (parts.contains(QStringLiteral("Dropbox")))
        return QStringLiteral("Dropbox (legacy folder)");
    if (volumePath == QStringLiteral("/"))
        return QStringLiteral("this computer's disk");
    // cleanPath drops a trailing slash, so /mnt/usb/ is found under the table's /mnt/usb.
    std::filesystem::path point = QDir::cleanPath(volumePath).toStdString();
    std::optional<MountEntry> mount;
    for (const MountEntry& entry : volumes.mountTable()) {
        if (entry.mountPoint == point)
            mount = entry; // the last one over a point is the one seen
    }
    if (!mount)
        return QStringLiteral("external volume");
    static const QStringList network = {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "sshfs", "9p"};
    QString type = QString::fromStdString(mount->fsType);
    // Types missing from the list count as external: nfs4 gives "network volume, nfs4", ext4 gives
    // "external volume, ext4".
    QString text = network.contains(type) ? QStringLiteral("network volume") : QStringLiteral("external volume");
    if (!type.isEmpty())
        text += QStringLiteral(", ") + type;
    return text;
}

QString problem(const SyncProblem& p)
{
    using Kind = SyncProblem::Kind;
    // There is no default label, so a compiler warning (-Wswitch) can point at a kind added to the
    // enum later; a value outside the cases gives an empty string.
    switch (p.kind) {
    case Kind::newerGroupFormat:
        return QStringLiteral("newerGroupFormat(%1)").arg(p.number);
    case Kind::ownFilesMissing:
        return QStringLiteral("ownFilesMissing(%1)").arg(QString::fromStdString(p.text));
    case Kind::identityForked:
        return QStringLiteral("identityForked(") + shortId(p.device) + QChar(0x2192) + shortId(p.other) + ")";
    case Kind::newerFormat:
        return QStringLiteral("newerFormat(%1, %2)").arg(shortId(p.device)).arg(p.number);
    case Kind::damaged:
        return QStringLiteral("damaged(%1 log %2)").arg(shortId(p.device)).arg(p.number);
    case Kind::clockAhead:
        return QStringLiteral("clockAhead(%1)").arg(shortId(p.device));
    case Kind::clockRefused:
        return QStringLiteral("clockRefused(%1)").arg(shortId(p.device));
    case Kind::oldPasswordStillOpens: {
        QStringList ids;
        for (const Uuid& device : p.devices)
            ids << shortId(device);
        return QStringLiteral("oldPasswordStillOpens(") + ids.join(QStringLiteral(", ")) + ")";
    }
    case Kind::newerGroup:
        return p.flag ? QStringLiteral("newerGroup(needsUpdate)") : QStringLiteral("newerGroup");
    case Kind::descriptionDamaged:
        return QStringLiteral("descriptionDamaged(%1)").arg(shortId(p.device));
    case Kind::groupMissing:
        return QStringLiteral("groupMissing");
    case Kind::groupDamaged:
        return QStringLiteral("groupDamaged");
    case Kind::wrongGroup:
        return QStringLiteral("wrongGroup");
    case Kind::passwordChangedElsewhere:
        return QStringLiteral("passwordChangedElsewhere");
    case Kind::restoreUnverified:
        return QStringLiteral("restoreUnverified");
    case Kind::restoreConflict:
        return QStringLiteral("restoreConflict");
    case Kind::waitingOnDamaged:
        // The arg() taking several strings replaces their markers in one pass, so a "%2" inside
        // p.text stays as it is.
        return QStringLiteral("waitingOnDamaged(%1 %2 until %3)")
            .arg(shortId(p.device), QString::fromStdString(p.text), isoDate(p.until()));
    case Kind::clockSlowHere:
        // Whole seconds: 90500 is written as 90 s.
        return QStringLiteral("clockSlowHere(%1 s)").arg(p.number / 1000);
    case Kind::clockDiffers:
        return QStringLiteral("clockDiffers(%1, %2 s)").arg(shortId(p.device)).arg(p.number / 1000);
    case Kind::clockRefusedElsewhere:
        return QStringLiteral("clockRefusedElsewhere(until %1)").arg(isoDate(p.until()));
    }
    return {};
}

QString round(const SyncRoundReport& r)
{
    QStringList parts;
    // Only counts above zero are named, in the fixed order below: sent 3, applied 0 and an
    // incomplete round give "round: sent 3, incomplete".
    auto count = [&parts](const char* label, std::int64_t n) {
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(QLatin1String(label)).arg(n);
    };
    count("sent", r.sent);
    count("applied", r.applied);
    count("overwritten", r.overwritten);
    count("waiting", r.waiting);
    count("downloaded", r.downloaded);
    count("downloads pending", r.downloadsPending);
    count("files removed", static_cast<std::int64_t>(r.removedAttachments.size()));
    if (r.incomplete)
        parts << QStringLiteral("incomplete");
    auto listed = [&parts](const char* label, const std::set<Uuid>& set) {
        if (set.empty())
            return;
        QStringList ids;
        for (const Uuid& id : set)
            ids << shortId(id);
        // The set is ordered by Uuid; the short texts are sorted again so that the order depends
        // only on what is printed.
        std::sort(ids.begin(), ids.end());
        parts << QLatin1String(label) + ids.join(QStringLiteral(", "));
    };
    listed("not listed: ", r.unlisted);
    listed("set aside, content key does not open: ", r.unusableKeys);
    if (r.snapshotWritten)
        parts << QStringLiteral("snapshot written");
    if (r.groupRepaired)
        parts << QStringLiteral("damaged group file written again");
    if (r.restoreWaiting)
        parts << QStringLiteral("restore by ") + shortId(r.restoreWaiting->epoch.device) + " waiting";
    if (r.restored)
        parts << QStringLiteral("restore by ") + shortId(r.restored->epoch.device) + " taken on";
    if (!r.problems.empty()) {
        QStringList texts;
        for (const SyncProblem& p : r.problems)
            texts << problem(p);
        parts << QStringLiteral("problems: ") + texts.join(QStringLiteral("; "));
    }
    if (parts.isEmpty())
        return QStringLiteral("round: nothing to do");
    return QStringLiteral("round: ") + parts.join(QStringLiteral(", "));
}

QString error(const Error& e)
{
    if (const auto* engine = e.as<SyncEngineError>())
        return QStringLiteral("SyncEngineError: ") + QString::fromStdString(engine->description());
    if (const auto* location = e.as<SyncLocationError>())
        return QStringLiteral("LocationError: ")
               + (location->code == SyncLocationError::Code::forbidden ? QStringLiteral("forbidden")
                                                                       : QStringLiteral("notWritable"));
    if (e.is<SyncFolderNotResponding>())
        return QStringLiteral("the folder is not responding");
    QString text = typeName(*e.as<ErrorInfo>());
    if (QString code = domainAndCode(e); !code.isEmpty())
        text += QStringLiteral(" (") + code + ")";
    // One level of cause is written; a cause of the cause is left out. With a PosixError of code
    // 13 as the cause, the text ends in its type name followed by "POSIX 13".
    if (const Error* cause = e.cause()) {
        text += QStringLiteral(", underlying ") + typeName(*cause->as<ErrorInfo>());
        if (QString code = domainAndCode(*cause); !code.isEmpty())
            text += QStringLiteral(" ") + code;
    }
    return text;
}

} // namespace pelk::SyncDiagnostics

namespace pelk::SyncDiagnostics {
namespace {

// A file's size and whether only a placeholder of it is here; none when it
// cannot be examined. Links are described, not followed.
struct FileStatus {
    std::int64_t size = 0;
    bool dataless = false;
};

std::optional<FileStatus> statusOf(const std::filesystem::path& path)
{
    struct stat status { };
    // For a link, lstat gives the size of the link itself, not of its target, and a dangling link
    // still has a status.
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileStatus{static_cast<std::int64_t>(status.st_size), BackupCloudFiles::isDataless(path)};
}

// None when the folder cannot be opened, including when the path is a plain file; blobs() uses
// that to tell files from folders. An empty folder gives an empty list.
std::optional<std::vector<std::string>> namesIn(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting makes two reports of the same folder comparable.
    std::sort(names.begin(), names.end());
    return names;
}

QString sizeText(const std::optional<FileStatus>& status)
{
    if (!status)
        return QStringLiteral("?");
    QString text = byteSize(status->size);
    if (status->dataless)
        text += QStringLiteral(", only in the cloud");
    return text;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// SI units are powers of 1000: 1500000 bytes are 1.5 MB in an English locale. The default locale
// sets the separator, so the text is for reading, not parsing.
QString byteSize(std::int64_t bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

QStringList header(Date now, int utcOffsetSeconds)
{
    struct utsname system { };
    QString release = QStringLiteral("?"), machine = QStringLiteral("?");
    if (::uname(&system) == 0) {
        release = QString::fromLocal8Bit(system.release);
        machine = QString::fromLocal8Bit(system.machine);
    }
    // isoDate() writes `now` in UTC, so the offset stands beside it for working out local time:
    // 7200 seconds are shown as 120 min.
    return {QStringLiteral("pelk sync diagnostics"),
            QStringLiteral("made: ") + isoDate(now) + QStringLiteral("  (local offset ")
                + QString::number(utcOffsetSeconds / 60) + QStringLiteral(" min)"),
            QStringLiteral("pelk ") + Strings::appVersion() + QStringLiteral(", direct, Linux ") + release
                + QStringLiteral(", ") + machine,
            QStringLiteral("sync file format ") + QString::number(SyncFile::format)};
}

QStringList record(const std::optional<SyncWriterRecord>& r)
{
    if (!r)
        return {QStringLiteral("writer record: none")};
    // Each chained arg() fills the lowest marker left, so the calls must stay in the order of the
    // markers; the first fills %1 and %2 together.
    QString line = QStringLiteral("this computer: device %1, group %2, wrote logs through %3, pruned through %4, "
                                  "snapshot %5 (allocated %6)")
                       .arg(shortId(r->deviceId), shortId(r->groupId))
                       .arg(r->lastSeq)
                       .arg(r->prunedThrough)
                       .arg(r->snapshot)
                       .arg(r->lastAllocatedSnapshotId);
    if (r->pendingLog)
        line += QStringLiteral(", log %1 being written").arg(*r->pendingLog);
    if (r->pendingSnapshot)
        line += QStringLiteral(", snapshot %1 being written").arg(*r->pendingSnapshot);
    if (r->rotation)
        line += QStringLiteral(", password set ") + clockDate(r->rotation->hlc.milliseconds()) + QStringLiteral(" by ")
                + shortId(r->rotation->device);
    if (r->restoring)
        line += QStringLiteral(", restoring ") + clockDate(r->restoring->hlc.milliseconds());
    return {line};
}

QStringList drawer(const Drawer& d)
{
    QString first = QStringLiteral("drawer:");
    if (d.unsent)
        first += QStringLiteral(" %1 unsent").arg(*d.unsent);
    // Three states: unknown leaves the word out, while true and false are both written.
    if (d.seeded)
        first += *d.seeded ? QStringLiteral(", seeded") : QStringLiteral(", not seeded yet");
    // A zero clock is left out like a missing one.
    if (d.clock && *d.clock != SyncHLC::zero)
        first += QStringLiteral(", clock ") + clockDate(d.clock->milliseconds());
    if (d.epoch)
        first += QStringLiteral(", generation ") + clockDate(d.epoch->hlc.milliseconds()) + QStringLiteral(" by ")
                 + shortId(d.epoch->device);
    QStringList lines{first};
    // Merges the devices of both tables, since a device may be in only one of them; emplace
    // ignores the second entry for the same device. The keys are the ids as text, which fixes the
    // order of the lines.
    std::map<std::string, Uuid> devices;
    for (const auto& [device, seq] : d.cursors)
        devices.emplace(device.upper(), device);
    for (const auto& [device, id] : d.snapshotsRead)
        devices.emplace(device.upper(), device);
    for (const auto& [text, device] : devices) {
        auto log = d.cursors.find(device);
        auto snapshot = d.snapshotsRead.find(device);
        // A device absent from one table shows 0 there.
        lines << QStringLiteral("  read from %1: log %2, snapshot %3")
                     .arg(shortId(device))
                     .arg(log == d.cursors.end() ? 0 : log->second)
                     .arg(snapshot == d.snapshotsRead.end() ? 0 : snapshot->second);
    }
    return lines;
}

// The list is taken by value because it is sorted here. {5, 1, 2, 3} becomes "1–3, 5". A repeated
// number ends the run, so {2, 2} becomes "2, 2".
QString ranges(std::vector<std::int64_t> numbers)
{
    if (numbers.empty())
        return QStringLiteral("none");
    std::sort(numbers.begin(), numbers.end());
    QStringList runs;
    std::size_t start = 0;
    // The loop goes one past the last index so that the final run is closed too; the bounds test
    // comes first in the condition, which keeps numbers[i] from being read there. `start` is the
    // first index of the open run.
    for (std::size_t i = 1; i <= numbers.size(); ++i) {
        if (i < numbers.size() && numbers[i] == numbers[i - 1] + 1)
            continue;
        // For 1, 2, 3, 5: at i = 3 `start` is 0, so 1–3 is written; at i = 4 `start` is 3, which
        // leaves a single 5.
        if (i - start == 1)
            runs << QString::number(numbers[start]);
        else
            runs << QString::number(numbers[start]) + QChar(0x2013) + QString::number(numbers[i - 1]);
        start = i;
    }
    return runs.join(QStringLiteral(", "));
}

QString otherNames(const QStringList& names)
{
    QStringList shown;
    // At most five names, each cut to 60 UTF-16 units plus an ellipsis, so a folder full of stray
    // files cannot flood the log: seven names give five and " and 2 more".
    for (qsizetype i = 0; i < names.size() && i < 5; ++i)
        shown << (names[i].size() > 60 ? names[i].left(60) + QChar(0x2026) : names[i]);
    QString text = shown.join(QStringLiteral(", "));
    if (names.size() > 5)
        text += QStringLiteral(" and %1 more").arg(names.size() - 5);
    return text;
}

QString numbered(const std::filesystem::path& folder)
{
    auto names = namesIn(folder);
    // "absent" covers any folder that cannot be opened; an existing folder without numbered files
    // gives "none".
    if (!names)
        return QStringLiteral("absent");
    std::vector<std::int64_t> numbers;
    QStringList others;
    std::int64_t bytes = 0;
    int dataless = 0;
    for (const std::string& name : *names) {
        auto number = SyncFile::number(name);
        if (!number) {
            others << q(name);
            continue;
        }
        numbers.push_back(*number);
        // A file that vanished since the listing, or cannot be examined, still counts by its
        // number but adds no bytes.
        if (auto status = statusOf(folder / name)) {
            bytes += status->size;
            dataless += status->dataless ? 1 : 0;
        }
    }
    QString text = numbers.empty() ? QStringLiteral("none")
                                   : ranges(numbers) + QStringLiteral(" (%1 files, ").arg(numbers.size())
                                         + byteSize(bytes) + QStringLiteral(")");
    if (dataless > 0)
        text += QStringLiteral(", %1 only in the cloud").arg(dataless);
    if (!others.isEmpty())
        text += QStringLiteral(", other: ") + otherNames(others);
    return text;
}

QString blobs(const std::filesystem::path& folder)
{
    auto names = namesIn(folder);
    if (!names)
        return QStringLiteral("absent");
    QStringList others;
    std::int64_t files = 0, bytes = 0;
    int dataless = 0;
    for (const std::string& name : *names) {
        // Files are expected one level down, in subfolders. An entry that cannot be listed, such
        // as a plain file, is reported among the others.
        auto inside = namesIn(folder / name);
        if (!inside) {
            others << q(name);
            continue;
        }
        for (const std::string& file : *inside) {
            // Names starting with a dot are reported with their subfolder and left out of the
            // count and the size.
            if (file.starts_with('.')) {
                others << q(name + "/" + file);
                continue;
            }
            ++files;
            if (auto status = statusOf(folder / name / file)) {
                bytes += status->size;
                dataless += status->dataless ? 1 : 0;
            }
        }
    }
    QString text = QStringLiteral("%1 files, ").arg(files) + byteSize(bytes);
    if (dataless > 0)
        text += QStringLiteral(", %1 only in the cloud").arg(dataless);
    if (!others.isEmpty())
        text += QStringLiteral(", other: ") + otherNames(others);
    return text;
}

QStringList folder(const std::filesystem::path& chosen, const Uuid& group, const std::optional<Uuid>& thisDevice,
                   const std::map<Uuid, QString>& names)
{
    std::filesystem::path directory = chosen / SyncEngine::directoryName;
    auto groups = namesIn(directory);
    if (!groups)
        return {QString::fromStdString(std::string(SyncEngine::directoryName)) + QStringLiteral("/ cannot be listed")};
    QStringList entries;
    for (const std::string& name : *groups) {
        if (auto id = Uuid::parse(name))
            entries << shortId(*id) + (*id == group ? QStringLiteral(" (this one)") : QString());
        else
            entries << q(name);
    }
    QStringList lines{QStringLiteral("groups: ") + entries.join(QStringLiteral(", "))};
    std::filesystem::path groupFolder = SyncEngine::groupFolder(chosen, group);
    auto listing = namesIn(groupFolder);
    if (!listing) {
        // The groups line is kept, so the log still shows which groups are there.
        lines << QStringLiteral("this group's directory cannot be listed");
        return lines;
    }
    for (const std::string& name : *listing) {
        // A UUID is taken for a device's folder; anything else is shown under its own name with
        // its size.
        auto device = Uuid::parse(name);
        if (!device) {
            lines << q(name) + QStringLiteral(": ") + sizeText(statusOf(groupFolder / name));
            continue;
        }
        QString line = shortId(*device);
        if (thisDevice && *thisDevice == *device)
            line += QStringLiteral(" (this computer)");
        if (auto named = names.find(*device); named != names.end())
            line += QStringLiteral(" \"") + named->second + QStringLiteral("\"");
        lines << line;
        // The path uses the name as listed, not the parsed id's text, whose letter case may differ
        // from the one on disk.
        std::filesystem::path deviceFolder = groupFolder / name;
        auto files = namesIn(deviceFolder);
        if (!files) {
            lines << QStringLiteral("  cannot be listed");
            continue;
        }
        QStringList others;
        for (const std::string& file : *files) {
            // These three are described after the loop, by functions that know their layout.
            if (file == "log" || file == "snapshot" || file == "blobs")
                continue;
            if (file == "device.json" || file.starts_with("key-") || file.starts_with("restore-"))
                lines << QStringLiteral("  ") + q(file) + QStringLiteral(": ")
                             + sizeText(statusOf(deviceFolder / file));
            else
                others << q(file);
        }
        if (!others.isEmpty())
            lines << QStringLiteral("  other: ") + otherNames(others);
        lines << QStringLiteral("  log: ") + numbered(deviceFolder / "log");
        lines << QStringLiteral("  snapshot: ") + numbered(deviceFolder / "snapshot");
        lines << QStringLiteral("  blobs: ") + blobs(deviceFolder / "blobs");
    }
    return lines;
}

} // namespace pelk::SyncDiagnostics
