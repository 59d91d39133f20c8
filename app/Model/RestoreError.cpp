#include "app/Model/RestoreError.h"

#include "app/Design/Strings.h"

namespace pelk {

std::string RestoreError::description() const
{
    switch (code) {
    case Code::rolledBack:
        return legacyStrings().say("restoreRolledBack").toStdString();
    case Code::committedButNotOpened: {
        std::string text = legacyStrings().restoreCommittedNotOpened(replaced).toStdString();
        if (underlying)
            text += "\n" + underlying->description();
        return text;
    }
    }
    return {};
}

} // namespace pelk
