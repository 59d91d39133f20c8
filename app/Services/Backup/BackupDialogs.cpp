/*
 * Builds the alerts that need no dialog toolkit, leaving their display to the virtual `alert`.
 */
#include "app/Services/Backup/BackupDialogs.h"

#include "app/Design/Strings.h"

namespace pelk {

BackupDialogs::Alert BackupDialogs::Alert::keyed(const Strings& strings, Style style, const char* titleKey)
{
    Alert alert;
    alert.style = style;
    alert.titleKey = titleKey;
    alert.title = strings.say(titleKey);
    return alert;
}

void BackupDialogs::report(const Strings& strings, const QString& title, const QString& message)
{
    Alert shown;
    shown.title = title;
    shown.message = message;
    shown.buttons << strings.say("okButton");
    // Comes first so that the application is in front when the alert opens; the answer is dropped.
    activate();
    alert(shown);
}

} // namespace pelk
