/*
 * Keeps row offsets as the estimate times the index plus a tree sum of the measured differences,
 * so one new height touches only a few tree nodes.
 */
#include "app/HUD/State/RowOffsets.h"

namespace pelk {

void RowOffsets::reset(std::size_t count, double estimate)
{
    m_estimate = estimate;
    m_delta.assign(count, 0.0);
    m_tree.assign(count + 1, 0.0);
    m_measured.assign(count, false);
}

void RowOffsets::setHeight(std::size_t index, double height)
{
    m_measured[index] = true;
    // Only the change since the last measurement enters the tree: with an estimate of 20,
    // measuring 26 and later 23 adds 6, then -3.
    const double change = (height - m_estimate) - m_delta[index];
    if (change == 0)
        return;
    m_delta[index] += change;
    // `i & (~i + 1)` is the lowest set bit of i; row 2 updates nodes 3, 4, 8 and so on.
    for (std::size_t i = index + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += change;
}

double RowOffsets::prefix(std::size_t end) const
{
    double sum = 0;
    for (std::size_t i = end; i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

double RowOffsets::offset(std::size_t index) const { return double(index) * m_estimate + prefix(index); }

std::size_t RowOffsets::indexAt(double y) const
{
    if (m_delta.empty())
        return 0;
    // The offsets grow with the index: the last index whose top is <= y.
    std::size_t low = 0;
    std::size_t high = m_delta.size() - 1;
    while (low < high) {
        // Rounded up, because with two rows left a middle equal to `low` would loop forever.
        const std::size_t middle = low + (high - low + 1) / 2;
        if (offset(middle) <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace pelk
