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
//
// A file's writing time against the time here says nothing alone: the file
// may have been written an hour ago by a right clock or just now by a clock
// an hour behind. What does tell is when it arrived: a file that came while
// this computer was looking every minute or so was written shortly before,
// so its writing time less its arrival time is its writer's lead on this
// clock, short by the time the shared folder took to carry it.
struct SyncClocks {
    // How far a lead may fall short and still count: the shared folder
    // brings a file seconds after it is written, and its arrival is placed
    // within half the gap between two looks (`SyncArrivals::window`). A file
    // carried later reads as a clock behind by its delay, so one computer is
    // named ahead of the rest only past the warning and this together, and a
    // lead further behind than this is left out: late and behind cannot be
    // told apart.
    static constexpr std::int64_t carried = 2 * 60'000;

    // The newest file of another computer that arrived while this one was
    // running.
    struct Heard {
        // By its writer's clock (milliseconds since 1970).
        std::int64_t writtenAt = 0;
        // By this computer's clock as it reads now.
        std::int64_t arrivedAt = 0;
        friend bool operator==(const Heard&, const Heard&) = default;
    };

    // What this computer knows as a round ends.
    struct View {
        std::map<Uuid, Heard> heard;
        // The computers whose files this round refused, and when by this
        // computer's clock their newest stamps come within a day of it.
        std::map<Uuid, std::int64_t> heldUntil;
        // The newest clock value this drawer made or took.
        SyncHLC drawerClock;
        std::int64_t nowMs = 0;
    };

    // How far each other computer's clock reads ahead of this one's
    // (negative when behind): its file's writing time less its arrival.
    // One further behind than `carried` is left out.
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
    // when it reads ahead of them, both when it is unclear, nothing of a
    // computer not heard from since the start; each refused computer once,
    // with the time its files are taken. This computer's own stamps more
    // than a day ahead of the others' clocks add `clockRefusedElsewhere`,
    // only once some other computer has been heard from: a clock here that
    // fell back looks the same until then. Every other problem keeps its
    // place.
    static std::vector<SyncProblem> judge(const std::vector<SyncProblem>& problems, const View& view);
};

// What the engine keeps, while it runs, of when each other computer's files
// arrived: each round lists every computer's folder, and a file listed now
// and not at the round before arrived between the two. That counts only
// when the two lie close (`window`) by both this computer's clocks, steady
// and wall: a file found on the first look, after a sleep, or across a
// change of this clock says nothing of when it was written.
class SyncArrivals {
public:
    // Widest gap between two looks that still dates what arrived: half of
    // it is how far the arrival is placed off.
    static constexpr std::int64_t window = 2 * 60'000;
    // How far the wall clock may part from the steady one and the two still
    // count as one clock (the wall clock is slewed, the steady one not).
    static constexpr std::int64_t drift = 10'000;

    // This computer's clocks at one moment: the wall clock and the steady
    // one, in milliseconds.
    struct Moment {
        std::int64_t wallMs = 0;
        std::int64_t steadyMs = 0;
    };
    enum class File { log, snapshot };

    // A round begins to list the folders. A computer whose folder was not
    // there at the round before had no files then.
    void begin(Moment at);
    // A round listed `device`'s folder: its highest log and snapshot numbers.
    void listed(const Uuid& device, std::int64_t newestLog, std::int64_t newestSnapshot, Moment at);
    // A file of `device` read this round, written at `writtenAt` by its
    // writer's clock. One whose arrival is not known puts by what an earlier
    // file said: its writer's clock may have been set since.
    void read(const Uuid& device, File file, std::int64_t number, std::int64_t writtenAt);
    // The newest file of each computer that arrived while this one ran, its
    // arrival by this clock as it reads at `now`; left out when this clock
    // was changed or slept since, and when it gives a lead further behind
    // than the file before it did: a file carried late (its writer was
    // offline when it wrote it) and a clock set back look the same, and the
    // next file tells.
    std::map<Uuid, SyncClocks::Heard> heard(Moment now) const;

private:
    struct Look {
        std::int64_t newestLog = 0;
        std::int64_t newestSnapshot = 0;
        Moment at;
    };
    struct Arrival {
        // Numbers above these arrived since the look before.
        std::int64_t logsAbove = 0;
        std::int64_t snapshotsAbove = 0;
        Moment at;
    };
    struct Evidence {
        // The last file read of those that came with it.
        File file = File::log;
        std::int64_t number = 0;
        // The newest writing time among them: the one carried soonest.
        std::int64_t writtenAt = 0;
        Moment arrived;
        // The lead the writer's file before this one gave, when one came
        // while this computer looked.
        std::optional<std::int64_t> before;
    };
    std::optional<Moment> m_round;
    std::optional<Moment> m_roundBefore;
    std::map<Uuid, Look> m_looks;
    std::map<Uuid, Arrival> m_arriving;
    std::map<Uuid, Evidence> m_heard;
};

} // namespace pelk
