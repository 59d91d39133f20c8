/*
 * Builds the plain-text diagnostics report in two halves. The first comes from the service's own
 * fields; the second, about the keyring, the drawer's database and the sync folder, is gathered by
 * a job handed to onWork(). Both the switched-off case and the job's answer end in the same
 * `finish` step, which adds the recent events and passes on the joined text. A part that cannot be
 * read shows up as a gap or a short remark and does not stop the report.
 */
#include "app/Services/Sync/SyncService.h"

#include "app/Services/Sync/SyncDiagnostics.h"
#include "core/Sync/SyncKeychainWriter.h"

#include <QDateTime>

namespace pelk {
namespace {

QString stateWord(const SyncService::State& state)
{
    using Kind = SyncService::State::Kind;
    switch (state.kind) {
    case Kind::failed:
        return QStringLiteral("stopped");
    case Kind::off:
        return QStringLiteral("off");
    case Kind::idle:
        return QStringLiteral("idle");
    case Kind::syncing:
        return QStringLiteral("syncing");
    case Kind::disconnected:
        return QStringLiteral("disconnected");
    }
    return {};
}

// Turns a failed query into an empty value, so one failure costs its own entry and the rest of the
// report still appears.
template <class T> std::optional<T> valueOf(Result<T> result)
{
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

} // namespace

void SyncService::diagnostics(std::function<void(QString)> then)
{
    QStringList lines = SyncDiagnostics::header(m_clock.now(), QDateTime::currentDateTime().offsetFromUtc());
    // The recent events close the report, once the folder is listed.
    auto finish = [this, then = std::move(then)](QStringList report) {
        // Folded repeats may so far be in memory only; saving brings the log file level with the
        // lines shown below.
        m_events.save();
        report << QString() << QStringLiteral("recent events (oldest first):") << m_events.lines();
        then(report.join(QChar('\n')));
    };
    // With sync off there is no folder or group to examine, so `then` runs before this method
    // returns.
    if (!m_record) {
        lines << QStringLiteral("state: off");
        finish(std::move(lines));
    } else {
        const Record record = *m_record;
        lines << QStringLiteral("state: ") + stateWord(m_state) + QStringLiteral(", last round ")
                     + (m_lastSyncedAt ? SyncDiagnostics::isoDate(*m_lastSyncedAt)
                                       : QStringLiteral("never this session"));
        lines << QStringLiteral("folder: ") + SyncDiagnostics::place(record.path, record.volumePath, m_volumes)
                     + QStringLiteral(", group ") + SyncDiagnostics::shortId(record.groupId);
        lines << QStringLiteral("computers: %1 syncing, %2 seen; %3 files still arriving")
                     .arg(m_deviceCount)
                     .arg(m_deviceNames.size())
                     .arg(m_pendingDownloads);
        QStringList problems;
        for (const SyncProblem& p : m_problems)
            problems << SyncDiagnostics::problem(p);
        lines << QStringLiteral("problems: ")
                     + (problems.isEmpty() ? QStringLiteral("none") : problems.join(QStringLiteral("; ")));
        if (m_restoreStatus)
            lines << QStringLiteral("restore: ") + *m_restoreStatus;

        auto key = storedKey(record.groupId);
        // `key` is a result around an optional: a keyring that fails to answer and a key that is
        // absent both read as missing.
        bool keyPresent = key && key->has_value();
        auto source = m_drawer.syncSource();
        // Stays null when the drawer lends no source, which the job reports as locked. Otherwise
        // the shared pointer keeps the database object alive while the job runs.
        std::shared_ptr<SyncDatabase> database = source ? source->database : nullptr;
        auto chosen = resolveQuietly(record);
        // The job captures copies and not `this`, so it reads none of the service's fields while
        // they may be changing.
        auto job = [writerStore = keys(".sync-writer"), keyPresent, database, chosen, group = record.groupId,
                    names = m_deviceNames]() -> Result<QStringList> {
            SyncKeychainWriter writer(writerStore);
            std::optional<SyncWriterRecord> stored;
            // A failed load leaves `stored` empty, just as an absent record does.
            if (auto loaded = writer.load(); loaded && *loaded)
                stored = **loaded;
            QStringList found;
            found << QStringLiteral("keyring: sync key ")
                         + (keyPresent ? QStringLiteral("present") : QStringLiteral("missing"))
                         + QStringLiteral(", writer record ")
                         + (stored ? QStringLiteral("present") : QStringLiteral("missing"));
            found << SyncDiagnostics::record(stored);
            if (!database) {
                found << QStringLiteral("drawer: locked");
            } else {
                SyncDiagnostics::Drawer summary;
                summary.unsent = valueOf(database->unsentCount());
                summary.seeded = valueOf(database->isSeeded());
                // A failed query gives an empty map here, so it looks the same as a drawer without
                // cursors.
                summary.cursors = valueOf(database->cursors()).value_or(std::map<Uuid, std::int64_t>());
                summary.snapshotsRead = valueOf(database->snapshotsRead()).value_or(std::map<Uuid, std::int64_t>());
                if (auto epoch = valueOf(database->epoch()))
                    summary.epoch = epoch->stamp;
                summary.clock = valueOf(database->clock());
                found << SyncDiagnostics::drawer(summary);
            }
            if (!chosen)
                found << QStringLiteral("folder: out of reach");
            else
                found << SyncDiagnostics::folder(*chosen, group,
                                                 stored ? std::optional<Uuid>(stored->deviceId) : std::nullopt, names);
            return found;
        };
        onWork<QStringList>(false, job, [lines, finish](Result<QStringList> listed) mutable {
            // The job has no failing return of its own, so an error here comes from onWork(). The
            // lines gathered earlier are still delivered.
            if (listed)
                lines << *listed;
            else
                lines << QStringLiteral("folder: not listed, sync is busy");
            finish(std::move(lines));
        });
    }
}

void SyncService::showDiagnosticsInteractively()
{
    withOpenDrawer([this] {
        diagnostics([this](const QString& report) {
            // The callback is tested when the report arrives, which may be well after the request.
            if (m_callbacks.showDiagnostics)
                m_callbacks.showDiagnostics(report);
        });
    });
}

} // namespace pelk
