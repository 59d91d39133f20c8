#pragma once

namespace pelk {

// Why the drawer closes. Only `appLock` stashes the panel's unsaved work
// before it goes; quitting and a restore's swap keep nothing of it.
enum class LockReason {
    // The app lock, whatever made it lock: idle time, by hand, walking away,
    // or a lock asked for while a restore ran.
    appLock,
    // Quitting, and the session's own end.
    termination,
    // A restore commit, just before the drawer is replaced.
    replacement,
};

} // namespace pelk
