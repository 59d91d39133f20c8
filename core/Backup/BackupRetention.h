#pragma once

#include "core/Backup/BackupCalendar.h"
#include "core/Platform/Time.h"

#include <set>
#include <string>
#include <vector>

namespace pelk {

// Which snapshots of a folder survive thinning: one per clock hour under a
// day old, one per day up to seven days, one per week of the year up to 28
// days, one per month up to 182 days; always the newest, and for seven days
// every snapshot the caller protects. Each bucket keeps its earliest
// snapshot. A pure function.
namespace BackupRetention {

constexpr double protectedFor = 604800;

struct Entry {
    std::string name;
    Date created;
};

std::set<std::string> keep(const std::vector<Entry>& entries, Date now, const std::set<std::string>& protectedNames,
                           const BackupCalendar& calendar);

} // namespace BackupRetention

} // namespace pelk
