/*
 * Builds the lock failures through named factories that set just the fields their kind carries,
 * and picks the sentence to show from the kind.
 */
#include "app/Services/LockFailure.h"

#include "app/Design/Strings.h"

namespace pelk {

LockFailure LockFailure::unavailable(bool noPassword)
{
    // The other fields keep their defaults, so the defaulted comparison sees two failures of this
    // kind as equal when noPassword agrees.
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

QString LockFailure::sentence(const Strings& strings) const
{
    switch (m_kind) {
    case Kind::unavailable:
        return m_noPassword ? strings.say("settingsLockUnavailable") : strings.say("lockAuthenticationUnavailable");
    case Kind::vault:
        return m_vaultSentence;
    case Kind::authentication:
        return strings.say("lockFailed");
    }
    return {};
}

} // namespace pelk
