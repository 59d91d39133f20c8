/*
 * Asks for a password in a modal dialog, with a second field when the password has to be
 * confirmed. The dialog is rebuilt and shown again until the input is usable, so a caller gets
 * either a non-empty password, typed alike in both fields where there are two, or nothing because
 * the user cancelled.
 */
#include "app/Services/Backup/Widgets/BackupPasswordPrompt.h"

#include "app/Design/Strings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelk {

namespace {

// The field belongs to its Qt parent, which deletes it. It is placed by hand at height y, as the
// accessory has no layout.
QLineEdit* secureField(const Strings& strings, QWidget* parent, const char* name, const char* placeholderKey, int y)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(strings.say(placeholderKey));
    field->setGeometry(0, y, BackupPasswordPrompt::fieldWidth, BackupPasswordPrompt::fieldHeight);
    return field;
}

} // namespace

std::optional<std::string> BackupPasswordPrompt::ask(const Strings& strings, const QString& title,
                                                     const QString& message, bool confirming,
                                                     const std::function<void()>& activate)
{
    // Each round builds a new dialog, so the fields start empty after a rejected entry. The
    // widgets are children of the stack-allocated dialog and go with it at the end of the round.
    for (;;) {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("backupPasswordPrompt"));
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* heading = new QLabel(title, &dialog);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        layout->addWidget(heading);
        auto* text = new QLabel(message, &dialog);
        text->setWordWrap(true);
        layout->addWidget(text);

        // The accessory: one field, or two with the second below the first
        // (Qt counts y from the top).
        auto* accessory = new QWidget(&dialog);
        accessory->setFixedSize(fieldWidth, confirming ? 56 : fieldHeight);
        QLineEdit* first = secureField(strings, accessory, "password", "passwordField", 0);
        // A null second field marks the single-field form, and the later checks depend on it.
        QLineEdit* second =
            confirming ? secureField(strings, accessory, "passwordAgain", "passwordAgainField", 32) : nullptr;
        if (second) {
            QWidget::setTabOrder(first, second);
            QWidget::setTabOrder(second, first);
        }
        layout->addWidget(accessory);

        auto* buttons = new QDialogButtonBox(&dialog);
        QPushButton* ok = buttons->addButton(strings.say("okButton"), QDialogButtonBox::AcceptRole);
        buttons->addButton(strings.say("cancelButton"), QDialogButtonBox::RejectRole);
        ok->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        first->setFocus();

        // Runs before exec, which blocks until the dialog closes, and again in each round.
        if (activate)
            activate();
        // Cancel and closing the window both give nullopt, which is distinct from an empty entry.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QString typed = first->text();
        // An empty entry asks again without a message, so the result is never an empty string.
        if (typed.isEmpty())
            continue;
        // The mismatch notice must be closed before the next round starts with both fields blank.
        if (second && second->text() != typed) {
            QMessageBox mismatch;
            mismatch.setObjectName(QStringLiteral("passwordsDoNotMatch"));
            mismatch.setText(strings.say("passwordsDoNotMatch"));
            mismatch.addButton(strings.say("okButton"), QMessageBox::AcceptRole);
            mismatch.exec();
            continue;
        }
        // The text is returned as UTF-8, so non-ASCII characters take more than one byte.
        return typed.toStdString();
    }
}

} // namespace pelk
