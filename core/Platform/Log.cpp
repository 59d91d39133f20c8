#include "core/Platform/Log.h"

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
    syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
}

} // namespace pelk
