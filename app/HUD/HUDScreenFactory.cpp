/*
 * Calls the maker registered for the requested screen, and falls back to a zero-height widget when
 * there is none or it returns null.
 */
#include "app/HUD/HUDScreenFactory.h"

#include <QWidget>

namespace pelk {

QWidget* HUDScreenFactory::make(const Request& request) const
{
    if (const auto found = m_makers.find(request.screen); found != m_makers.end() && found->second)
        if (QWidget* body = found->second(request))
            return body;
    auto* empty = new QWidget(request.parent);
    empty->setFixedHeight(0);
    return empty;
}

} // namespace pelk
