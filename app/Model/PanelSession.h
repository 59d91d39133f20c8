#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pelk {

class SessionCancellation;

// The drawer's session as the panel uses it: the stretch between an unlock
// and the next lock that the panel's work runs in, and the stash that keeps
// the panel's unsaved work over a lock. VaultSession is the one the
// application runs. Main thread only.
class PanelSession {
public:
    // The panel's unsaved work as opaque items, one per piece of work.
    using StashItems = std::function<Result<std::vector<Bytes>>()>;
    // Takes one item back: true when taken, false to leave it for later. A
    // `DecodingError` sets the item aside as unreadable.
    using ReadStash = std::function<Result<bool>(const Bytes&)>;

    virtual ~PanelSession() = default;

    // Counts unlocks: work started for one generation drops its result once
    // it has ended.
    virtual std::int64_t generation() const = 0;
    // Cancelled by the lock that ends the current generation.
    virtual const std::shared_ptr<SessionCancellation>& cancellation() const = 0;

    virtual void setOnStash(StashItems handler) = 0;
    virtual void setOnReadStash(ReadStash handler) = 0;
    // Whether the panel holds unsaved work, asked before the drawer is replaced.
    virtual void setHasUnsavedWork(std::function<bool()> handler) = 0;
    // Shows one message about the stash.
    virtual void setOnStashMessage(std::function<void(const QString&)> handler) = 0;
    // Hands the stashed work back through the read hook, oldest first.
    virtual void restoreStashedWork() = 0;
};

} // namespace pelk
