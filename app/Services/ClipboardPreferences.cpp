/*
 * Copies the auto-clear switch and delay from the preferences into the clipboard service, then
 * connects their change signals to the same setters.
 */
#include "app/Services/ClipboardPreferences.h"

#include "app/Model/Preferences.h"
#include "app/Services/ClipboardService.h"

namespace pelk {

void followPreferences(ClipboardService& service, const Preferences& preferences)
{
    service.setAutoClearEnabled(preferences.clipboardAutoClear());
    service.setAutoClearSeconds(preferences.clipboardAutoClearSeconds());
    // Qt drops both connections when either object is destroyed.
    QObject::connect(&preferences, &Preferences::clipboardAutoClearChanged, &service,
                     &ClipboardService::setAutoClearEnabled);
    QObject::connect(&preferences, &Preferences::clipboardAutoClearSecondsChanged, &service,
                     &ClipboardService::setAutoClearSeconds);
}

} // namespace pelk
