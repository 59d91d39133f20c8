#pragma once

#ifndef Q_MOC_RUN
#include "core/Platform/Time.h"
#endif

#include <QString>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

class SerialQueue;

// What the index knows of one file or folder. Any attribute may be missing;
// the consumer decides what it can do without.
struct RecentFileItem {
    std::optional<std::filesystem::path> path;
    std::optional<QString> displayName;
    std::optional<std::string> contentType; // a uniform type identifier
    std::optional<Date> lastUsed;
    std::optional<Date> dateAdded;
    std::optional<Date> contentChanged;
    std::optional<std::int64_t> byteSize;
    friend bool operator==(const RecentFileItem&, const RecentFileItem&) = default;
};

// One live search of the index: the items under the scopes of which any of
// the three dates is at or after the since-date, newest content change
// first. Every call comes on the queue the search was made with, and the
// callbacks are jobs of that queue, so the results never change while a
// job of that queue reads them.
class RecentFileQuery {
public:
    virtual ~RecentFileQuery() = default;
    // Begins gathering; `gathered` follows once the first results are in,
    // `updated` after each later change. False when the search cannot run.
    virtual bool start() = 0;
    // No callback runs after this returns.
    virtual void stop() = 0;
    virtual std::size_t resultCount() const = 0;
    virtual RecentFileItem result(std::size_t index) const = 0;
};

// The desktop's record of recently touched files.
class RecentFileIndex {
public:
    struct Search {
        std::vector<std::filesystem::path> scopes;
        Date since;
    };
    struct Callbacks {
        std::function<void()> gathered;
        std::function<void()> updated;
    };

    virtual ~RecentFileIndex() = default;
    // A search, not yet started. `queue` must outlive it.
    virtual std::unique_ptr<RecentFileQuery> query(Search search, SerialQueue& queue, Callbacks callbacks) = 0;
};

} // namespace pelk
