/*
 * Picks one text to sum up an intake, letting a failure take precedence over any number of
 * cancellations.
 */
#include "app/Model/AttachmentIntakeResult.h"

#include "app/Design/Strings.h"

namespace pelk {

std::optional<QString> AttachmentIntakeResult::message(const Strings& strings) const
{
    if (!failures.isEmpty())
        return failures.first();
    if (cancelled > 0)
        return strings.say("attachmentCancelled");
    return std::nullopt;
}

} // namespace pelk
