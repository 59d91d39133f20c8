#pragma once

#include "core/Platform/Time.h"

#include <atomic>

namespace pelk::test {

// A clock that stands still until a test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date at = Date{1'700'000'000.0}) : m_seconds(at.secondsSince1970) {}
    Date now() const override { return Date{m_seconds.load()}; }
    double uptime() const override { return m_seconds.load(); }
    void set(Date at) { m_seconds = at.secondsSince1970; }
    void advance(double seconds) { m_seconds = m_seconds.load() + seconds; }

private:
    std::atomic<double> m_seconds;
};

} // namespace pelk::test
