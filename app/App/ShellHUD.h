#pragma once

#include <cstdint>

namespace pelk {

// What the shell asks of the HUD: opening and closing it, the lock key of
// the menu, what to release when the drawer purges or closes, and the
// unsaved work a quit asks about. The HUD controller implements it; until
// it does, `NullShellHUD` stands in and the shell's HUD steps do nothing.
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

// The HUD before its controller exists: shows nothing, holds nothing.
class NullShellHUD final : public ShellHUD {
public:
    void showSearch(bool automatic) override { (void)automatic; }
    void dismiss(bool restoreFocus, bool preservePendingDrop) override
    {
        (void)restoreFocus;
        (void)preservePendingDrop;
    }
    bool isShown() const override { return false; }
    void lockNow() override {}
    void openOverwritten() override {}
    void releasePlaintext() override {}
    void releaseHeldFiles() override {}
    bool hasUnsavedWork() const override { return false; }
    bool unsavedDraft() const override { return false; }
    bool unsavedCapture() const override { return false; }
};

} // namespace pelk
