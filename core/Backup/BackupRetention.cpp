/*
 * Picks the snapshot names to keep by putting each entry into a calendar bucket that grows coarser
 * with age. The result is the union of the bucket winners, the newest entry and the recent
 * protected ones. Nothing is deleted here.
 */
#include "core/Backup/BackupRetention.h"

#include <map>
#include <optional>
#include <utility>

namespace pelk::BackupRetention {

namespace {

constexpr double day = 86400;
constexpr double week = 604800;
constexpr double fourWeeks = 2419200;
constexpr double halfYear = 15724800;

// Each upper limit is exclusive: an age of exactly 86400 seconds already falls into a day bucket.
// A creation time after `now` gives a negative age and counts as hourly.
std::optional<BackupCalendar::Component> band(double age)
{
    if (age < day)
        return BackupCalendar::Component::hour;
    if (age < week)
        return BackupCalendar::Component::day;
    if (age < fourWeeks)
        return BackupCalendar::Component::weekOfYear;
    if (age < halfYear)
        return BackupCalendar::Component::month;
    return std::nullopt;
}

// The name breaks ties between equal times, so the choice does not depend on the order of the
// input.
bool earlier(const Entry& a, const Entry& b)
{
    return a.created.secondsSince1970 < b.created.secondsSince1970
           || (a.created.secondsSince1970 == b.created.secondsSince1970 && a.name < b.name);
}

} // namespace

std::set<std::string> keep(const std::vector<Entry>& entries, Date now, const std::set<std::string>& protectedNames,
                           const BackupCalendar& calendar)
{
    std::set<std::string> kept;
    if (entries.empty())
        return kept;

    const Entry* newest = &entries.front();
    for (const Entry& entry : entries)
        if (earlier(*newest, entry))
            newest = &entry;
    kept.insert(newest->name);

    // The component is part of the key because a day and a month can start at the same instant and
    // must remain separate buckets.
    std::map<std::pair<BackupCalendar::Component, double>, const Entry*> winners;
    for (const Entry& entry : entries) {
        const std::optional<BackupCalendar::Component> component = band(now.secondsSince(entry.created));
        if (!component)
            continue;
        const std::optional<Date> start = calendar.start(*component, entry.created);
        if (!start)
            continue;
        // An occupied slot is left as it was, then replaced only by an earlier entry: of 10:05 and
        // 10:40 in one hour bucket, 10:05 stays.
        auto [slot, added] = winners.try_emplace({*component, start->secondsSince1970}, &entry);
        if (!added && earlier(entry, *slot->second))
            slot->second = &entry;
    }
    for (const auto& [bucket, winner] : winners)
        kept.insert(winner->name);

    for (const Entry& entry : entries)
        if (protectedNames.count(entry.name) != 0 && now.secondsSince(entry.created) < protectedFor)
            kept.insert(entry.name);
    return kept;
}

} // namespace pelk::BackupRetention
