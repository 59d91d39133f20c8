#include "core/Sync/SyncClocks.h"

#include <algorithm>
#include <limits>

namespace pelk {

namespace {

// a - b, held at the ends of the range: a writer's time is any number a
// file gives, and an injected clock any number too.
std::int64_t clockGap(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out))
        return a > b ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

// Whether two spans of time are one within `slack`.
bool agree(std::int64_t a, std::int64_t b, std::int64_t slack)
{
    const std::int64_t gap = clockGap(a, b);
    return gap >= -slack && gap <= slack;
}

bool isClockProblem(const SyncProblem& problem)
{
    return problem.kind == SyncProblem::Kind::clockAhead || problem.kind == SyncProblem::Kind::clockRefused;
}

void addDeviceOnce(std::vector<Uuid>& devices, const Uuid& device)
{
    if (std::find(devices.begin(), devices.end(), device) == devices.end())
        devices.push_back(device);
}

} // namespace

std::map<Uuid, std::int64_t> SyncClocks::leads(const View& view)
{
    std::map<Uuid, std::int64_t> out;
    for (const auto& [device, heard] : view.heard) {
        const std::int64_t lead = clockGap(heard.writtenAt, heard.arrivedAt);
        if (lead >= -carried)
            out[device] = lead;
    }
    return out;
}

std::optional<std::int64_t> SyncClocks::reference(const std::map<Uuid, std::int64_t>& leads)
{
    if (leads.size() < 2)
        return std::nullopt;
    std::vector<std::int64_t> all{0};
    for (const auto& [device, lead] : leads)
        all.push_back(lead);
    std::sort(all.begin(), all.end());
    const std::size_t half = all.size() / 2;
    if (all.size() % 2 == 1)
        return all[half];
    const std::int64_t low = all[half - 1];
    const std::int64_t high = all[half];
    if (clockGap(high, low) > SyncClockSkew::warning)
        return std::nullopt;
    return low + (high - low) / 2;
}

std::vector<SyncProblem> SyncClocks::judge(const std::vector<SyncProblem>& problems, const View& view)
{
    const std::map<Uuid, std::int64_t> known = leads(view);
    std::optional<std::int64_t> middle = reference(known);
    const bool slowHere = middle && *middle > SyncClockSkew::warning;
    // A lead falls short by its file's delay and never runs over by more
    // than half a look's gap: of the clocks that agree with the median, the
    // one read furthest ahead says the most of them.
    if (middle) {
        std::int64_t most = *middle;
        const auto agreeing = [&](std::int64_t lead) {
            if (lead > most && clockGap(lead, *middle) <= carried)
                most = lead;
        };
        agreeing(0);
        for (const auto& [device, lead] : known)
            agreeing(lead);
        middle = most;
    }

    std::vector<Uuid> ahead;
    std::vector<Uuid> refused;
    for (const SyncProblem& problem : problems) {
        if (problem.kind == SyncProblem::Kind::clockAhead)
            addDeviceOnce(ahead, problem.device);
        else if (problem.kind == SyncProblem::Kind::clockRefused)
            addDeviceOnce(refused, problem.device);
    }
    std::vector<SyncProblem> told;
    // Said on every round the others' files bear it out, not only on one
    // that read a file: it holds until this clock is set.
    if (slowHere)
        told.push_back(SyncProblem::clockSlowHere(*middle));
    for (const Uuid& device : ahead) {
        const auto found = known.find(device);
        // Not heard from since the start (its file may have lain in the
        // folder for hours), or its newest file that came while this
        // computer looked says it no longer runs ahead: nothing to name.
        if (found == known.end() || found->second <= SyncClockSkew::warning)
            continue;
        const std::int64_t lead = found->second;
        if (!middle) {
            told.push_back(SyncProblem::clockDiffers(device, lead));
            continue;
        }
        // The reference may fall short by as much as a lead may.
        const std::int64_t by = clockGap(lead, *middle);
        if (by > SyncClockSkew::warning + carried)
            told.push_back(SyncProblem::clockAhead(device, by));
        else if (!slowHere && by > SyncClockSkew::warning)
            told.push_back(SyncProblem::clockDiffers(device, lead));
    }
    for (const Uuid& device : refused) {
        const auto until = view.heldUntil.find(device);
        told.push_back(SyncProblem::clockRefused(device, until == view.heldUntil.end() ? 0 : until->second));
    }
    // This drawer's stamps: what an edit here is stamped with from now on.
    // A clock that ran ahead while edits were made leaves them ahead after
    // it is set right, and the others refuse every file carrying them until
    // their clocks come within a day of them. A clock here that fell back
    // leaves the same gap and the others take every stamp: only the others'
    // clocks tell the two apart, so nothing is said before one is heard from.
    if (!known.empty() && view.drawerClock != SyncHLC::zero) {
        // What the others' clocks read ahead of this one, as far as is
        // known: a clock behind is never counted on.
        std::int64_t others = std::max<std::int64_t>(middle.value_or(0), 0);
        if (!middle) {
            others = std::numeric_limits<std::int64_t>::max();
            for (const auto& [device, lead] : known)
                others = std::min(others, std::max<std::int64_t>(lead, 0));
        }
        const std::int64_t drawer = view.drawerClock.milliseconds();
        const std::int64_t seen = clockGap(clockGap(drawer, view.nowMs), others);
        if (seen > SyncClockSkew::refusal)
            told.push_back(
                SyncProblem::clockRefusedElsewhere(clockGap(clockGap(drawer, SyncClockSkew::refusal), others)));
    }

    std::vector<SyncProblem> out;
    bool placed = false;
    for (const SyncProblem& problem : problems) {
        if (!isClockProblem(problem)) {
            out.push_back(problem);
            continue;
        }
        if (!placed) {
            out.insert(out.end(), told.begin(), told.end());
            placed = true;
        }
    }
    if (!placed)
        out.insert(out.end(), told.begin(), told.end());
    return out;
}

void SyncArrivals::begin(Moment at)
{
    m_roundBefore = m_round;
    m_round = at;
}

void SyncArrivals::listed(const Uuid& device, std::int64_t newestLog, std::int64_t newestSnapshot, Moment at)
{
    m_arriving.erase(device);
    std::optional<Look> before;
    if (const auto found = m_looks.find(device); found != m_looks.end())
        before = found->second;
    else if (m_roundBefore)
        before = Look{0, 0, *m_roundBefore};
    if (before) {
        const Look& look = *before;
        const std::int64_t steady = clockGap(at.steadyMs, look.at.steadyMs);
        const std::int64_t wall = clockGap(at.wallMs, look.at.wallMs);
        // Placed halfway between the two looks.
        if (steady >= 0 && steady <= window && agree(wall, steady, drift))
            m_arriving[device] = {
                look.newestLog, look.newestSnapshot, {at.wallMs - steady / 2, at.steadyMs - steady / 2}};
    }
    m_looks[device] = {newestLog, newestSnapshot, at};
}

void SyncArrivals::read(const Uuid& device, File file, std::int64_t number, std::int64_t writtenAt)
{
    const auto arriving = m_arriving.find(device);
    const auto heard = m_heard.find(device);
    if (arriving == m_arriving.end()
        || number <= (file == File::log ? arriving->second.logsAbove : arriving->second.snapshotsAbove)) {
        // A refused file is read again each round and says what it said.
        if (heard != m_heard.end() && (heard->second.file != file || heard->second.number != number))
            m_heard.erase(heard);
        return;
    }
    const Moment at = arriving->second.at;
    // The newest file stands for its writer's clock as it is now: one set
    // right since shows in it. Of files that came together, the one
    // written last was carried soonest.
    if (heard == m_heard.end()) {
        m_heard[device] = Evidence{file, number, writtenAt, at, std::nullopt};
        return;
    }
    Evidence& evidence = heard->second;
    const bool together = evidence.arrived.steadyMs == at.steadyMs && evidence.arrived.wallMs == at.wallMs;
    if (together) {
        evidence.file = file;
        evidence.number = number;
        evidence.writtenAt = std::max(evidence.writtenAt, writtenAt);
        return;
    }
    // Leads compare only on one clock here: not across a change of it.
    std::optional<std::int64_t> before;
    if (agree(clockGap(at.wallMs, evidence.arrived.wallMs), clockGap(at.steadyMs, evidence.arrived.steadyMs), drift))
        before = clockGap(evidence.writtenAt, evidence.arrived.wallMs);
    evidence = Evidence{file, number, writtenAt, at, before};
}

std::map<Uuid, SyncClocks::Heard> SyncArrivals::heard(Moment now) const
{
    std::map<Uuid, SyncClocks::Heard> out;
    for (const auto& [device, evidence] : m_heard) {
        const std::int64_t steady = clockGap(now.steadyMs, evidence.arrived.steadyMs);
        const std::int64_t wall = clockGap(now.wallMs, evidence.arrived.wallMs);
        if (steady < 0 || !agree(wall, steady, drift))
            continue;
        if (evidence.before
            && clockGap(evidence.writtenAt, evidence.arrived.wallMs) < clockGap(*evidence.before, SyncClocks::carried))
            continue;
        out[device] = {evidence.writtenAt, clockGap(now.wallMs, steady)};
    }
    return out;
}

} // namespace pelk
