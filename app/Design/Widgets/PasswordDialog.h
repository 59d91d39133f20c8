#pragma once

#include <QDialog>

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
// password and clears the field; Cancel, Escape and the close button
// cancel. One instance serves every request, shown again for each.
class PasswordDialog final : public QDialog, public PasswordPrompt {
    Q_OBJECT
public:
    // `strings` must outlive the dialog.
    explicit PasswordDialog(const Strings& strings, QWidget* parent = nullptr);
    ~PasswordDialog() override;

    void ask(const QString& reason, const QString& user, Handlers handlers) override;
    void dismiss() override;

    void accept() override;
    void reject() override;

    // The parts, for tests to look at and press.
    QLabel* reasonLabel() const { return m_reason; }
    QLabel* userLabel() const { return m_user; }
    QLineEdit* passwordField() const { return m_password; }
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

    const Strings& m_strings;
    VonuMarkWidget* m_mark;
    QLabel* m_reason;
    QLabel* m_user;
    QLineEdit* m_password;
    PanelButton* m_cancel;
    PanelButton* m_ok;
    // The mark beside a column of reason, user, field and buttons.
    QHBoxLayout* m_row;
    QVBoxLayout* m_column;
    QHBoxLayout* m_buttons;
    QSpacerItem* m_buttonGap;
    Handlers m_handlers;
};

} // namespace pelk
