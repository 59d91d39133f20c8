#pragma once

#include "core/Platform/Uuid.h"
#include "core/Sync/SyncHLC.h"
#include "core/Sync/SyncRoundValues.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace pelk {

// Whose clock a round's clock problems are laid on. A file says only that
// its writer's clock and this computer's differ, never which of the two is
// wrong: that takes the other computers. When every other computer reads
// ahead by about the same amount, the clock here is the odd one; when one
// reads ahead of the rest, its clock is; with too few to tell, both are
// named.
struct SyncClocks {
    // What this computer knows as a round ends.
    struct View {
        // For each other computer, the time it says it wrote the last of its
        // files read here (milliseconds since 1970, by its own clock).
        std::map<Uuid, std::int64_t> writtenAt;
        // The computers whose files this round refused, and when by this
        // computer's clock their newest stamps come within a day of it.
        std::map<Uuid, std::int64_t> heldUntil;
        // The newest clock value this drawer made or took.
        SyncHLC drawerClock;
        std::int64_t nowMs = 0;
    };

    // How far each other computer's clock reads ahead of this one's: its
    // file's writing time less the time here now. That is never more than
    // the true lead (the file was written before now), and less by the
    // file's age; a file written more than the warning before now looks
    // just as one from a clock behind, says nothing, and is left out.
    static std::map<Uuid, std::int64_t> leads(const View& view);

    // How far the other computers' clocks read ahead of this one's as most
    // of them have it (negative when behind): the median of this clock and
    // the others' leads. None while that is unclear: fewer than two others,
    // or an even count whose middle two lie more than the warning apart.
    static std::optional<std::int64_t> reference(const std::map<Uuid, std::int64_t>& leads);

    // `problems` with the clock problems the reading step found (a
    // `clockAhead` for each file whose writer's clock read ahead, a
    // `clockRefused` for each file refused) told as the clocks stand: this
    // clock named when the others agree it is behind, another computer's
    // when it reads ahead of them, both when it is unclear; each refused
    // computer once, with the time its files are taken. This computer's own
    // stamps more than a day ahead of the others' clocks add
    // `clockRefusedElsewhere`. Every other problem keeps its place.
    static std::vector<SyncProblem> judge(const std::vector<SyncProblem>& problems, const View& view);
};

} // namespace pelk
