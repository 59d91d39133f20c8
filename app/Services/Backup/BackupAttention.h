#pragma once

#include "app/Services/Backup/BackupPolicy.h"
#include "app/Services/Backup/BackupSummary.h"
#include "core/Platform/Time.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace pelk {

class Strings;

// The one backup problem the user is told about, worked out from the
// destinations' summaries at a given time.
struct BackupAttention {
    enum class Kind {
        needsPassword,
        failed,
        unresponsive,
        unrepairable,
        degraded,
        cleanupPaused,
        offsiteOverdue,
        invalidBookmark
    };

    Kind kind = Kind::failed;
    bool isEscalated = false;
    // Whole days since the last backup (or since the offsite folder was
    // added); 0 without one.
    int days = 0;
    // The offsite folder's display name; none for this computer's backups.
    std::optional<std::string> destinationName;

    friend bool operator==(const BackupAttention&, const BackupAttention&) = default;

    // How long the offsite folder may go without a backup.
    static constexpr double offsiteOverdueAfter = 1209600;

    static std::optional<BackupAttention> assess(const BackupSummary& summary, Date now, const BackupPolicy& policy);
    // This computer's problems first, then the offsite folder's.
    static std::optional<BackupAttention> assess(const std::vector<BackupSummary>& summaries, Date now,
                                                 const BackupPolicy& policy);
    QString message(const Strings& strings) const;
    // Whether the attention is worth telling again after `last`.
    static bool shouldAnnounce(const std::optional<BackupAttention>& current,
                               const std::optional<BackupAttention>& last);
};

} // namespace pelk
