/*
 * Composes diagnostics as text and writes them out: a failure is first joined with its chain of
 * causes, then takes the same path as a plain message.
 */
#include "core/Platform/Log.h"

#include "core/Platform/Error.h"

#include <cstdio>
#include <string>
#include <syslog.h>

namespace pelk {

void logLine(std::string_view message)
{
    std::string line = "pelk: ";
    line.append(message);
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
    // Passed as an argument to "%s", so a percent sign in the message is not read as a format.
    syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
}

std::string describedWithCauses(const Error& error)
{
    std::string text = error.description();
    // The first cause opens the bracket and later ones continue inside it; an error without a
    // cause gets no bracket.
    const char* joint = " (because ";
    bool caused = false;
    for (const Error* cause = error.cause(); cause; cause = cause->cause()) {
        text += joint;
        text += cause->description();
        joint = "; because ";
        caused = true;
    }
    if (caused)
        text += ')';
    return text;
}

void logFailure(std::string_view what, const Error& error)
{
    std::string line(what);
    line += " — ";
    line += describedWithCauses(error);
    logLine(line);
}

} // namespace pelk
