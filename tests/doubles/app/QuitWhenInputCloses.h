#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

namespace pelk::test {

// A helper program a test drives through a pipe on its standard input
// quits once the test closes it, so no run leaves one behind.
inline void quitWhenInputCloses(QSocketNotifier& input)
{
    QObject::connect(&input, &QSocketNotifier::activated, QCoreApplication::instance(), [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
}

} // namespace pelk::test
