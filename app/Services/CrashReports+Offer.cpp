// The offer: the text of the stored reports, the link to the crash page and
// what each answer does.
#include "app/Services/CrashReports.h"

#include "app/Services/CrashReports+Json.h"

#include "app/Design/AppLanguage.h"
#include "app/Design/Strings.h"
#include "app/Platform/CrashCaptureBuild.h"

#include "core/Platform/Base64.h"
#include "core/Platform/Deflate.h"
#include "core/Platform/FileIO.h"

#include <QStringList>

#include <cinttypes>
#include <cstdio>

namespace pelk {

namespace {

// A stored report file is one report; anything larger was not written by
// us.
constexpr std::size_t reportLimit = 1024 * 1024;

using CrashReportsJson::arrayOfObjects;
using CrashReportsJson::member;

// A value's plain text form: text unchanged, anything else as JSON writes
// it (numbers in decimal); none when missing or null.
std::optional<std::string> plain(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    // Without an indent the value stays on one line. The `replace` handler turns bytes that are
    // not UTF-8 into U+FFFD, where the default one would throw and end the whole offer.
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

// `missing` stands in for an absent key, a null value and an `object` that is no object; an empty
// string stored under the key is shown as it is.
std::string shown(const Json& object, const char* key, const char* missing)
{
    return plain(member(object, key)).value_or(missing);
}

// Only the JSON value true counts: a 1 or the string "true" leaves the thread among the others.
bool isAttributed(const Json& thread)
{
    const Json* attributed = member(thread, "threadAttributed");
    return attributed && attributed->is_boolean() && attributed->get<bool>();
}

// Writes an offset in hexadecimal, so 4096 becomes "0x1000". Anything but a number, a numeric
// string included, gives "?".
std::string offsetText(const Json* value)
{
    if (!value || !value->is_number())
        return "?";
    std::uint64_t offset = 0;
    // Unsigned has to be asked first, because `is_number_integer` is also true for unsigned values
    // and reading those as signed would spoil offsets from 2^63 up.
    if (value->is_number_unsigned())
        offset = value->get<std::uint64_t>();
    else if (value->is_number_integer())
        offset = static_cast<std::uint64_t>(value->get<std::int64_t>());
    else
        offset = static_cast<std::uint64_t>(value->get<double>());
    // The longest text is "0x", 16 digits and the closing null, 19 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIx64, offset);
    return text;
}

// A frame's line, then its sub-frames', depth first.
void frameLines(const Json& frame, int& counter, std::vector<std::string>& lines)
{
    // `counter` is shared by reference through the recursion, so numbers run on in print order: a
    // root is 0, its sub-frame 1 and the next root 2.
    lines.push_back("  " + std::to_string(counter++) + "  " + shown(frame, "binaryName", "?") + "  "
                    + shown(frame, "binaryUUID", "?") + "  +"
                    + offsetText(member(frame, "offsetIntoBinaryTextSegment")));
    for (const Json& sub : arrayOfObjects(member(frame, "subFrames")))
        frameLines(sub, counter, lines);
}

QString joined(const std::vector<std::string>& lines, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += separator;
        text += lines[i];
    }
    return QString::fromStdString(text);
}

} // namespace

// Builds the text from a stored file whose shape is not taken for granted: each lookup has a
// placeholder, so a report with parts missing still gives its heading lines and the thread count.
QString CrashReports::text(const Json& report)
{
    // Static, because `meta` is a reference and needs an object that outlives the expression
    // choosing it.
    static const Json noObject = Json::object();
    const Json* metaMember = member(report, "diagnosticMetaData");
    const Json& meta = metaMember && metaMember->is_object() ? *metaMember : noObject;

    std::vector<std::string> lines;
    const Json* begin = member(report, "timeStampBegin");
    lines.push_back("crash at " + (begin && begin->is_string() ? begin->get<std::string>() : std::string("?")));
    lines.push_back("pelk " + shown(meta, "appVersion", "?") + " (" + shown(meta, "appBuildVersion", "?") + "), "
                    + shown(meta, "osVersion", "?") + ", " + shown(meta, "platformArchitecture", "?") + ", "
                    + shown(meta, "deviceType", "?"));
    lines.push_back("exception type " + shown(meta, "exceptionType", "-") + ", code "
                    + shown(meta, "exceptionCode", "-") + ", signal " + shown(meta, "signal", "-") + "; "
                    + shown(meta, "terminationReason", ""));
    // `payload` writes this key only for a cut record, so its absence means the record was
    // complete.
    if (const Json* cut = member(meta, "recordCut"); cut && cut->is_boolean() && cut->get<bool>())
        lines.push_back("record cut short: the process ended while it was written; what follows is all it held");
    if (const Json* reason = member(report, "exceptionReason"); reason && reason->is_object() && !reason->empty()) {
        // Json keeps its keys sorted.
        std::vector<std::string> entries;
        for (const auto& [key, value] : reason->items())
            entries.push_back(key + " " + plain(&value).value_or(""));
        std::string line = "exception: ";
        for (std::size_t i = 0; i < entries.size(); ++i)
            line += (i > 0 ? ", " : "") + entries[i];
        lines.push_back(line);
    }
    const Json* tree = member(report, "callStackTree");
    // Refers into `report`, or to the shared empty array when the tree or its list is missing or
    // malformed; the loop then does nothing and the count below is 0.
    const Json& threads = arrayOfObjects(tree ? member(*tree, "callStacks") : nullptr);
    int others = 0;
    for (const Json& thread : threads) {
        // Frames are printed for attributed threads only; the rest add to the count. A report made
        // from our own record holds one attributed thread and so ends with "other threads: 0".
        if (!isAttributed(thread)) {
            ++others;
            continue;
        }
        lines.push_back("crashed thread:");
        int counter = 0;
        for (const Json& root : arrayOfObjects(member(thread, "callStackRootFrames")))
            frameLines(root, counter, lines);
    }
    lines.push_back("other threads: " + std::to_string(others));
    return joined(lines, "\n");
}

// A list of one line, so that `offer` can append the report texts and join them all with the same
// blank line.
QStringList CrashReports::summary(int count)
{
    return {QStringLiteral("pelk crash report: ") + QString::number(count)
            + QStringLiteral(" crash(es), reported by pelk ") + Strings::appVersion() + QStringLiteral(", direct")};
}

// The text travels as UTF-8, compressed, then Base64, in the fragment, which browsers do not send
// to the server with the page request. None tells `offer` to fall back on the clipboard.
std::optional<QUrl> CrashReports::link(const QString& text, const QUrl& page)
{
    const QByteArray utf8 = text.toUtf8();
    const auto compressed = Deflate::compress(
        ByteView(reinterpret_cast<const std::uint8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size())),
        static_cast<std::size_t>(utf8.size()));
    if (!compressed)
        return std::nullopt;
    // URL-safe Base64 without padding (RFC 4648, section 5).
    std::string encoded;
    // Plain Base64 uses '+', '/' and '=': the first two are swapped for '-' and '_', and the
    // padding is dropped, so "ab+/cQ==" becomes "ab-_cQ".
    for (const char c : base64Encode(*compressed)) {
        if (c == '+')
            encoded += '-';
        else if (c == '/')
            encoded += '_';
        else if (c != '=')
            encoded += c;
    }
    if (!page.isValid())
        return std::nullopt;
    QUrl url = page;
    url.setFragment(QStringLiteral("v1.")
                    + QString::fromLatin1(encoded.data(), static_cast<qsizetype>(encoded.size())));
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// An empty `webPath` gives "/crash/". With a host set, the path must begin with a slash, or the
// URL is invalid and `link` returns none.
QUrl CrashReports::page(const Strings& strings)
{
    const QString path = QLatin1String(languageFacts(strings.language()).webPath) + QStringLiteral("/crash/");
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromUtf8(CrashCaptureBuild::crashPageHost));
    url.setPath(path);
    return url;
}

void CrashReports::offer()
{
    // `panel` runs its own event loop while the user decides, so a timer can call this again; the
    // flag keeps a second alert from opening over the first.
    if (m_asking)
        return;
    // This list is fixed before the alert opens. A report stored while the user decides is not in
    // it, so it survives `removeAll` and waits for a later offer.
    const std::vector<std::filesystem::path> files = pending();
    if (files.empty())
        return;
    const auto removeAll = [&files] {
        std::error_code ignored;
        for (const std::filesystem::path& file : files)
            std::filesystem::remove(file, ignored);
    };
    std::vector<Json> records;
    for (const std::filesystem::path& file : files) {
        auto data = FileIO::readRegularFile(file, reportLimit, FileIO::Links::refuse);
        // A file that cannot be read or parsed is left out of the text but stays in `files`, so it
        // is removed with the others.
        if (!data)
            continue;
        auto parsed = parseJson(asText(*data));
        if (parsed && parsed->is_object())
            records.push_back(std::move(*parsed));
    }
    // With nothing to show, the files go without a question; otherwise they would be read in vain
    // at each offer.
    if (records.empty()) {
        removeAll();
        return;
    }
    QStringList parts = summary(static_cast<int>(records.size()));
    for (const Json& record : records)
        parts.append(text(record));
    const QString body = parts.join(QStringLiteral("\n\n"));

    m_asking = true;
    // Without an `ask` action the answer is dismiss, and the reports are removed unseen.
    const Answer answer = m_actions.ask ? m_actions.ask(body) : Answer::dismiss;
    m_asking = false;
    switch (answer) {
    case Answer::send: {
        const std::optional<QUrl> url = link(body, page(m_strings));
        // The text is copied when there is no link, no `open` action, or `open` returns false, so
        // choosing to send still leaves the user something to paste.
        if (!(url && m_actions.open && m_actions.open(*url)) && m_actions.copy)
            m_actions.copy(body);
        break;
    }
    case Answer::copy:
        if (m_actions.copy)
            m_actions.copy(body);
        break;
    case Answer::dismiss:
        break;
    }
    removeAll();
}

} // namespace pelk
