#pragma once

#include <QDialog>

#include <deque>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which the core's headers reach.
#ifndef Q_MOC_RUN
#include "app/Platform/PasswordPrompt.h"
#endif

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QVBoxLayout;

namespace pelk {

class PanelButton;
class Strings;
class VonuMarkWidget;

// Our own small password dialog: why it asks, for which user, a hidden
// password field, Cancel and OK. It stays above other windows, since pelk
// has no main window to sit in front of. OK or Return gives the typed
// password and clears the field; the dialog stays, with the keyboard, and
// says under the field that the password is being checked until the asker
// answers: `retry` says there that it did not work, `dismiss` closes it.
// Typing goes on meanwhile: what is typed stays in the field for the next
// try, and each Return given with it holds that password back, in order,
// until the answer: the next is given at once if the one checked was wrong
// (as a user typing ahead means it), all are wiped once one was right or
// the dialog closes. Cancel, Escape and the close
// button cancel, also while a password is checked. One instance serves
// every request, shown again for each.
class PasswordDialog final : public QDialog, public PasswordPrompt {
    Q_OBJECT
public:
    // `strings` must outlive the dialog.
    explicit PasswordDialog(const Strings& strings, QWidget* parent = nullptr);
    ~PasswordDialog() override;

    void ask(const QString& reason, const QString& user, Handlers handlers) override;
    void retry() override;
    void dismiss() override;

    void accept() override;
    void reject() override;

    // The parts, for tests to look at and press.
    QLabel* reasonLabel() const { return m_reason; }
    QLabel* userLabel() const { return m_user; }
    QLineEdit* passwordField() const { return m_password; }
    // Under the field: that a password is being checked, or that the last
    // one did not work; hidden until then, its room kept so the dialog does
    // not grow under the pointer.
    QLabel* failureLabel() const { return m_failure; }
    // A password given waits for the asker's answer.
    bool isChecking() const { return m_checking; }
    PanelButton* okButton() const { return m_ok; }
    PanelButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the dialog out at the interface size and colours it from the
    // window's palette.
    void restyle();
    // Takes what was typed out of the field, clearing it; the field's own
    // copy is dropped and ours wiped once it is in `SecretBytes`.
    SecretBytes takePassword();
    void clearPassword();
    // While checking, the field keeps the keyboard focus and takes typing;
    // OK is off, and Return holds the typed password back (`m_waiting`)
    // for the check's answer.
    void setChecking(bool checking);
    // Under the field: "Checking…" while checking, else the failure.
    void showCheckState();
    // Gives `password` to the asker and waits for the answer.
    void give(SecretBytes password);

    const Strings& m_strings;
    VonuMarkWidget* m_mark;
    QLabel* m_reason;
    QLabel* m_user;
    QLineEdit* m_password;
    QLabel* m_failure;
    PanelButton* m_cancel;
    PanelButton* m_ok;
    // The mark beside a column of reason, user, field and buttons.
    QHBoxLayout* m_row;
    QVBoxLayout* m_column;
    QHBoxLayout* m_buttons;
    QSpacerItem* m_buttonGap;
    Handlers m_handlers;
    bool m_checking = false;
    // Passwords given with Return while another was checked, oldest first.
    std::deque<SecretBytes> m_waiting;
};

} // namespace pelk
