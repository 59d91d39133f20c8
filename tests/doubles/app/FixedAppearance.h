#pragma once

#include "app/Platform/DesktopAppearance.h"

namespace pelk::test {

// A desktop whose answers the test sets; each change of an answer emits
// `changed`, as the portal backend does.
class FixedAppearance : public DesktopAppearance {
    Q_OBJECT
public:
    explicit FixedAppearance(bool prefersDark = false, bool reducedMotion = false)
        : m_prefersDark(prefersDark), m_reducedMotion(reducedMotion)
    {
    }

    bool prefersDark() const override { return m_prefersDark; }
    bool reducedMotion() const override { return m_reducedMotion; }

    void setPrefersDark(bool prefersDark) { set(m_prefersDark, prefersDark); }
    void setReducedMotion(bool reducedMotion) { set(m_reducedMotion, reducedMotion); }

private:
    void set(bool& field, bool value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    bool m_prefersDark;
    bool m_reducedMotion;
};

} // namespace pelk::test
