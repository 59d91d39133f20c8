#pragma once

#include "core/Platform/Time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace pelk {

// A short history of what sync did on this computer, kept as one JSON file
// beside the drawer folder. A text noted again right after itself is folded
// into its entry with a count, so a failure repeating every round stays one
// line. Main thread only; never fails, never throws.
class SyncEventLog {
public:
    static constexpr std::size_t maximumEntries = 500;
    static constexpr qsizetype maximumCharacters = 400;
    // Folded repeats reach the file at most this often.
    static constexpr double foldedSaveInterval = 600;
    // A larger file is not read: it was not written by us.
    static constexpr qint64 maximumFileBytes = 1024 * 1024;

    struct Entry {
        Date first;
        Date last;
        std::int64_t count = 1;
        QString text;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Loads `file` when given; without one the log lives in memory.
    // `homes` are the paths hidden as "~" in every text. The clock must
    // outlive the log.
    SyncEventLog(std::optional<std::filesystem::path> file, const Clock& clock, QStringList homes);

    // The home folders of this user: $HOME, the passwd entry's home and
    // /home/<login>.
    static QStringList userHomes();
    // The log file of the drawer folder `drawer`.
    static std::filesystem::path fileBeside(const std::filesystem::path& drawer);

    void note(const QString& text);
    // One display line per entry, oldest first.
    QStringList lines() const;
    void save();

    const std::vector<Entry>& entries() const { return m_entries; }
    // Runs when an entry is appended to an empty log.
    void setOnFirst(std::function<void()> handler) { m_onFirst = std::move(handler); }

    // The text as `note` keeps it: line feeds as spaces, homes hidden, cut
    // to 400 characters and an ellipsis.
    QString cleaned(const QString& text) const;

private:
    void load();

    std::optional<std::filesystem::path> m_file;
    const Clock& m_clock;
    QStringList m_homes;
    std::vector<Entry> m_entries;
    std::optional<Date> m_savedAt;
    std::function<void()> m_onFirst;
};

} // namespace pelk
