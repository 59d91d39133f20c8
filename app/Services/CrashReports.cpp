// Collection and files: crash records become reports, reports are stored,
// trimmed and expired.
#include "app/Services/CrashReports.h"

#include "app/Services/CrashReports+Json.h"

#include "app/Platform/CrashCapture.h"
#include "app/Platform/CrashCaptureRecord.h"

#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace {

// A record larger than this was not written by our handler.
constexpr std::size_t recordLimit = 1024 * 1024;

using CrashReportsJson::arrayOfObjects;
using CrashReportsJson::isArrayOfObjects;
using CrashReportsJson::member;

// The entries of `source` whose key is listed and whose value passes.
template <class Keep> Json filtered(const Json& source, const std::set<std::string>& keys, Keep keep)
{
    // Begins as an object, so when nothing passes the result is {} and not null.
    Json result = Json::object();
    for (const auto& [key, value] : source.items()) {
        if (keys.contains(key) && keep(value))
            result[key] = value;
    }
    return result;
}

// Listed keys are kept only with a string or number as value. `subFrames` is not among them and is
// rebuilt by recursion, so the same filter reaches frames at every depth.
Json frame(const Json& source)
{
    Json result = filtered(source, CrashReports::frameKeys(),
                           [](const Json& value) { return value.is_string() || value.is_number(); });
    // A list with even one entry that is no object is dropped whole.
    if (const Json* subFrames = member(source, "subFrames"); isArrayOfObjects(subFrames)) {
        Json mapped = Json::array();
        for (const Json& sub : *subFrames)
            mapped.push_back(frame(sub));
        result["subFrames"] = std::move(mapped);
    }
    return result;
}

// Rebuilds the tree from known members instead of copying it, so unknown ones do not reach the
// disk. `callStacks` and each thread's root frames are always written, empty if the source has
// none or a malformed list.
Json callStackTree(const Json& tree)
{
    Json result = Json::object();
    if (const Json* perThread = member(tree, "callStackPerThread"); perThread && perThread->is_boolean())
        result["callStackPerThread"] = *perThread;
    Json threads = Json::array();
    for (const Json& source : arrayOfObjects(member(tree, "callStacks"))) {
        Json thread = Json::object();
        // A value of another type is left out, and `text` then counts the thread among the others.
        if (const Json* attributed = member(source, "threadAttributed"); attributed && attributed->is_boolean())
            thread["threadAttributed"] = *attributed;
        Json roots = Json::array();
        for (const Json& root : arrayOfObjects(member(source, "callStackRootFrames")))
            roots.push_back(frame(root));
        thread["callStackRootFrames"] = std::move(roots);
        threads.push_back(std::move(thread));
    }
    result["callStacks"] = std::move(threads);
    return result;
}

// Unlike the metadata, only strings pass here: a numeric `exceptionType` is dropped.
Json exceptionReason(const Json& source)
{
    return filtered(source, CrashReports::exceptionKeys(), [](const Json& value) { return value.is_string(); });
}

// "2024-05-01 10:14:56 +0000", as the payloads of the diagnostics service
// write their time stamps.
std::string timeStamp(std::int64_t secondsSince1970)
{
    // Taken in UTC, as the fixed "+0000" requires whatever the machine's time zone: 0 gives
    // "1970-01-01 00:00:00 +0000".
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::UTC);
    return (moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000")).toStdString();
}

// Seconds since 1970 with the nanoseconds as a fraction, the same scale as the clock `pending`
// compares it with.
std::optional<double> modificationTime(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
}

// The text of a crash record that is a regular file of ours, not a link
// and not too large to be one.
std::optional<std::string> readRecord(const std::filesystem::path& path)
{
    auto opened = FileIO::openRegularFile(path, FileIO::Links::refuse);
    if (!opened)
        return std::nullopt;
    struct stat status { };
    // Asked of the open descriptor and not of the path, so owner and size belong to the very file
    // that is read. A file of exactly `recordLimit` bytes still passes.
    if (::fstat(opened->fd.get(), &status) != 0 || status.st_uid != ::getuid()
        || static_cast<std::uint64_t>(status.st_size) > recordLimit)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    auto read = FileIO::readUpTo(opened->fd.get(), reinterpret_cast<std::uint8_t*>(text.data()), text.size(), path);
    if (!read)
        return std::nullopt;
    // Fewer bytes than the stated size may arrive; cutting the text there keeps filler nulls out
    // of the parser.
    text.resize(*read);
    return text;
}

} // namespace

// What `payload` adds to the metadata must be listed here too, or `reports` drops it on the way to
// the disk. Some keys, such as `deviceType`, are not set by `payload` and come only with payloads
// from elsewhere.
const std::set<std::string>& CrashReports::metaDataKeys()
{
    static const std::set<std::string> keys = {
        "appVersion",    "appBuildVersion", "osVersion",         "platformArchitecture", "deviceType", "exceptionType",
        "exceptionCode", "signal",          "terminationReason", "isTestFlightApp",      "recordCut"};
    return keys;
}

const std::set<std::string>& CrashReports::exceptionKeys()
{
    static const std::set<std::string> keys = {"exceptionName", "exceptionType", "className"};
    return keys;
}

const std::set<std::string>& CrashReports::frameKeys()
{
    static const std::set<std::string> keys = {"binaryUUID", "binaryName", "offsetIntoBinaryTextSegment", "address",
                                               "sampleCount"};
    return keys;
}

CrashReports::CrashReports(std::filesystem::path directory, MainQueue& queue, const Clock& clock,
                           const Strings& strings, Actions actions)
    : m_directory(std::move(directory))
    , m_queue(queue)
    , m_clock(clock)
    , m_strings(strings)
    , m_actions(std::move(actions))
{
}

// The timer's callback holds `this`, so it must not run after the object is gone.
CrashReports::~CrashReports() { m_offerTimer.cancel(); }

// Records are collected first so that the offer finds their reports. A second call replaces the
// waiting timer, so the offer is not made twice.
void CrashReports::start()
{
    collectRecords();
    m_offerTimer.cancel();
    m_offerTimer = m_queue.postAfter(offerDelay, [this] { offer(); });
}

void CrashReports::collectRecords()
{
    auto names = FileTree::listNames(m_directory);
    // A folder that cannot be listed, such as one not yet created, means there is nothing to
    // collect.
    if (!names)
        return;
    std::sort(names->begin(), names->end());
    for (const std::string& name : *names) {
        const std::filesystem::path path = m_directory / name;
        // Stored reports lie in the same folder and are passed over here.
        if (path.extension() != CrashCapture::recordExtension)
            continue;
        if (const auto text = readRecord(path)) {
            // The payload goes to `keep` as JSON text, so our own records pass the same checks and
            // filters as any other payload.
            if (const auto made = payload(*text))
                keep(asBytes(dumpJson(*made)));
        }
        // Reported or not worth reporting, a record is read once. unlink
        // removes a link, never what it points at, and leaves folders.
        (void)::unlink(path.c_str());
    }
}

// Gives a record the shape `reports` reads: one diagnostic with one attributed thread, its frames
// in the record's order.
std::optional<Json> CrashReports::payload(std::string_view record)
{
    const auto parsed = CrashCaptureRecord::parse(record);
    if (!parsed)
        return std::nullopt;
    Json meta = Json::object();
    // An empty value leaves the key out, and `text` then shows "?" instead of a blank.
    const auto text = [&meta](const char* key, const std::string& value) {
        if (!value.empty())
            meta[key] = value;
    };
    text("appVersion", parsed->version);
    text("appBuildVersion", parsed->build);
    text("osVersion", parsed->os);
    text("platformArchitecture", parsed->architecture);
    meta["signal"] = parsed->signal;
    meta["exceptionType"] = CrashCaptureRecord::signalName(parsed->signal);
    meta["exceptionCode"] = parsed->code;
    if (parsed->cut)
        meta["recordCut"] = true;

    Json frames = Json::array();
    for (const CrashCaptureRecord::Frame& source : parsed->frames()) {
        Json entry = {{"address", source.address}};
        if (source.binaryName)
            entry["binaryName"] = *source.binaryName;
        // Tested for presence, not value: an offset of 0 is kept, while a frame without one is
        // later shown as "?".
        if (source.offsetFromLoadBase)
            entry["offsetIntoBinaryTextSegment"] = *source.offsetFromLoadBase;
        frames.push_back(std::move(entry));
    }
    Json thread = {{"threadAttributed", true}, {"callStackRootFrames", std::move(frames)}};
    Json diagnostic = {
        {"diagnosticMetaData", std::move(meta)},
        {"callStackTree", {{"callStackPerThread", true}, {"callStacks", Json::array({std::move(thread)})}}}};
    // A record knows one moment, so begin and end are the same.
    const std::string stamp = timeStamp(parsed->seconds);
    return Json{{"timeStampBegin", stamp}, {"timeStampEnd", stamp}, {"crashDiagnostics", Json::array({diagnostic})}};
}

// Yields nothing unless the top is an object and `crashDiagnostics` an array of objects
// throughout; one bad entry rejects the whole payload.
std::vector<Json> CrashReports::reports(ByteView payload)
{
    auto parsed = parseJson(asText(payload));
    if (!parsed || !parsed->is_object())
        return {};
    const Json& top = *parsed;
    const Json* diagnostics = member(top, "crashDiagnostics");
    if (!isArrayOfObjects(diagnostics))
        return {};
    std::vector<Json> records;
    for (const Json& diagnostic : *diagnostics) {
        Json record = {{"pelkCrashReport", 1}};
        // The stamps stand once at the top of the payload and are copied into each record, since
        // each is stored in a file of its own.
        for (const char* key : {"timeStampBegin", "timeStampEnd"}) {
            if (const Json* stamp = member(top, key); stamp && stamp->is_string())
                record[key] = *stamp;
        }
        if (const Json* meta = member(diagnostic, "diagnosticMetaData"); meta && meta->is_object()) {
            // Nested values are left out even under a listed key. A null passes, and `plain` later
            // treats it as missing.
            record["diagnosticMetaData"] = filtered(
                *meta, metaDataKeys(), [](const Json& value) { return !value.is_object() && !value.is_array(); });
            if (const Json* reason = member(*meta, "exceptionReason"); reason && reason->is_object())
                record["exceptionReason"] = exceptionReason(*reason);
        }
        // The reason may stand in the metadata or beside it; when both are there, this later one
        // replaces the first.
        if (const Json* reason = member(diagnostic, "exceptionReason"); reason && reason->is_object())
            record["exceptionReason"] = exceptionReason(*reason);
        if (const Json* tree = member(diagnostic, "callStackTree"); tree && tree->is_object())
            record["callStackTree"] = callStackTree(*tree);
        records.push_back(std::move(record));
    }
    return records;
}

void CrashReports::keep(ByteView payload)
{
    std::error_code ignored;
    std::filesystem::create_directories(m_directory, ignored);
    for (const Json& record : reports(payload)) {
        std::string serialised;
        try {
            // The strict handler throws on text that is not UTF-8. Only that record is skipped;
            // the rest are still stored.
            serialised = record.dump(2, ' ', false, Json::error_handler_t::strict);
        } catch (const Json::exception&) {
            continue;
        }
        const auto millis = static_cast<std::int64_t>(std::floor(m_clock.now().secondsSince1970 * 1000.0));
        // The milliseconds come first so that names sort by time: 1714558496.25 seconds gives
        // "1714558496250-" and eight random characters, which keep reports of the same millisecond
        // apart.
        const std::string name = std::to_string(millis) + '-' + Uuid::random().upper().substr(0, 8) + ".json";
        (void)DurableFile::write(asBytes(serialised), m_directory / name);
    }
    // Listed after the writing, so the new reports count and expired ones are already gone.
    const std::vector<std::filesystem::path> files = pending();
    if (files.size() > static_cast<std::size_t>(keptReports)) {
        // The list is oldest first: of 7 files, the first 2 are removed. The check above keeps the
        // unsigned subtraction from wrapping.
        for (std::size_t i = 0; i < files.size() - keptReports; ++i)
            std::filesystem::remove(files[i], ignored);
    }
}

std::vector<std::filesystem::path> CrashReports::pending()
{
    auto names = FileTree::listNames(m_directory);
    if (!names)
        return {};
    const double now = m_clock.now().secondsSince1970;
    std::vector<std::filesystem::path> files;
    for (const std::string& name : *names) {
        const std::filesystem::path path = m_directory / name;
        if (path.extension() != ".json")
            continue;
        // A file whose time cannot be read counts as modified now, so it is kept rather than
        // expired.
        const double modified = modificationTime(path).value_or(now);
        if (now - modified > lifetimeSeconds) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            continue;
        }
        files.push_back(path);
    }
    // Order comes from the names, not the modification times, so touching a file does not make it
    // newer. Comparing as text works because the milliseconds have 13 digits until the year 2286.
    std::stable_sort(files.begin(), files.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

} // namespace pelk
