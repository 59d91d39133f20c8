#include "app/Services/Sync/SyncServiceErrors.h"

#include "app/Design/Strings.h"

namespace pelk {

std::string SyncFolderNotResponding::description() const
{
    return Strings::say("syncFolderNotResponding").toStdString();
}

std::string SyncLocationError::description() const
{
    return (code == Code::forbidden ? Strings::say("offsiteForbidden") : Strings::say("syncFolderNotWritable"))
        .toStdString();
}

} // namespace pelk
