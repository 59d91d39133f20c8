/*
 * Builds the errors of a restore, fixing the sentence's language at creation and adding the
 * underlying cause only when the description is asked for.
 */
#include "app/Model/RestoreError.h"

#include "app/Design/Strings.h"

namespace pelk {

RestoreError RestoreError::committedButNotOpened(const Strings& strings, std::optional<std::filesystem::path> replaced,
                                                 Error underlying)
{
    // The sentence reads `replaced`, so it is made before the path is moved away.
    RestoreError e(Code::committedButNotOpened, strings.restoreCommittedNotOpened(replaced).toStdString());
    e.replaced = std::move(replaced);
    e.underlying = std::move(underlying);
    return e;
}

RestoreError RestoreError::rolledBack(const Strings& strings)
{
    return RestoreError(Code::rolledBack, strings.say("restoreRolledBack").toStdString());
}

std::string RestoreError::description() const
{
    if (code == Code::committedButNotOpened && underlying)
        return m_sentence + "\n" + underlying->description();
    return m_sentence;
}

} // namespace pelk
