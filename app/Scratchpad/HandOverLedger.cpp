/*
 * Keeps the pieces of each hand-over in a map under its id, with a deque beside it that records
 * the order of arrival for eviction. Edits have to be reported before they happen, so that stored
 * ranges shift with the text or their hand-over is dropped. Landing then compares the pieces with
 * the current text and turns those still in place into ranges to delete.
 */
#include "app/Scratchpad/HandOverLedger.h"

#include <algorithm>

namespace pelk {

void HandOverLedger::add(const Uuid& handOver, std::vector<Piece> pieces)
{
    // Adding a known id again replaces its pieces but keeps its place in the order, so it is never
    // queued twice and grows no younger.
    if (!m_pieces.contains(handOver))
        m_order.push_back(handOver);
    m_pieces[handOver] = std::move(pieces);
    while (m_order.size() > capacity) {
        m_pieces.erase(m_order.front());
        m_order.pop_front();
    }
}

void HandOverLedger::forget(const Uuid& handOver)
{
    m_pieces.erase(handOver);
    std::erase(m_order, handOver);
}

const std::vector<HandOverLedger::Piece>* HandOverLedger::pieces(const Uuid& handOver) const
{
    const auto found = m_pieces.find(handOver);
    return found == m_pieces.end() ? nullptr : &found->second;
}

void HandOverLedger::textWillChange(Range range, qsizetype replacement)
{
    // Replacing {4, 3} by 5 units gives a delta of 2 and an end of 7: a piece at 7 moves to 9, one
    // that ends at 4 stays.
    const qsizetype delta = replacement - range.length;
    const qsizetype end = range.end();
    std::vector<Uuid> touched;
    for (auto& [id, pieces] : m_pieces) {
        const bool overlaps = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
            return piece.range.location < end && range.location < piece.range.end();
        });
        if (overlaps) {
            touched.push_back(id);
            continue;
        }
        for (Piece& piece : pieces)
            if (piece.range.location >= end)
                piece.range.location += delta;
    }
    // Forgotten only after the loop, since erasing an entry while iterating would invalidate the
    // map's iterator.
    for (const Uuid& id : touched)
        forget(id);
}

std::vector<HandOverLedger::Range> HandOverLedger::land(const std::vector<Uuid>& handOvers, const QString& text)
{
    std::vector<Range> removals;
    for (const Uuid& id : handOvers) {
        const auto found = m_pieces.find(id);
        if (found == m_pieces.end())
            continue;
        // Moved out first, because forget() destroys the entry; an id listed twice finds nothing
        // the second time.
        const std::vector<Piece> pieces = std::move(found->second);
        forget(id);
        const bool intact = std::all_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
            return piece.range.location >= 0 && piece.range.end() <= text.size()
                   && QStringView(text).sliced(piece.range.location, piece.range.length) == piece.text;
        });
        if (!intact)
            continue;
        for (const Piece& piece : pieces)
            removals.push_back(piece.range);
    }
    std::stable_sort(removals.begin(), removals.end(),
                     [](const Range& a, const Range& b) { return a.location < b.location; });
    std::vector<Range> merged;
    for (const Range& range : removals) {
        // Ranges that merely touch are joined too: {10, 5} and {15, 3} become {10, 8}.
        if (!merged.empty() && merged.back().end() >= range.location) {
            Range& last = merged.back();
            const qsizetype end = std::max(last.end(), range.end());
            last.length = end - last.location;
        } else {
            merged.push_back(range);
        }
    }
    std::reverse(merged.begin(), merged.end());
    return merged;
}

} // namespace pelk
