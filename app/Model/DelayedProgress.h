#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace pelk {

// A progress sheet for a job that cannot be called off: it appears only if
// the job is still running after a delay, so quick jobs show nothing. The
// backup flows' progress sheet implements it. Main thread.
class DelayedProgress {
public:
    virtual ~DelayedProgress() = default;
    // Appears after `seconds` unless dismissed by then.
    virtual void showAfter(double seconds) = 0;
    // Hides it, or keeps it from appearing; calling it again does nothing.
    virtual void dismiss() = 0;
};

// Makes a sheet with a title and a detail line; none shows nothing.
using MakeDelayedProgress =
    std::function<std::unique_ptr<DelayedProgress>(const QString& title, const QString& detail)>;

} // namespace pelk
