#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace pelk {

// Turns SIGINT, SIGTERM and SIGHUP into a signal on the main thread. A handler may
// do almost nothing, so it only writes a byte to a pipe; the event loop
// watches the other end. The previous handlers come back on destruction.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Null when the pipe cannot be made; the process then keeps the
    // default handlers, which end it at once.
    static std::unique_ptr<QuitSignals> install();
    ~QuitSignals() override;

Q_SIGNALS:
    void quitRequested(int signalNumber);

private:
    QuitSignals(int readEnd, int writeEnd);
    void drain();

    int m_readEnd;
    int m_writeEnd;
    QSocketNotifier* m_notifier;
};

} // namespace pelk
