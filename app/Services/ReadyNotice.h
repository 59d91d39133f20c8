#pragma once

#include <string>

namespace pelk {

// Tells whoever started pelk that its start-up is over (the drawer unlocked
// and the tray item shown), as a service manager asks it: "READY=1" on the
// datagram socket NOTIFY_SOCKET names (sd_notify(3)'s protocol, so a
// systemd user service of Type=notify and the start-up benchmark read it
// alike). Nothing without the variable; false when the notice could not be
// sent.
bool sendReadyNotice();

// The same to the socket at `address` (a path, or "@name" for the abstract
// namespace); what sendReadyNotice uses, and what tests call.
bool sendReadyNotice(const std::string& address);

} // namespace pelk
