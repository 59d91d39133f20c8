#include "app/Services/Backup/BackupDialogs.h"

#include "app/Design/Strings.h"

namespace pelk {

void BackupDialogs::report(const QString& title, const QString& message)
{
    Alert shown;
    shown.title = title;
    shown.message = message;
    shown.buttons << Strings::say("okButton");
    activate();
    alert(shown);
}

} // namespace pelk
