/*
 * Puts a catch-all around Qt's event dispatch: a handler that throws costs one log line, and Qt is
 * told its event was not handled.
 */
#include "app/Platform/GuardedApplication.h"

#include "core/Platform/Log.h"

#include <exception>
#include <string>

namespace pelk {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) { }

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        logLine(std::string("an event handler failed — ") + e.what());
    } catch (...) {
        logLine("an event handler failed");
    }
    return false;
}

} // namespace pelk
