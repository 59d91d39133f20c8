#pragma once

#include "core/Platform/Uuid.h"

#include <QString>

#include <deque>
#include <map>
#include <vector>

namespace pelk {

// Text the scratchpad handed to the panel and that has not landed in a card
// yet: per hand-over, the pieces it took, with their places kept in step
// while the user goes on editing. Landed text is removed only where it
// still stands unchanged, so nothing the user touched since is deleted.
// Positions count UTF-16 units, as the text view does.
class HandOverLedger {
public:
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        qsizetype end() const { return location + length; }
        friend bool operator==(const Range&, const Range&) = default;
    };
    struct Piece {
        QString text;
        Range range;
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    // Outstanding hand-overs kept; a newer one evicts the oldest.
    static constexpr std::size_t capacity = 20;

    // Pieces in ascending order of location.
    void add(const Uuid& handOver, std::vector<Piece> pieces);
    void forget(const Uuid& handOver);

    // Before the text changes: `range` is replaced by `replacement` units.
    // A hand-over with a piece overlapping the change is forgotten whole;
    // pieces at or after its end move by the change in length.
    void textWillChange(Range range, qsizetype replacement);

    // The ranges to remove for the hand-overs that landed, merged and
    // ordered last to first, so removing them one by one keeps the rest
    // valid. Each listed hand-over leaves the ledger; its pieces count only
    // when all of them still stand unchanged in `text`.
    std::vector<Range> land(const std::vector<Uuid>& handOvers, const QString& text);

    bool contains(const Uuid& handOver) const { return m_pieces.contains(handOver); }
    const std::vector<Piece>* pieces(const Uuid& handOver) const;
    // Oldest first.
    const std::deque<Uuid>& order() const { return m_order; }

private:
    std::map<Uuid, std::vector<Piece>> m_pieces;
    std::deque<Uuid> m_order;
};

} // namespace pelk
