#pragma once

namespace pelk {

// The timing of automatic backups, in seconds. The application makes one
// with these values; the scheduler keeps it unchanged for its whole life.
struct BackupPolicy {
    // How long the drawer must stay unchanged before a backup may start.
    double quiet = 300;
    // Least time from a destination's last success to its next routine backup.
    double spacing = 3600;
    // Least time between two verification runs of one destination.
    double verificationSpacing = 3600;
    // How many runs a day the rest of a verification cycle is spread over.
    int verificationRunsPerDay = 4;
    // How long quitting may wait for last backups.
    double quitBudget = 3;
    // How long a job left from an earlier unlock may run, once noticed,
    // before its destination counts as unresponsive.
    double unresponsiveAfter = 30;
    // How long a destination may stay failed before attention escalates.
    double escalateAfter = 259200;
};

} // namespace pelk
