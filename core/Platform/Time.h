#pragma once

#include <chrono>
#include <cstdint>

namespace pelk {

// A point in time as the system stores it: seconds since 1970 as a double,
// like the platform dates the stored formats were designed around. Stored
// forms are milliseconds (`toMillis`) or seconds since 2001 (`toReference`).
struct Date {
    double secondsSince1970 = 0;

    static constexpr double referenceOffset = 978307200.0; // 2001-01-01T00:00:00Z

    static Date fromMillis(std::int64_t ms) { return {static_cast<double>(ms) / 1000.0}; }
    static Date fromReference(double secondsSince2001) { return {secondsSince2001 + referenceOffset}; }
    static Date fromSystem(std::chrono::system_clock::time_point tp);

    // Milliseconds since 1970, rounded to the nearest with halves away from zero.
    std::int64_t toMillis() const;
    double toReference() const { return secondsSince1970 - referenceOffset; }

    Date addingSeconds(double s) const { return {secondsSince1970 + s}; }
    double secondsSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }

    friend auto operator<=>(const Date&, const Date&) = default;
};

// Injected wherever "now" matters, so tests advance time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // A monotonic reading in seconds, for timeouts and durations.
    virtual double uptime() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    double uptime() const override;
    static const SystemClock& shared();
};

} // namespace pelk
