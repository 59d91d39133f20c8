#pragma once

#include <QApplication>

namespace pelk {

// pelk's QApplication: whatever an event handler, slot or queued call
// throws stops at the event loop's boundary as a log line, so one failing
// handler never ends the process with the user's unsaved work.
class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace pelk
