/*
 * Moves the keyboard focus in a later main-queue step. The helper and its queued steps share one
 * heap record, so a step reads the latest request rather than its own, and the destructor only
 * blanks the view in it.
 */
#include "app/HUD/DeferredFocus.h"

#include "core/Platform/MainQueue.h"

#include <QWidget>

namespace pelk {

// What a queued step reads when it runs; the view clears `view` as it goes.
struct DeferredFocus::Step {
    QWidget* view;
    bool wanted = false;
    std::function<bool()> stillFocused;
    std::function<void()> place;
};

DeferredFocus::DeferredFocus(MainQueue& queue, QWidget& view)
    : m_queue(queue), m_step(std::make_shared<Step>(Step{&view, false, {}, {}}))
{
}

DeferredFocus::~DeferredFocus() { m_step->view = nullptr; }

void DeferredFocus::request(bool isFocused, std::function<bool()> stillFocused, std::function<void()> place)
{
    m_step->wanted = isFocused;
    m_step->stillFocused = std::move(stillFocused);
    m_step->place = std::move(place);
    if (!isFocused)
        return;
    // The captured pointer keeps the record alive after the helper. Asking with true, then false
    // before the queue runs, moves nothing.
    m_queue.post([step = m_step] {
        if (!step->view || !step->wanted)
            return;
        if (step->stillFocused && !step->stillFocused())
            return;
        if (!step->view->isVisible() || step->view->hasFocus())
            return;
        if (step->place)
            step->place();
    });
}

} // namespace pelk
