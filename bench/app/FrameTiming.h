#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace pelk::bench {

// The sample at fraction `p` of the sorted samples (0.5: the median).
inline double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto at = std::size_t(std::min(double(samples.size() - 1), p * double(samples.size() - 1) + 0.5));
    return samples[at];
}

inline double millisecondsSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

} // namespace pelk::bench
