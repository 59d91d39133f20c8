#pragma once

namespace pelk {

class ClipboardService;
class Preferences;

// Gives `service` the auto-clear settings of `preferences` now and again
// whenever either changes, for as long as both live.
void followPreferences(ClipboardService& service, const Preferences& preferences);

} // namespace pelk
