/*
 * Appends a cause by rebuilding each link, so errors that share the old chain keep it unchanged.
 */
#include "core/Platform/Error.h"

namespace pelk {

Error Error::withCause(Error cause) const
{
    Error copy = *this;
    if (!m_cause) {
        copy.m_cause = std::make_shared<const Error>(std::move(cause));
    } else {
        copy.m_cause = std::make_shared<const Error>(m_cause->withCause(std::move(cause)));
    }
    return copy;
}

} // namespace pelk
