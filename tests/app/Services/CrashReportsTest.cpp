/*
 * Follows a crash from the raw record to the user's answer. A record becomes a payload, the
 * payload is split into reports that keep only technical fields, and the reports wait as JSON
 * files in a folder until they are offered together in one alert. The user may send them as a
 * link, copy the text or dismiss it. Steps without state are tested through static functions;
 * those that need the folder, the clock or the queue use a fixture whose callbacks note each
 * request and return a preset answer.
 */
#include "app/Services/CrashReports.h"

#include "app/Design/Strings.h"
#include "app/Platform/CrashCapture.h"

#include "core/Platform/Base64.h"
#include "core/Platform/Deflate.h"
#include "tests/app/Design/LanguageFixture.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace pelk::crashReportsTest {
namespace {

constexpr double dayInSeconds = 86400;

// Text that does not parse fails the test but yields an empty value, so the caller can go on
// without reading a missing result.
Json parsed(std::string_view text)
{
    auto value = parseJson(text);
    EXPECT_TRUE(static_cast<bool>(value));
    return value ? *value : Json();
}

std::vector<Json> reportsOf(const std::string& payload) { return CrashReports::reports(asBytes(payload)); }

// Joins the file names with spaces, so that one comparison covers which files there are and in
// what order.
std::string names(const std::vector<std::filesystem::path>& files)
{
    std::string text;
    for (const auto& file : files)
        text += (text.empty() ? "" : " ") + file.filename().string();
    return text;
}

// Sets the access and the modification time, in whole seconds. A failed assertion here ends only
// this helper; the calling test goes on, marked as failed.
void setModified(const std::filesystem::path& path, double secondsSince1970)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSince1970);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The text back from a link: the fragment after "v1.", URL-safe Base64
// made standard again, decoded and inflated.
std::optional<std::string> decodedLink(const QUrl& url)
{
    const QString fragment = url.fragment(QUrl::FullyEncoded);
    if (!fragment.startsWith(QStringLiteral("v1.")))
        return std::nullopt;
    std::string encoded = fragment.mid(3).toStdString();
    // Undoes the URL-safe alphabet: - stands for + and _ for /. The padding left out of the link
    // is then put back up to a multiple of four, so six characters get two = signs.
    for (char& c : encoded)
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (encoded.size() % 4 != 0)
        encoded += '=';
    const auto compressed = base64Decode(encoded);
    if (!compressed)
        return std::nullopt;
    // Expands to at most 1 MiB, which is ample for the texts used here.
    const auto expanded = Deflate::expand(*compressed, 1 << 20);
    if (!expanded)
        return std::nullopt;
    return std::string(asText(*expanded));
}

// The time stamps stand once, on the payload, and the versions differ, so a test can tell the two
// records apart and check their order.
const std::string twoDiagnostics = R"({
  "timeStampBegin": "2024-05-01 10:00:00 +0000",
  "timeStampEnd": "2024-05-01 11:00:00 +0000",
  "crashDiagnostics": [
    {"diagnosticMetaData": {"appVersion": "1.2", "signal": 11}},
    {"diagnosticMetaData": {"appVersion": "1.3", "signal": 6}}
  ]
})";

TEST(CrashReportsTest, OneRecordPerDiagnosticWithThePayloadsTimeStamps)
{
    const auto records = reportsOf(twoDiagnostics);
    ASSERT_EQ(records.size(), 2u);
    for (const Json& record : records) {
        EXPECT_EQ(record["pelkCrashReport"], 1);
        EXPECT_EQ(record["timeStampBegin"], "2024-05-01 10:00:00 +0000");
        EXPECT_EQ(record["timeStampEnd"], "2024-05-01 11:00:00 +0000");
    }
    EXPECT_EQ(records[1]["diagnosticMetaData"]["appVersion"], "1.3");
}

TEST(CrashReportsTest, RecordsKeepOnlyTechnicalFields)
{
    // Besides unknown names, known fields with a value of the wrong kind must go: the number as a
    // time stamp, the object as osVersion, the array as deviceType. False and null are kept. The
    // free texts called "secret" and the thread's name must not get through.
    const auto records = reportsOf(R"({
      "timeStampBegin": 12,
      "crashDiagnostics": [{
        "diagnosticMetaData": {
          "appVersion": "1.2", "signal": 11, "isTestFlightApp": false, "terminationReason": null,
          "osVersion": {"nested": 1}, "deviceType": ["a"], "userName": "kim",
          "exceptionReason": {"exceptionName": "Boom", "className": 3, "composedMessage": "secret"}
        },
        "exceptionReason": {"exceptionType": "Bad", "message": "secret"},
        "callStackTree": {
          "callStackPerThread": true, "other": 1,
          "callStacks": [{
            "threadAttributed": true, "name": "main",
            "callStackRootFrames": [{
              "binaryName": "pelk", "address": 4096, "offsetIntoBinaryTextSegment": 16, "symbol": "secret",
              "binaryUUID": "AB", "sampleCount": 1,
              "subFrames": [{"binaryName": "a", "subFrames": [{"binaryName": "b", "subFrames": [{"binaryName": "c"}]}]}]
            }]
          }]
        }
      }]
    })");
    ASSERT_EQ(records.size(), 1u);
    // The diagnostic's own exception reason wins over the one in its metadata and the two are not
    // merged, so "Boom" is gone. Subframes are filtered at every depth shown and keep their
    // nesting.
    const Json expected = parsed(R"({
      "pelkCrashReport": 1,
      "diagnosticMetaData": {"appVersion": "1.2", "signal": 11, "isTestFlightApp": false, "terminationReason": null},
      "exceptionReason": {"exceptionType": "Bad"},
      "callStackTree": {
        "callStackPerThread": true,
        "callStacks": [{
          "threadAttributed": true,
          "callStackRootFrames": [{
            "binaryName": "pelk", "address": 4096, "offsetIntoBinaryTextSegment": 16, "binaryUUID": "AB",
            "sampleCount": 1,
            "subFrames": [{"binaryName": "a", "subFrames": [{"binaryName": "b", "subFrames": [{"binaryName": "c"}]}]}]
          }]
        }]
      }
    })");
    EXPECT_EQ(records[0], expected) << records[0].dump(2);
}

TEST(CrashReportsTest, ShapesOfPayloads)
{
    struct Case {
        const char* name;
        std::string payload;
        std::string expected; // the records as a JSON array
    };
    // One element that is not an object discards the whole list, although an empty object alone
    // makes a record. A reason found only in the metadata moves up to the record. Values of the
    // wrong kind, such as 1 or "yes" for a flag, are dropped, and missing lists of stacks or
    // frames become empty ones.
    const Case cases[] = {
        {"not JSON", "{", "[]"},
        {"an array at the top", "[]", "[]"},
        {"no crash diagnostics", R"({"timeStampBegin": "t"})", "[]"},
        {"diagnostics not objects", R"({"crashDiagnostics": [{}, 1]})", "[]"},
        {"exception reason of the metadata",
         R"({"crashDiagnostics": [{"diagnosticMetaData": {"exceptionReason": {"exceptionName": "E"}}}]})",
         R"([{"pelkCrashReport": 1, "diagnosticMetaData": {}, "exceptionReason": {"exceptionName": "E"}}])"},
        {"no call-stack tree", R"({"crashDiagnostics": [{}]})", R"([{"pelkCrashReport": 1}])"},
        {"a tree without call stacks", R"({"crashDiagnostics": [{"callStackTree": {"callStackPerThread": 1}}]})",
         R"([{"pelkCrashReport": 1, "callStackTree": {"callStacks": []}}])"},
        {"a thread without frames",
         R"({"crashDiagnostics": [{"callStackTree": {"callStacks": [{"threadAttributed": "yes"}]}}]})",
         R"([{"pelkCrashReport": 1, "callStackTree": {"callStacks": [{"callStackRootFrames": []}]}}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = reportsOf(c.payload);
        // Compared as JSON values and not as text, so the spacing of the expected strings does not
        // matter.
        EXPECT_EQ(Json(records), parsed(c.expected)) << Json(records).dump();
    }
}

// Gives each test its own temporary folder, a clock and a queue moved by hand, and callbacks that
// record what the service asked, opened and copied.
class CrashReportsFiles : public test::LanguageFixture {
protected:
    // The half second shows the milliseconds in file names: 1714557296.5 becomes 1714557296500.
    CrashReportsFiles() : m_clock(Date{1'714'557'296.5}) { }

    // The fixture does not create this folder. Tests that put files there before the first keep()
    // have to create it themselves.
    std::filesystem::path folder() const { return m_temp / CrashCapture::folderName; }

    // May be called several times in a test; each service works on the same folder. The callbacks
    // read the members only when they run, so answers can be changed after this call.
    std::unique_ptr<CrashReports> make()
    {
        CrashReports::Actions actions;
        actions.ask = [this](const QString& text) {
            m_asked.push_back(text);
            // Runs while the alert counts as open, before the answer is returned, which lets a
            // test call back into the service at that point.
            if (m_duringAsk)
                m_duringAsk();
            return m_answer;
        };
        actions.open = [this](const QUrl& url) {
            m_opened.push_back(url);
            // The URL is recorded even when opening is set to fail, so an attempt can be told from
            // none at all.
            return m_openWorks;
        };
        actions.copy = [this](const QString& text) { m_copied.push_back(text); };
        return std::make_unique<CrashReports>(folder(), m_queue, m_clock, strings, actions);
    }

    // A payload with one diagnostic whose app version is `version`.
    static std::string payload(const std::string& version)
    {
        // The version is pasted in as it is and must not contain characters that JSON would need
        // escaped.
        return R"({"timeStampBegin": "t", "crashDiagnostics": [{"diagnosticMetaData": {"appVersion": ")" + version
               + R"("}}]})";
    }

    test::TempDir m_temp;
    test::ManualMainQueue m_queue;
    test::ManualClock m_clock;
    CrashReports::Answer m_answer = CrashReports::Answer::dismiss;
    bool m_openWorks = true;
    std::function<void()> m_duringAsk;
    std::vector<QString> m_asked;
    std::vector<QUrl> m_opened;
    std::vector<QString> m_copied;
};

TEST_F(CrashReportsFiles, KeptReportsAreSortedPrettyJsonNamedByTime)
{
    auto reports = make();
    reports->keep(asBytes(twoDiagnostics));
    const auto files = reports->pending();
    // Both reports are kept in one call while the clock stands still, so their names share the
    // time and only the digits after it keep them apart.
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        // The clock's time in whole milliseconds, truncated, and 8 upper-case
        // hexadecimal digits.
        ASSERT_EQ(name.size(), std::string("1714557296500-").size() + 8 + 5);
        // Thirteen digits and a dash fill the first 14 characters, the hexadecimal digits reach up
        // to 22, and the extension is the rest.
        EXPECT_EQ(name.substr(0, 14), "1714557296500-");
        for (const char c : name.substr(14, 8))
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << c;
        EXPECT_EQ(name.substr(22), ".json");
        const std::string content = test::readFile(file);
        // The line break and two spaces show an indented object, and the order of the two keys
        // shows that they are sorted.
        EXPECT_NE(content.find("\n  \"diagnosticMetaData\": {"), std::string::npos) << content;
        EXPECT_LT(content.find("diagnosticMetaData"), content.find("pelkCrashReport"));
    }
}

TEST_F(CrashReportsFiles, TheFolderKeepsTheFiveNewest)
{
    auto reports = make();
    // Seven reports, one second apart, at 1714557296.5 up to 1714557302.5. The two oldest go, so
    // the rest begin at 1714557298.
    for (int i = 0; i < 7; ++i) {
        reports->keep(asBytes(payload(std::to_string(i))));
        m_clock.advance(1);
    }
    const auto files = reports->pending();
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files.front().filename().string().substr(0, 10), "1714557298");
    EXPECT_EQ(files.back().filename().string().substr(0, 10), "1714557302");

    // A delivery without crashes still trims.
    test::writeFile(folder() / "1000-00000000.json", "{}");
    test::writeFile(folder() / "1001-00000000.json", "{}");
    EXPECT_EQ(reports->pending().size(), 7u);
    reports->keep(asBytes(std::string(R"({"timeStampBegin": "t"})")));
    EXPECT_EQ(names(reports->pending()), names(files));
}

TEST_F(CrashReportsFiles, PendingListsJsonFilesOldestFirstAndExpiresThoseOfMoreThanThirtyDays)
{
    auto reports = make();
    std::filesystem::create_directories(folder());
    const double now = m_clock.now().secondsSince1970;
    // The numbers in the names and the file times disagree on purpose: 200-B is older than 100-C
    // but listed after it. Order comes from the name, expiry from the modification time. A time in
    // the future does not expire a file.
    const std::pair<const char*, double> files[] = {
        {"300-A.json", now - 31 * dayInSeconds},
        {"200-B.json", now - 29 * dayInSeconds},
        {"100-C.json", now},
        {"050-D.txt", now - 90 * dayInSeconds},
        {"060-E.crash", now - 90 * dayInSeconds},
        {"400-F.json", now + dayInSeconds},
    };
    for (const auto& [name, modified] : files) {
        test::writeFile(folder() / name, "{}");
        setModified(folder() / name, modified);
    }
    // Listing is what deletes the expired report. Files with another extension are neither listed
    // nor deleted, even at ninety days.
    EXPECT_EQ(names(reports->pending()), "100-C.json 200-B.json 400-F.json");
    EXPECT_FALSE(std::filesystem::exists(folder() / "300-A.json"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "050-D.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "060-E.crash"));
}

TEST_F(CrashReportsFiles, PendingOfAMissingFolderIsEmpty) { EXPECT_TRUE(make()->pending().empty()); }

TEST(CrashReportsTest, TextOfAReport)
{
    struct Case {
        const char* name;
        std::string report;
        std::string text;
    };
    // Nested frames are numbered depth first, so "last", a sibling of the outermost frame, comes
    // as number 3. Offsets print in hexadecimal: 4660 is 0x1234, and the largest 64-bit value must
    // not turn negative. An offset of 0 is a real one, while a text in its place prints as ?. The
    // thread marked false and the one without a mark make two other threads. An empty exception
    // reason leaves its line out.
    const Case cases[] = {
        {"everything", R"({
           "timeStampBegin": "2024-05-01 10:00:00 +0000",
           "diagnosticMetaData": {"appVersion": "1.2", "appBuildVersion": "7", "osVersion": "Linux 6.1",
             "platformArchitecture": "x86_64", "deviceType": "pc", "exceptionType": "SIGSEGV",
             "exceptionCode": 1, "signal": 11, "terminationReason": "Namespace SIGNAL"},
           "exceptionReason": {"exceptionType": "B", "className": "A"},
           "callStackTree": {"callStacks": [
             {"threadAttributed": false, "callStackRootFrames": [{"binaryName": "x"}]},
             {"threadAttributed": true, "callStackRootFrames": [
               {"binaryName": "pelk", "binaryUUID": "U1", "offsetIntoBinaryTextSegment": 4660, "address": 99,
                "subFrames": [{"binaryName": "libc.so.6", "offsetIntoBinaryTextSegment": 18446744073709551615,
                               "subFrames": [{"offsetIntoBinaryTextSegment": "12"}]}]},
               {"binaryName": "last", "offsetIntoBinaryTextSegment": 0}]},
             {"callStackRootFrames": []}]}
         })",
         "crash at 2024-05-01 10:00:00 +0000\n"
         "pelk 1.2 (7), Linux 6.1, x86_64, pc\n"
         "exception type SIGSEGV, code 1, signal 11; Namespace SIGNAL\n"
         "exception: className A, exceptionType B\n"
         "crashed thread:\n"
         "  0  pelk  U1  +0x1234\n"
         "  1  libc.so.6  ?  +0xffffffffffffffff\n"
         "  2  ?  ?  +?\n"
         "  3  last  ?  +0x0\n"
         "other threads: 2"},
        {"nothing", R"({"pelkCrashReport": 1, "exceptionReason": {}})",
         "crash at ?\n"
         "pelk ? (?), ?, ?, ?\n"
         "exception type -, code -, signal -; \n"
         "other threads: 0"},
        {"two attributed threads", R"({"callStackTree": {"callStacks": [
           {"threadAttributed": true, "callStackRootFrames": [{"binaryName": "a"}, {"binaryName": "b"}]},
           {"threadAttributed": true, "callStackRootFrames": [{"binaryName": "c"}]}]}})",
         "crash at ?\n"
         "pelk ? (?), ?, ?, ?\n"
         "exception type -, code -, signal -; \n"
         "crashed thread:\n"
         "  0  a  ?  +?\n"
         "  1  b  ?  +?\n"
         "crashed thread:\n"
         "  0  c  ?  +?\n"
         "other threads: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CrashReports::text(parsed(c.report)).toStdString(), c.text);
    }
}

TEST(CrashReportsTest, SummaryNamesTheCountAndTheVersion)
{
    const QStringList lines = CrashReports::summary(2);
    ASSERT_EQ(lines.size(), 1);
    // The version comes from the program itself, so the test holds when it changes.
    EXPECT_EQ(lines[0], QStringLiteral("pelk crash report: 2 crash(es), reported by pelk ") + Strings::appVersion()
                            + QStringLiteral(", direct"));
}

TEST(CrashReportsTest, TheLinkCarriesTheWholeTextInItsFragment)
{
    const QUrl page(QStringLiteral("https://example.org/crash/"));
    // Three hundred lines with differing numbers make a long text that is not mere repetition.
    // With it go an empty text, a short one, and one of non-ASCII and URL characters.
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("  %1  libQt6Core.so.6  ?  +0x%2\n").arg(i).arg(i * 977, 0, 16);
    const QString texts[] = {QString(), QStringLiteral("pelk crash report: 1 crash(es)\n\ncrash at ?"),
                             QStringLiteral("ünïcödé 漢字 ✓ ?&#/+="), many};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const auto link = CrashReports::link(text, page);
        ASSERT_TRUE(link.has_value());
        // The text may appear in the fragment only, the part of a URL that browsers do not send to
        // the server.
        EXPECT_EQ(link->toString(QUrl::RemoveFragment), page.toString());
        const QString fragment = link->fragment(QUrl::FullyEncoded);
        ASSERT_TRUE(fragment.startsWith(QStringLiteral("v1.")));
        // Only characters that need no escaping in a fragment are allowed; +, / and the = of the
        // padding must not appear.
        for (const QChar c : fragment.mid(3))
            EXPECT_TRUE((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
                        || c == u'_')
                << QString(c).toStdString();
        // The way back restores the exact UTF-8 text, the empty one included.
        EXPECT_EQ(decodedLink(*link), text.toStdString());
    }
}

TEST_F(CrashReportsFiles, ThePageFollowsTheLanguage)
{
    const std::pair<AppLanguage, const char*> cases[] = {
        {AppLanguage::english, "/crash/"},
        {AppLanguage::japanese, "/ja/crash/"},
        {AppLanguage::traditionalChinese, "/zh-tw/crash/"},
    };
    for (const auto& [language, path] : cases) {
        SCOPED_TRACE(path);
        // The page is asked for anew after each change, so it has to follow the current language.
        // English is the one without a language prefix.
        strings.setLanguage(language);
        const QUrl page = CrashReports::page(strings);
        EXPECT_EQ(page.scheme(), QStringLiteral("https"));
        EXPECT_FALSE(page.host().isEmpty());
        EXPECT_EQ(page.path(), QString::fromLatin1(path));
        // The fragment has to be free, as the link puts the report there.
        EXPECT_FALSE(page.hasQuery());
        EXPECT_FALSE(page.hasFragment());
    }
}

TEST_F(CrashReportsFiles, TwoReportsMakeOneAlertAndEveryAnswerRemovesThem)
{
    struct Case {
        const char* name;
        CrashReports::Answer answer;
        bool openWorks;
        int opened;
        bool copied;
    };
    // Sending without a working browser counts as one attempt to open and then falls back to
    // copying, so the text is not lost.
    const Case cases[] = {
        {"send", CrashReports::Answer::send, true, 1, false},
        {"send without a browser", CrashReports::Answer::send, false, 1, true},
        {"copy", CrashReports::Answer::copy, true, 0, true},
        {"dismiss", CrashReports::Answer::dismiss, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one fixture, so what the last one recorded is cleared. The folder needs
        // no clearing: each round ends with it empty.
        m_asked.clear();
        m_opened.clear();
        m_copied.clear();
        m_answer = c.answer;
        m_openWorks = c.openWorks;
        auto reports = make();
        reports->keep(asBytes(payload("1.0")));
        // Gives the second report a later name. At the same time only the random-looking digits
        // would decide the order.
        m_clock.advance(1);
        reports->keep(asBytes(payload("2.0")));
        const auto stored = reports->pending();
        ASSERT_EQ(stored.size(), 2u);
        // The alert's full text: the summary, then each report after a blank line, oldest first.
        // The link and the copy must carry exactly the same text.
        const QString expected = CrashReports::summary(2)[0] + QStringLiteral("\n\n")
                                 + CrashReports::text(parsed(test::readFile(stored[0]))) + QStringLiteral("\n\n")
                                 + CrashReports::text(parsed(test::readFile(stored[1])));
        EXPECT_NE(expected.indexOf(QStringLiteral("pelk 1.0")), -1);
        EXPECT_LT(expected.indexOf(QStringLiteral("pelk 1.0")), expected.indexOf(QStringLiteral("pelk 2.0")));

        reports->offer();
        ASSERT_EQ(m_asked.size(), 1u);
        EXPECT_EQ(m_asked[0], expected);
        // offer() returns only after the question has been answered, so it no longer counts as
        // asking here.
        EXPECT_FALSE(reports->asking());
        ASSERT_EQ(static_cast<int>(m_opened.size()), c.opened);
        if (c.opened) {
            EXPECT_EQ(m_opened[0].path(), QStringLiteral("/crash/"));
            EXPECT_EQ(decodedLink(m_opened[0]), expected.toStdString());
        }
        ASSERT_EQ(m_copied.size(), c.copied ? 1u : 0u);
        if (c.copied) {
            EXPECT_EQ(m_copied[0], expected);
        }
        EXPECT_TRUE(reports->pending().empty());
    }
}

TEST_F(CrashReportsFiles, ReportsArrivingWhileAskingWaitForTheNextOffer)
{
    auto reports = make();
    reports->keep(asBytes(payload("1.0")));
    // Called from within the open alert. The second offer must not ask again, and the report kept
    // now belongs to a later alert.
    m_duringAsk = [&] {
        EXPECT_TRUE(reports->asking());
        // A second offer meanwhile returns at once.
        reports->offer();
        m_clock.advance(1);
        reports->keep(asBytes(payload("2.0")));
    };
    reports->offer();
    EXPECT_EQ(m_asked.size(), 1u);
    // Otherwise the next alert would run this again and keep one more report, and the folder would
    // not be empty at the end.
    m_duringAsk = nullptr;
    // The answer removes only the reports that were in the alert; the one for 2.0 arrived later
    // and stays.
    ASSERT_EQ(reports->pending().size(), 1u);
    reports->offer();
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_NE(m_asked[1].indexOf(QStringLiteral("pelk 2.0")), -1);
    EXPECT_TRUE(reports->pending().empty());
}

TEST_F(CrashReportsFiles, UnreadableReportsAreRemovedWithoutAnAlert)
{
    auto reports = make();
    std::filesystem::create_directories(folder());
    // Text that is not JSON, JSON that is not an object, and a symbolic link. The link is not
    // followed even though its target holds a valid object: the link goes and the target stays.
    test::writeFile(folder() / "1-A.json", "not json");
    test::writeFile(folder() / "2-B.json", "[1, 2]");
    test::writeFile(folder() / "elsewhere", "{}");
    std::filesystem::create_symlink(folder() / "elsewhere", folder() / "3-C.json");
    reports->offer();
    EXPECT_TRUE(m_asked.empty());
    EXPECT_TRUE(reports->pending().empty());
    EXPECT_TRUE(std::filesystem::exists(folder() / "elsewhere"));

    // One good report among them is offered alone, and all go.
    test::writeFile(folder() / "1-A.json", "not json");
    reports->keep(asBytes(payload("1.0")));
    reports->offer();
    ASSERT_EQ(m_asked.size(), 1u);
    // The count covers only the reports that could be read, though the bad file was pending as
    // well.
    EXPECT_TRUE(m_asked[0].startsWith(QStringLiteral("pelk crash report: 1 crash(es)")));
    EXPECT_TRUE(reports->pending().empty());
}

TEST_F(CrashReportsFiles, StartTurnsRecordsIntoReportsAndOffersThemThreeSecondsLater)
{
    std::filesystem::create_directories(folder());
    const std::string record = "pelk crash record 1\nversion 1.2.0\nbuild 7\nos Linux 6.1\narch x86_64\npid 9\n"
                               "signal 6\ncode -6\ntime 1714557296.000000000\n"
                               "frame 0x1010\nframe 0x9999\nmaps\n"
                               "1000-2000 r-xp 00000000 08:01 1   /opt/pelk/bin/pelk\nend\n";
    // Only this record turns into a report. The next has too little in it, the third is one byte
    // over 1 MiB, and the fourth is a good record reached through a symbolic link. The last does
    // not end in .crash and is left alone.
    test::writeFile(folder() / "9.crash", record);
    test::writeFile(folder() / "10.crash", "pelk crash record 1\nsignal 11\n");
    test::writeFile(folder() / "11.crash", std::string(1024 * 1024 + 1, 'x'));
    test::writeFile(m_temp / "target.crash", record);
    std::filesystem::create_symlink(m_temp / "target.crash", folder() / "12.crash");
    test::writeFile(folder() / "13.crash.txt", record);

    auto reports = make();
    reports->start();
    const auto stored = reports->pending();
    ASSERT_EQ(stored.size(), 1u);
    const Json report = parsed(test::readFile(stored[0]));
    // The frame at 0x1010 lies in the mapping that starts at 0x1000, which gives the offset 16 and
    // the name pelk; 4112 is the same address in decimal. The frame at 0x9999 (39321) lies in no
    // mapping and keeps its address only. The record's single time fills both stamps.
    const Json expected = parsed(R"({
      "pelkCrashReport": 1,
      "timeStampBegin": "2024-05-01 09:54:56 +0000",
      "timeStampEnd": "2024-05-01 09:54:56 +0000",
      "diagnosticMetaData": {"appVersion": "1.2.0", "appBuildVersion": "7", "osVersion": "Linux 6.1",
        "platformArchitecture": "x86_64", "signal": 6, "exceptionType": "SIGABRT", "exceptionCode": -6},
      "callStackTree": {"callStackPerThread": true, "callStacks": [{"threadAttributed": true,
        "callStackRootFrames": [{"binaryName": "pelk", "offsetIntoBinaryTextSegment": 16, "address": 4112},
                                {"address": 39321}]}]}
    })");
    EXPECT_EQ(report, expected) << report.dump(2);
    // symlink_status looks at the link itself. Following 12.crash would find the target, which is
    // meant to survive.
    for (const char* name : {"9.crash", "10.crash", "11.crash", "12.crash"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder() / name))) << name;
    EXPECT_TRUE(std::filesystem::exists(m_temp / "target.crash"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "13.crash.txt"));

    // The offer is due three seconds after start(): nothing at 2.9, the alert at 3.0.
    m_queue.advance(MainQueue::Seconds(2.9));
    EXPECT_TRUE(m_asked.empty());
    m_queue.advance(MainQueue::Seconds(0.1));
    ASSERT_EQ(m_asked.size(), 1u);
    // The missing termination reason leaves the semicolon and space at the line's end. The frame
    // without a mapping keeps its place in the list but shows no address.
    EXPECT_NE(m_asked[0].indexOf(QStringLiteral("exception type SIGABRT, code -6, signal 6; \ncrashed thread:\n"
                                                "  0  pelk  ?  +0x10\n  1  ?  ?  +?\nother threads: 0")),
              -1)
        << m_asked[0].toStdString();
}

TEST(CrashReportsTest, ARecordCutShortMakesAReportThatSaysSo)
{
    // Ends in the middle of an address. The whole record adds the missing "99", which makes it
    // 0x9999, and then the end line.
    const std::string start = "pelk crash record 1\nversion 1.2.0\nbuild 7\nos Linux 6.1\narch x86_64\npid 9\n"
                              "signal 11\ncode 1\ntime 1714557296.000000000\nframe 0x1010\nframe 0x99";
    struct Case {
        const char* name;
        std::string record;
        bool cut;
    };
    // Neither record lists a mapping, so each frame prints as three question marks and can be
    // counted that way: two in the whole record, one in the cut one.
    const Case cases[] = {{"cut within a frame", start, true}, {"whole", start + "99\nmaps\nend\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto payload = CrashReports::payload(c.record);
        ASSERT_TRUE(payload.has_value());
        // Goes through the same filter as other payloads, so the note about the cut must be among
        // the fields it keeps.
        const auto reports = CrashReports::reports(asBytes(payload->dump()));
        ASSERT_EQ(reports.size(), 1u);
        const QString text = CrashReports::text(reports[0]);
        EXPECT_EQ(text.contains(QStringLiteral("\nrecord cut short: ")), c.cut) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("exception type SIGSEGV, code 1, signal 11"))) << text.toStdString();
        // The frame cut in two is left out, not read as another address.
        EXPECT_EQ(text.count(QStringLiteral("  ?  ?  +?")), c.cut ? 1 : 2) << text.toStdString();
    }
}

TEST_F(CrashReportsFiles, NoOfferOnceTheReportsAreGone)
{
    auto reports = make();
    reports->start();
    // Destroys the service while its offer is still queued. When the delay then runs out, the
    // callback must not reach the destroyed object.
    reports.reset();
    m_queue.advance(CrashReports::offerDelay);
    EXPECT_TRUE(m_asked.empty());
}

} // namespace
} // namespace pelk::crashReportsTest
