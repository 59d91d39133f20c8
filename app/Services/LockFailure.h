#pragma once

#include <QMetaType>
#include <QString>

namespace pelk {

class Strings;

// Why the last unlock, or the last attempt to turn the app lock off, failed;
// the lock screen shows its `sentence`.
class LockFailure {
public:
    enum class Kind {
        // The system cannot authenticate; `noPassword` when it has no login
        // password to check.
        unavailable,
        // The owner authenticated but the drawer would not open; the
        // sentence and whether a restore can repair it come from the
        // recovery rules.
        vault,
        // The owner failed to authenticate.
        authentication,
    };

    static LockFailure unavailable(bool noPassword);
    static LockFailure vault(QString sentence, bool isRecoverable);
    static LockFailure authentication();

    Kind kind() const { return m_kind; }
    bool noPassword() const { return m_noPassword; }
    bool isRecoverable() const { return m_isRecoverable; }

    // The text the lock screen shows, in the language of `strings`; a vault
    // failure's own sentence unchanged.
    QString sentence(const Strings& strings) const;

    // Equal by kind and by what the kind carries.
    friend bool operator==(const LockFailure&, const LockFailure&) = default;

private:
    explicit LockFailure(Kind kind) : m_kind(kind) { }

    Kind m_kind;
    bool m_noPassword = false;
    QString m_vaultSentence;
    bool m_isRecoverable = false;
};

} // namespace pelk

Q_DECLARE_METATYPE(pelk::LockFailure)
