#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace pelk {

// Where a row dragged up or down a list lands, and how far the rows it
// passes slide aside meanwhile, as plain functions of the measured heights.
// The favourites and scratch items of the search list, the scratch card's
// items and the editor's fields (whose pitch is a row's height plus its
// spacing) all use the same half-row rule; the all-cards list, whose rows
// share one height, rounds by whole rows.
namespace ReorderWalk {

// A drag in progress: the row picked up (its index when the drag began) and
// the pointer's vertical travel since, positive downwards.
struct Drag {
    int index = 0;
    double distance = 0;
    friend bool operator==(const Drag&, const Drag&) = default;
};

// The rows that may take part: from `lower` up to but not including `upper`.
struct Range {
    int lower = 0;
    int upper = 0;
    bool contains(int index) const { return index >= lower && index < upper; }
};

// The measured height (or pitch) of the row at an index; none while it is
// not measured.
using Heights = std::function<std::optional<double>(int)>;

// The half-row rule: the dragged row passes a neighbour once the remaining
// travel covers half of that neighbour's height (ties pass), losing the
// neighbour's height each time. A neighbour that is unmeasured or of no
// height stops the walk, and so does the range's end.
int target(int from, double distance, Range range, const Heights& heights);

// The vertical offset of `row` while `drag` is under way: the dragged row
// follows the pointer, the rows between it and its target (the target
// included) slide by the dragged row's height towards where it came from.
double offset(int row, const std::optional<Drag>& drag, Range range, const Heights& heights);

// Rows of one height: the travel in rows, rounded half away from zero,
// clamped to the list. A height of 0 (not yet measured) moves nothing.
int evenTarget(int from, double distance, double rowHeight, int count);
double evenOffset(int row, const std::optional<Drag>& drag, double rowHeight, int count);

} // namespace ReorderWalk

} // namespace pelk
