#include "app/Services/LockFailure.h"

#include "app/Design/Strings.h"

namespace pelk {

LockFailure LockFailure::unavailable(bool noPassword)
{
    LockFailure failure(Kind::unavailable);
    failure.m_noPassword = noPassword;
    return failure;
}

LockFailure LockFailure::vault(QString sentence, bool isRecoverable)
{
    LockFailure failure(Kind::vault);
    failure.m_vaultSentence = std::move(sentence);
    failure.m_isRecoverable = isRecoverable;
    return failure;
}

LockFailure LockFailure::authentication() { return LockFailure(Kind::authentication); }

QString LockFailure::sentence() const
{
    switch (m_kind) {
    case Kind::unavailable:
        return m_noPassword ? legacyStrings().say("settingsLockUnavailable") : legacyStrings().say("lockAuthenticationUnavailable");
    case Kind::vault:
        return m_vaultSentence;
    case Kind::authentication:
        return legacyStrings().say("lockFailed");
    }
    return {};
}

} // namespace pelk
