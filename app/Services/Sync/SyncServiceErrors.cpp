/*
 * Fetches the sentence from Strings once, in each constructor, and keeps it as a std::string, so
 * description() needs no Strings and does not follow a later change of language.
 */
#include "app/Services/Sync/SyncServiceErrors.h"

#include "app/Design/Strings.h"

namespace pelk {

SyncFolderNotResponding::SyncFolderNotResponding(const Strings& strings)
    : m_sentence(strings.say("syncFolderNotResponding").toStdString())
{
}

std::string SyncFolderNotResponding::description() const { return m_sentence; }

SyncLocationError::SyncLocationError(Code c, const Strings& strings)
    : code(c)
    , m_sentence(
          (c == Code::forbidden ? strings.say("offsiteForbidden") : strings.say("syncFolderNotWritable")).toStdString())
{
}

std::string SyncLocationError::description() const { return m_sentence; }

} // namespace pelk
