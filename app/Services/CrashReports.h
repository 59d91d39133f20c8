#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Json.h"
#include "core/Platform/MainQueue.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk {

class Clock;
class SystemClipboard;
class Strings;

// The crash reports of earlier runs: the records the crash capture left are
// reduced to small technical reports (versions, signal, binary names and
// offsets, never content), kept as JSON files beside the drawer (at most
// the 5 newest, for at most 30 days) and offered to the user, who sends
// them through the crash page, copies them or drops them. Nothing leaves
// the machine without that answer. Main thread only.
class CrashReports {
public:
    enum class Answer { send, copy, dismiss };

    // What the offer does at the desktop, replaceable for tests.
    struct Actions {
        // Shows the report text and returns the user's answer.
        std::function<Answer(const QString& text)> ask;
        // Opens the link in the browser; false when that failed.
        std::function<bool(const QUrl& link)> open;
        // Puts the text on the clipboard.
        std::function<void(const QString& text)> copy;
    };

    // The desktop's own: the alert of `panel` in the language of `strings`,
    // the default browser, and the clipboard written through `systemClipboard`;
    // both must outlive them.
    static Actions desktopActions(SystemClipboard& systemClipboard, const Strings& strings);

    // The keys a stored report keeps.
    static const std::set<std::string>& metaDataKeys();
    static const std::set<std::string>& exceptionKeys();
    static const std::set<std::string>& frameKeys();

    static constexpr int keptReports = 5;
    static constexpr double lifetimeSeconds = 2'592'000; // 30 days
    static constexpr MainQueue::Seconds offerDelay{3.0};

    // `directory` is the report folder (CrashCapture::folderName beside the
    // drawer); `queue`, `clock` and `strings` must outlive the object.
    CrashReports(std::filesystem::path directory, MainQueue& queue, const Clock& clock, const Strings& strings,
                 Actions actions);
    ~CrashReports();
    CrashReports(const CrashReports&) = delete;
    CrashReports& operator=(const CrashReports&) = delete;

    const std::filesystem::path& directory() const { return m_directory; }
    bool asking() const { return m_asking; }

    // Turns the crash records in the folder into stored reports (removing
    // the records, garbled ones unreported), then offers the reports
    // `offerDelay` from now.
    void start();
    // Stores the reports of one payload's JSON and trims the folder to the
    // newest `keptReports`.
    void keep(ByteView payload);
    // The stored report files, oldest first, once those past their lifetime
    // are removed.
    std::vector<std::filesystem::path> pending();
    // Shows the stored reports and acts on the answer; the offered files
    // are removed whatever it is.
    void offer();

    // The reports of one payload: one per crash diagnostic.
    static std::vector<Json> reports(ByteView payload);
    // The payload one crash record makes; none for a garbled record.
    static std::optional<Json> payload(std::string_view record);

    static QString text(const Json& report);
    static QStringList summary(int count);
    // The page with the text, compressed and encoded, as its fragment.
    static std::optional<QUrl> link(const QString& text, const QUrl& page);
    // The crash page in the language of `strings`.
    static QUrl page(const Strings& strings);
    // The default `ask`: a modal alert showing the text.
    static Answer panel(const Strings& strings, const QString& text);

private:
    void collectRecords();

    std::filesystem::path m_directory;
    MainQueue& m_queue;
    const Clock& m_clock;
    const Strings& m_strings;
    Actions m_actions;
    bool m_asking = false;
    MainQueue::Pending m_offerTimer;
};

} // namespace pelk
