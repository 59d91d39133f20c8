#pragma once

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDActions.h"
#include "core/Platform/MainQueue.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pelk {

class Strings;

// Callbacks that run after the operation that made them returned, and that
// may find the controller gone: each holds it weakly and then does nothing
// (beyond what it must run regardless).
namespace HUDCallbacks {

// Closes the panel after `delay` seconds, restoring the focus and not
// keeping a pending drop, unless the panel was closed or opened in between
// (the controller's dismiss generation moved on) or the controller is gone.
MainQueue::Pending closeAfter(const HUDActions& actions, MainQueue& queue, double delay);
// The same for `panel`, held weakly through `lifetime`.
MainQueue::Pending closeAfter(PanelActions& panel, QObject& lifetime, MainQueue& queue, double delay);

// Settles putting a file into the scratch card under `displayName`: runs
// `followUp` first, whatever the result and even when the controller is
// gone; then, while it exists, flashes the intake's own message (or a
// generic one) when no file was kept, else names the file and rebuilds the
// default list so that the scratch section shows it.
void settleScratchIntake(const Strings& strings, PanelActions& panel, const QPointer<QObject>& alive,
                         const QString& displayName, const std::function<void()>& followUp, std::int64_t kept,
                         const std::optional<QString>& message);

// The completion for the store's intake into the scratch card; `Result`
// has `kept` and `message()` (AttachmentIntakeResult).
template <class Result>
std::function<void(const Result&)> scratchIntakeCompletion(const Strings& strings, const HUDActions& actions,
                                                           QString displayName, std::function<void()> followUp = {})
{
    return [&strings, panel = &actions.panel, alive = QPointer<QObject>(&actions.lifetime),
            displayName = std::move(displayName), followUp = std::move(followUp)](const Result& result) {
        settleScratchIntake(strings, *panel, alive, displayName, followUp, result.kept, result.message(strings));
    };
}

} // namespace HUDCallbacks

} // namespace pelk
