#pragma once

#include <cstdint>

namespace pelk {

// What the shell asks of the HUD: opening and closing it, the lock key of
// the menu, what to release when the drawer purges or closes, and the
// unsaved work a quit asks about. The HUD controller implements it; until
// it plugs in the delegate holds none, and every step that needs the HUD
// finds its target missing and does nothing (the lock row then locks
// through the app lock itself).
class ShellHUD {
public:
    virtual ~ShellHUD() = default;

    virtual void showSearch(bool automatic) = 0;
    virtual void dismiss(bool restoreFocus, bool preservePendingDrop) = 0;
    virtual bool isShown() const = 0;
    virtual void lockNow() = 0;
    virtual void openOverwritten() = 0;
    virtual void releasePlaintext() = 0;
    virtual void releaseHeldFiles() = 0;

    // Unsaved work, for the quit question.
    virtual bool hasUnsavedWork() const = 0;
    virtual bool unsavedDraft() const = 0;
    virtual bool unsavedCapture() const = 0;
};

} // namespace pelk
