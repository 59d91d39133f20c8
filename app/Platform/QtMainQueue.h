#pragma once

#include "core/Platform/MainQueue.h"

#include <QElapsedTimer>
#include <QPointer>

class QObject;

namespace pelk {

// The main queue on Qt's event loop: jobs run on the thread of `context`
// (the GUI thread), in the order posted; none runs once `context` is gone.
class QtMainQueue final : public MainQueue {
public:
    explicit QtMainQueue(QObject* context);

    void post(Job job) override;
    Pending postAfter(Seconds delay, Job job) override;
    Seconds now() const override;

private:
    QPointer<QObject> m_context;
    QElapsedTimer m_clock;
};

} // namespace pelk
