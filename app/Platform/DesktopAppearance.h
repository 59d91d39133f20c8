#pragma once

#include <QObject>

namespace pelk {

// What the desktop asks of pelk's looks: a dark scheme, and less motion.
// `changed` is emitted whenever either answer changes.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;
    virtual bool reducedMotion() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace pelk
