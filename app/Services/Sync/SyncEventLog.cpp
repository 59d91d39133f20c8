/*
 * Keeps a bounded history of event texts in memory and, when a file was given, mirrors it to disk
 * as a JSON array. A text enters through note(), which cleans it and then either folds it into the
 * newest entry or appends a new one and drops the oldest beyond the limit. Appending saves at
 * once, folding at a limited rate. load() runs from the constructor and takes a file whole or not
 * at all. Trouble with the file ends quietly and leaves the log in memory usable.
 */
#include "app/Services/Sync/SyncEventLog.h"

#include "app/Services/Sync/SyncDiagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include <cmath>
#include <pwd.h>
#include <unistd.h>

namespace pelk {
namespace {

// The first `limit` user-perceived characters, or none when the text is
// not longer.
std::optional<QString> cutGraphemes(const QString& text, qsizetype limit)
{
    // size() counts UTF-16 units and a grapheme takes at least one, so a text this short cannot
    // hold more than `limit` graphemes.
    if (text.size() <= limit)
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == limit) {
            qsizetype end = finder.position();
            // The text has exactly `limit` graphemes, so nothing is cut and the caller adds no
            // ellipsis.
            if (end >= text.size())
                return std::nullopt;
            return text.left(end);
        }
    }
    return std::nullopt;
}

std::optional<SyncEventLog::Entry> entryOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    QJsonObject object = value.toObject();
    QJsonValue first = object.value("first"), last = object.value("last"), count = object.value("count"),
               text = object.value("text");
    if (!first.isDouble() || !last.isDouble() || !count.isDouble() || !text.isString())
        return std::nullopt;
    double n = count.toDouble();
    // A fractional count such as 2.5 is refused here, before the cast below would silently make it
    // 2.
    if (n != std::floor(n))
        return std::nullopt;
    return SyncEventLog::Entry{Date::fromReference(first.toDouble()), Date::fromReference(last.toDouble()),
                               static_cast<std::int64_t>(n), text.toString()};
}

} // namespace

SyncEventLog::SyncEventLog(std::optional<std::filesystem::path> file, const Clock& clock, QStringList homes)
    : m_file(std::move(file)), m_clock(clock), m_homes(std::move(homes))
{
    if (m_file)
        load();
}

QStringList SyncEventLog::userHomes()
{
    QStringList homes;
    homes << QDir::homePath();
    homes << qEnvironmentVariable("HOME");
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        homes << QStringLiteral("/home/") + QString::fromLocal8Bit(entry->pw_name);
    return homes;
}

std::filesystem::path SyncEventLog::fileBeside(const std::filesystem::path& drawer)
{
    std::filesystem::path folder = drawer;
    // A trailing slash leaves no file name: "/a/drawer/" becomes "/a/drawer", which gives
    // "/a/drawer sync events.json".
    if (!folder.has_filename())
        folder = folder.parent_path();
    return folder.parent_path() / (folder.filename().string() + " sync events.json");
}

void SyncEventLog::load()
{
    QFile file(QString::fromStdString(m_file->string()));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileBytes)
        return;
    // Asks for one byte over the limit, so a file that grew after the size check is still noticed
    // and refused.
    QByteArray bytes = file.read(maximumFileBytes + 1);
    if (bytes.size() > maximumFileBytes)
        return;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    std::vector<Entry> entries;
    for (const QJsonValue& value : document.array()) {
        auto entry = entryOf(value);
        // One bad element drops the whole file; m_entries is assigned after the loop and so stays
        // empty.
        if (!entry)
            return;
        entries.push_back(std::move(*entry));
    }
    if (entries.size() > maximumEntries)
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(maximumEntries));
    m_entries = std::move(entries);
}

QString SyncEventLog::cleaned(const QString& text) const
{
    QString result = text;
    result.replace(QChar('\n'), QChar(' '));
    for (const QString& home : m_homes) {
        // A home of "/" would turn every slash into "~", and an empty one would match everywhere.
        if (home.size() >= 2)
            result.replace(home, QStringLiteral("~"));
    }
    // The cut follows the replacing of homes; the other way round, it could split a home path and
    // leave its first part readable.
    if (auto cut = cutGraphemes(result, maximumCharacters))
        result = *cut + QChar(0x2026);
    return result;
}

void SyncEventLog::note(const QString& text)
{
    QString clean = cleaned(text);
    Date now = m_clock.now();
    // Compares cleaned texts, and with the newest entry alone: A, A, B, A gives three entries, the
    // first with count 2.
    if (!m_entries.empty() && m_entries.back().text == clean) {
        m_entries.back().last = now;
        m_entries.back().count += 1;
        // m_savedAt is empty until the first save of this run, so a repeat right after loading is
        // written at once. Later repeats inside the interval stay in memory until the next save.
        if (!m_savedAt || now.secondsSince(*m_savedAt) >= foldedSaveInterval)
            save();
        return;
    }
    bool wasEmpty = m_entries.empty();
    m_entries.push_back(Entry{now, now, 1, clean});
    if (wasEmpty && m_onFirst)
        m_onFirst();
    if (m_entries.size() > maximumEntries)
        m_entries.erase(m_entries.begin(), m_entries.end() - static_cast<std::ptrdiff_t>(maximumEntries));
    save();
}

QStringList SyncEventLog::lines() const
{
    QStringList lines;
    for (const Entry& entry : m_entries) {
        QString line = SyncDiagnostics::isoDate(entry.first) + QStringLiteral("  ") + entry.text;
        // An entry noted three times ends in "(×3, last <date>)"; a single one gets no suffix.
        if (entry.count >= 2)
            line += QStringLiteral("  (") + QChar(0x00D7) + QString::number(entry.count) + QStringLiteral(", last ")
                    + SyncDiagnostics::isoDate(entry.last) + QStringLiteral(")");
        lines << line;
    }
    return lines;
}

void SyncEventLog::save()
{
    if (!m_file)
        return;
    // Written by hand to keep each entry's keys in their documented order.
    QByteArray bytes = "[";
    for (const Entry& entry : m_entries) {
        if (bytes.size() > 1)
            bytes += ',';
        // Qt escapes the text inside a one-element array; dropping the brackets turns ["a"] into
        // "a" with its quotes.
        QByteArray text = QJsonDocument(QJsonArray{entry.text}).toJson(QJsonDocument::Compact);
        // 17 significant digits let a double come back from the file unchanged.
        bytes += "{\"first\":" + QByteArray::number(entry.first.toReference(), 'g', 17)
                 + ",\"last\":" + QByteArray::number(entry.last.toReference(), 'g', 17)
                 + ",\"count\":" + QByteArray::number(static_cast<qint64>(entry.count))
                 + ",\"text\":" + text.mid(1, text.size() - 2) + "}";
    }
    bytes += ']';
    m_savedAt = m_clock.now();
    QString path = QString::fromStdString(m_file->string());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the old file at commit(), so an interrupted write leaves the previous
    // history in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(bytes);
    file.commit();
}

} // namespace pelk
