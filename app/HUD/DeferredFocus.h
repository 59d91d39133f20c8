#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace pelk {

class MainQueue;

// A text view's owner asking for the keyboard, carried out after the current
// update on the main queue: the step does nothing once a later request has
// withdrawn it, when `stillFocused` answers false at that moment, when the
// view is not on screen, or when it has the focus already. Owners ask on
// every render, so a step that finds the view focused is the usual case.
class DeferredFocus {
public:
    // `view` owns the helper; `queue` outlives both.
    DeferredFocus(MainQueue& queue, QWidget& view);
    ~DeferredFocus();
    DeferredFocus(const DeferredFocus&) = delete;
    DeferredFocus& operator=(const DeferredFocus&) = delete;

    // `place` moves the focus into the view, marked as the owner's doing.
    void request(bool isFocused, std::function<bool()> stillFocused, std::function<void()> place);

private:
    struct Step;
    MainQueue& m_queue;
    std::shared_ptr<Step> m_step;
};

} // namespace pelk
