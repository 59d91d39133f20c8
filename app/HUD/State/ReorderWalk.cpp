/*
 * Works out where a dragged row would land and how far each other row slides meanwhile. target()
 * walks over measured neighbours while evenTarget() divides by one shared height; each has an
 * offset function that passes its landing index to passedRowShift(). Nothing is stored between
 * calls.
 */
#include "app/HUD/State/ReorderWalk.h"

#include <algorithm>
#include <cmath>

namespace pelk::ReorderWalk {

namespace {

// The shift of a passed row, given where the drag starts and lands.
double passedRowShift(int row, int dragged, int landing, double draggedHeight)
{
    // Dragging row 1 to row 3 moves rows 2 and 3 up by the dragged height; rows 0 and 4 stay.
    if (dragged < landing && dragged < row && row <= landing)
        return -draggedHeight;
    if (landing < dragged && landing <= row && row < dragged)
        return draggedHeight;
    return 0;
}

} // namespace

int target(int from, double distance, Range range, const Heights& heights)
{
    if (distance == 0 || !std::isfinite(distance))
        return from;
    const int step = distance > 0 ? 1 : -1;
    double remaining = std::abs(distance);
    int current = from;
    for (int next = from + step; range.contains(next); next += step) {
        const std::optional<double> height = heights(next);
        // With 40-high rows and a travel of 70, the first neighbour leaves 30, the second leaves
        // -10 and the third stops the walk, so the row lands two further on. The negated
        // comparison also stops on NaN.
        if (!height || !(*height > 0) || remaining < *height * 0.5)
            break;
        current = next;
        remaining -= *height;
    }
    return current;
}

double offset(int row, const std::optional<Drag>& drag, Range range, const Heights& heights)
{
    if (!drag)
        return 0;
    if (row == drag->index)
        return drag->distance;
    const int landing = target(drag->index, drag->distance, range, heights);
    return passedRowShift(row, drag->index, landing, heights(drag->index).value_or(0));
}

int evenTarget(int from, double distance, double rowHeight, int count)
{
    if (!(rowHeight > 0) || !std::isfinite(distance) || count <= 0)
        return from;
    // std::round rounds halves away from zero.
    const double steps = std::round(distance / rowHeight);
    // Clamped as a double, since a huge travel might not fit an int. From row 2, a travel of -50
    // over 20-high rows rounds to -3 steps and lands on 0.
    const double landing = std::clamp(double(from) + steps, 0.0, double(count - 1));
    return int(landing);
}

double evenOffset(int row, const std::optional<Drag>& drag, double rowHeight, int count)
{
    if (!drag || !(rowHeight > 0))
        return 0;
    if (row == drag->index)
        return drag->distance;
    return passedRowShift(row, drag->index, evenTarget(drag->index, drag->distance, rowHeight, count), rowHeight);
}

} // namespace pelk::ReorderWalk
