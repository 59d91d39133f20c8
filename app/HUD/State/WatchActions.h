#pragma once

namespace pelk {

// What the panel's watches hear of the user: the idle lock's timer and the
// hover watch that closes a panel opened at the top edge once the pointer
// leaves it. Main thread only.
class WatchActions {
public:
    virtual ~WatchActions() = default;

    // Re-arms the app lock's idle timer.
    virtual void noteActivity() = 0;
    // Ends the watch that closes a panel opened by hovering when the pointer
    // leaves it.
    virtual void stopHoverWatch() = 0;
    // The panel was opened by hovering at the top edge, and the user has
    // touched a key or a button since.
    virtual bool openedByHover() const = 0;
    virtual bool userInteracted() const = 0;
    virtual void setUserInteracted(bool interacted) = 0;

    // What every key handler and every band button does first: notes
    // activity for the idle lock, and marks a panel opened by hovering as
    // used, so that it no longer closes when the pointer leaves it.
    void noteInteraction();
};

} // namespace pelk
