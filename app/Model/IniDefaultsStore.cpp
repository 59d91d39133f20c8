#include "app/Model/IniDefaultsStore.h"

#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/Log.h"
#include "core/Platform/SystemError.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QSettings>
#include <QUuid>

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace pelk {

namespace {

QVariant decode(const QVariant& written);

QString quoted(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString realForm(double value)
{
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
    // Without a point or an exponent (or "inf", "nan") it would read back
    // as an integer.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
        text += QStringLiteral(".0");
    return text;
}

// What QSettings is given for `value`: a text for every kind but bytes,
// which it writes as @ByteArray and reads back as bytes itself.
QVariant encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return realForm(value.toDouble());
    case QMetaType::QStringList: {
        QJsonArray list;
        for (const QString& item : value.toStringList())
            list.append(item);
        return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        const QVariant plain = decode(text);
        if (plain.typeId() == QMetaType::QString && plain.toString() == text)
            return text;
        return quoted(text);
    }
    default:
        return value;
    }
}

std::optional<QJsonArray> jsonArray(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

// The value that `encode` wrote; text that no form claims (a hand-edited
// file) stays text.
QVariant decode(const QVariant& written)
{
    if (written.typeId() == QMetaType::QByteArray || written.typeId() == QMetaType::QStringList)
        return written; // QStringList: unquoted commas, typed by hand
    if (written.typeId() != QMetaType::QString)
        return {};
    const QString text = written.toString();
    if (text == u"true" || text == u"false")
        return QVariant(text == u"true");
    if (const std::optional<std::int64_t> whole = DefaultsStore::integerText(text))
        return QVariant::fromValue(qint64(*whole));
    if (const std::optional<double> number = DefaultsStore::realText(text))
        return QVariant(*number);
    if (text.startsWith(u'"')) {
        const std::optional<QJsonArray> single = jsonArray(u'[' + text + u']');
        if (single && single->size() == 1 && single->at(0).isString())
            return single->at(0).toString();
    } else if (text.startsWith(u'[')) {
        if (const std::optional<QJsonArray> list = jsonArray(text)) {
            QStringList items;
            for (const QJsonValue& item : *list) {
                if (!item.isString())
                    return text;
                items.append(item.toString());
            }
            return items;
        }
    }
    return text;
}

// What stands at `file` in place of a regular file, for the log.
std::string notRegular(const std::filesystem::path& file)
{
    struct stat st { };
    std::string kind;
    if (::stat(file.c_str(), &st) == 0) {
        if (S_ISFIFO(st.st_mode))
            kind = "a FIFO";
        else if (S_ISDIR(st.st_mode))
            kind = "a folder";
        else if (S_ISSOCK(st.st_mode))
            kind = "a socket";
        else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            kind = "a device";
    }
    return kind.empty() ? "it is not a regular file" : "it is " + kind + ", not a regular file";
}

// Why the file at `file` may not be read, judged on a descriptor opened
// without blocking (a FIFO or device at the path never stalls start-up);
// nothing when it is a regular file of at most `maximumFileBytes`, or
// missing.
std::optional<std::string> refusal(const std::filesystem::path& file)
{
    Result<FileIO::RegularFile> opened = FileIO::openRegularFile(file, FileIO::Links::follow);
    if (!opened) {
        if (isNoSuchFile(opened.error()))
            return std::nullopt;
        if (opened.error().is<FileError>(FileError::Code::fileReadCorruptFile))
            return notRegular(file);
        return opened.error().description();
    }
    if (opened->size > IniDefaultsStore::maximumFileBytes)
        return "it holds " + std::to_string(opened->size) + " bytes";
    return std::nullopt;
}

// Moves the file out of the way, never over anything, so the next write
// makes a new file; whether it moved. `then` says what pelk starts with.
bool setAside(const std::filesystem::path& file, const std::string& why,
              std::string_view then = "starting with defaults")
{
    // A fixed locale, so the digits are ASCII whatever the user's language.
    const std::string stamp =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HHmmss")).toStdString();
    const std::string base = file.filename().string() + " unreadable " + stamp;
    std::filesystem::path target = file.parent_path() / base;
    Status moved = FileMove::withoutReplacing(file, target);
    if (!moved) {
        // One set aside already this second: a name of its own.
        target = file.parent_path() / (base + " " + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
        moved = FileMove::withoutReplacing(file, target);
    }
    if (!moved) {
        logLine("settings file " + file.string() + " is not read (" + why + ") and cannot be set aside — "
                + moved.error().description());
        return false;
    }
    logLine("settings file " + file.string() + " is not read (" + why + "); set aside as " + target.string() + ", "
            + std::string(then));
    return true;
}

} // namespace

IniDefaultsStore::IniDefaultsStore(const std::filesystem::path& folder, MainQueue& queue)
    : m_file(folder / "pelk.conf"), m_queue(queue)
{
    if (!usableFile())
        return;
    m_settings = std::make_unique<QSettings>(QFile::decodeName(m_file.c_str()), QSettings::IniFormat);
    for (const QString& key : m_settings->allKeys()) {
        const QVariant value = decode(m_settings->value(key));
        if (value.isValid())
            m_values.insert(key, value);
    }
    // After a line it could not parse, QSettings reports every write as a
    // failure and would drop that line: what it read stays, the file is set
    // aside whole, and the next write-back puts all of it in a new one.
    if (m_settings->status() == QSettings::FormatError) {
        m_settings.reset();
        if (setAside(m_file, "a line is not in INI form", "keeping the settings it holds"))
            for (auto value = m_values.cbegin(); value != m_values.cend(); ++value)
                changed(value.key());
    }
}

IniDefaultsStore::~IniDefaultsStore()
{
    m_writeBack.cancel();
    flush();
}

QVariant IniDefaultsStore::stored(const QString& key) const { return m_values.value(key); }

void IniDefaultsStore::store(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
    changed(key);
}

void IniDefaultsStore::erase(const QString& key)
{
    m_values.remove(key);
    changed(key);
}

void IniDefaultsStore::changed(const QString& key)
{
    m_unwritten.insert(key);
    // The first change since the last write-back schedules the next one;
    // later changes ride along, so the file is written at most once a
    // second and never inside the assignment.
    if (m_writeBack.isCancelled())
        m_writeBack = m_queue.postAfter(writeDelay, [this] { flush(); });
}

bool IniDefaultsStore::usableFile() const
{
    const std::optional<std::string> why = refusal(m_file);
    return !why || setAside(m_file, *why);
}

void IniDefaultsStore::flush()
{
    m_writeBack.cancel();
    if (m_unwritten.isEmpty())
        return;
    // QSettings reads the file again before it writes: the same check as at
    // start-up, in case something else was put there since.
    if (!usableFile())
        return;
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(QFile::decodeName(m_file.c_str()), QSettings::IniFormat);
    for (const QString& key : std::as_const(m_unwritten)) {
        const auto found = m_values.constFind(key);
        if (found == m_values.constEnd())
            m_settings->remove(key);
        else
            m_settings->setValue(key, encode(*found));
    }
    m_unwritten.clear();
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        logLine("settings could not be written to " + m_file.string());
        return;
    }
    // QSettings makes the file as the umask allows; the settings are the
    // user's alone. Set on the opened file, so nothing put there since
    // blocks or is changed.
    if (Result<FileIO::RegularFile> written = FileIO::openRegularFile(m_file, FileIO::Links::follow))
        (void)::fchmod(written->fd.get(), 0600);
}

} // namespace pelk
