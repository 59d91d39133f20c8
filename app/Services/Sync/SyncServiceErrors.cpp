#include "app/Services/Sync/SyncServiceErrors.h"

#include "app/Design/Strings.h"

namespace pelk {

std::string SyncFolderNotResponding::description() const
{
    return legacyStrings().say("syncFolderNotResponding").toStdString();
}

std::string SyncLocationError::description() const
{
    return (code == Code::forbidden ? legacyStrings().say("offsiteForbidden") : legacyStrings().say("syncFolderNotWritable"))
        .toStdString();
}

} // namespace pelk
