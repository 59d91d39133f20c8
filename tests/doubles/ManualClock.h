#pragma once

#include "core/Platform/Time.h"

#include <atomic>
#include <memory>

namespace pelk::test {

// A clock that stands still until a test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date at = Date{1'700'000'000.0}) : m_seconds(at.secondsSince1970) { }
    Date now() const override { return Date{m_seconds.load()}; }
    double uptime() const override { return m_seconds.load() - m_shifted.load(); }
    void set(Date at) { m_seconds = at.secondsSince1970; }
    void advance(double seconds) { m_seconds = m_seconds.load() + seconds; }
    // The clock set `seconds` on, as a user or the network sets it: the
    // monotonic reading does not move.
    void shift(double seconds)
    {
        m_seconds = m_seconds.load() + seconds;
        m_shifted = m_shifted.load() + seconds;
    }

private:
    std::atomic<double> m_seconds;
    std::atomic<double> m_shifted{0};
};

// A handle on a clock that the test keeps alive for as long as anything
// holds the handle (a plan made in the test, say).
inline std::shared_ptr<const Clock> sharedClock(const Clock& clock)
{
    return std::shared_ptr<const Clock>(&clock, [](const Clock*) {});
}

// The real clock, shared, for tests that only need time to move on.
inline std::shared_ptr<const Clock> systemClock() { return sharedClock(SystemClock::shared()); }

} // namespace pelk::test
