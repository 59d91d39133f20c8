#include "app/Services/Sync/SyncDiagnostics.h"

#include "app/Services/Sync/SyncServiceErrors.h"

#include "core/Platform/Keychain.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Volumes.h"
#include "core/Vault/VaultKeyError.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace pelk::SyncDiagnostics {
namespace {

QString typeName(const ErrorInfo& info)
{
    const char* mangled = typeid(info).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

// The error's domain and code, where it has them.
QString domainAndCode(const Error& error)
{
    if (const auto* posix = error.as<PosixError>())
        return QStringLiteral("POSIX ") + QString::number(posix->code);
    if (const auto* keychain = error.as<KeychainError>())
        return QStringLiteral("keychain ") + QString::number(keychain->status);
    if (const auto* key = error.as<VaultKeyError>())
        return QStringLiteral("VaultKeyError ") +
               QString::number(key->code == VaultKeyError::Code::keychain ? key->status
                                                                          : static_cast<int>(key->code));
    return {};
}

} // namespace

QString shortId(const Uuid& id) { return QString::fromStdString(id.lower().substr(0, 8)); }

QString isoDate(Date date)
{
    auto seconds = static_cast<qint64>(std::floor(date.secondsSince1970));
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

QString clockDate(std::int64_t milliseconds) { return isoDate(Date{static_cast<double>(milliseconds / 1000)}); }

QString place(const QString& path, const QString& volumePath, const Volumes& volumes)
{
    QStringList parts = QDir::cleanPath(path).split(QChar('/'), Qt::SkipEmptyParts);
    if (qsizetype at = parts.indexOf(QStringLiteral("com~apple~CloudDocs")); at > 0 &&
                                                                              parts[at - 1] == "Mobile Documents")
        return QStringLiteral("iCloud Drive");
    if (qsizetype at = parts.indexOf(QStringLiteral("CloudStorage"));
        at > 0 && parts[at - 1] == "Library" && at + 1 < parts.size()) {
        QStringList pieces = parts[at + 1].split(QChar('-'), Qt::SkipEmptyParts);
        return QStringLiteral("File Provider: ") + (pieces.isEmpty() ? QStringLiteral("?") : pieces.first());
    }
    if (parts.contains(QStringLiteral("Dropbox")))
        return QStringLiteral("Dropbox (legacy folder)");
    if (volumePath == QStringLiteral("/"))
        return QStringLiteral("this Mac's disk");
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
    QString text = network.contains(type) ? QStringLiteral("network volume") : QStringLiteral("external volume");
    if (!type.isEmpty())
        text += QStringLiteral(", ") + type;
    return text;
}

QString problem(const SyncProblem& p)
{
    using Kind = SyncProblem::Kind;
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
    case Kind::wrongGroup:
        return QStringLiteral("wrongGroup");
    case Kind::passwordChangedElsewhere:
        return QStringLiteral("passwordChangedElsewhere");
    case Kind::restoreUnverified:
        return QStringLiteral("restoreUnverified");
    case Kind::restoreConflict:
        return QStringLiteral("restoreConflict");
    }
    return {};
}

QString round(const SyncRoundReport& r)
{
    QStringList parts;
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
    if (!r.unlisted.empty()) {
        QStringList ids;
        for (const Uuid& device : r.unlisted)
            ids << shortId(device);
        std::sort(ids.begin(), ids.end());
        parts << QStringLiteral("not listed: ") + ids.join(QStringLiteral(", "));
    }
    if (r.snapshotWritten)
        parts << QStringLiteral("snapshot written");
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
        return QStringLiteral("LocationError: ") +
               (location->code == SyncLocationError::Code::forbidden ? QStringLiteral("forbidden")
                                                                     : QStringLiteral("notWritable"));
    if (e.is<SyncFolderNotResponding>())
        return QStringLiteral("the folder is not responding");
    QString text = typeName(*e.as<ErrorInfo>());
    if (QString code = domainAndCode(e); !code.isEmpty())
        text += QStringLiteral(" (") + code + ")";
    if (const Error* cause = e.cause()) {
        text += QStringLiteral(", underlying ") + typeName(*cause->as<ErrorInfo>());
        if (QString code = domainAndCode(*cause); !code.isEmpty())
            text += QStringLiteral(" ") + code;
    }
    return text;
}

} // namespace pelk::SyncDiagnostics
