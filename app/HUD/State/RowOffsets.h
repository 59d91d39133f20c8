#pragma once

#include <cstddef>
#include <vector>

namespace pelk {

// Where the rows of a long list stand without measuring them all: every row
// is taken at one estimated height until it is measured, and the measured
// differences are summed in a Fenwick tree, so that a row's offset, the
// total and the row at a height each cost a logarithm of the count, and a
// new list costs no pass over its rows.
class RowOffsets {
public:
    // `count` rows, each `estimate` tall until measured.
    void reset(std::size_t count, double estimate);

    std::size_t count() const { return m_delta.size(); }
    double estimate() const { return m_estimate; }
    bool isMeasured(std::size_t index) const { return m_measured[index]; }
    // Records the measured height of the row at `index`.
    void setHeight(std::size_t index, double height);
    double height(std::size_t index) const { return m_estimate + m_delta[index]; }
    // The top of the row at `index` (`count()` gives the total).
    double offset(std::size_t index) const;
    double total() const { return offset(count()); }
    // The row that covers `y`: the last whose top is at or above it; 0
    // above the first, the last row below the end; 0 for an empty list.
    std::size_t indexAt(double y) const;

private:
    double prefix(std::size_t end) const;

    double m_estimate = 0;
    std::vector<double> m_delta;
    std::vector<double> m_tree; // Fenwick sums of m_delta, 1-based
    std::vector<bool> m_measured;
};

} // namespace pelk
