#include "core/Sync/SyncClocks.h"

#include <algorithm>
#include <limits>

namespace pelk {

namespace {

// a - b, held at the ends of the range: a writer's time is any number a
// file gives.
std::int64_t clockGap(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out))
        return a > b ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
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
    for (const auto& [device, written] : view.writtenAt) {
        const std::int64_t lead = clockGap(written, view.nowMs);
        if (lead >= -SyncClockSkew::warning)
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
    const std::optional<std::int64_t> middle = reference(known);
    // What the others' clocks read ahead of this one, as far as is known: a
    // clock behind is never counted on, nor one not heard from.
    std::int64_t others = std::max<std::int64_t>(middle.value_or(0), 0);
    if (!middle && !known.empty()) {
        others = std::numeric_limits<std::int64_t>::max();
        for (const auto& [device, lead] : known)
            others = std::min(others, std::max<std::int64_t>(lead, 0));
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
    if (!ahead.empty() || !refused.empty()) {
        if (middle && *middle > SyncClockSkew::warning)
            told.push_back(SyncProblem::clockSlowHere(*middle));
        for (const Uuid& device : ahead) {
            // Measured by the last of its files read, now.
            const auto found = view.writtenAt.find(device);
            const std::int64_t lead = found == view.writtenAt.end() ? 0 : clockGap(found->second, view.nowMs);
            // Its last file read says its clock no longer runs ahead (set
            // right since an older file was written): nothing to name.
            if (lead <= SyncClockSkew::warning)
                continue;
            if (!middle) {
                told.push_back(SyncProblem::clockDiffers(device, lead));
                continue;
            }
            const std::int64_t by = clockGap(lead, others);
            if (by > SyncClockSkew::warning)
                told.push_back(SyncProblem::clockAhead(device, by));
        }
        for (const Uuid& device : refused) {
            const auto until = view.heldUntil.find(device);
            told.push_back(SyncProblem::clockRefused(device, until == view.heldUntil.end() ? 0 : until->second));
        }
    }
    // This drawer's stamps: what an edit here is stamped with from now on.
    // A clock that ran ahead while edits were made leaves them ahead after
    // it is set right, and the others refuse every file carrying them until
    // their clocks come within a day of them.
    const std::int64_t drawer = view.drawerClock.milliseconds();
    const std::int64_t seen = clockGap(clockGap(drawer, view.nowMs), others);
    if (view.drawerClock != SyncHLC::zero && seen > SyncClockSkew::refusal)
        told.push_back(SyncProblem::clockRefusedElsewhere(clockGap(clockGap(drawer, SyncClockSkew::refusal), others)));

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

} // namespace pelk
