#include "app/Services/Backup/BackupDialogs.h"

#include "app/Design/Strings.h"

namespace pelk {

BackupDialogs::Alert BackupDialogs::Alert::keyed(Style style, const char* titleKey)
{
    Alert alert;
    alert.style = style;
    alert.titleKey = titleKey;
    alert.title = legacyStrings().say(titleKey);
    return alert;
}

void BackupDialogs::report(const QString& title, const QString& message)
{
    Alert shown;
    shown.title = title;
    shown.message = message;
    shown.buttons << legacyStrings().say("okButton");
    activate();
    alert(shown);
}

} // namespace pelk
