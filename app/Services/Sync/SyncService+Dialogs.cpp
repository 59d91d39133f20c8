/*
 * Supplies the standard callbacks through which sync set-up and diagnostics talk to the user, each
 * built from modal Qt dialogs. Where an answer is optional, an empty one means the user backed
 * out, and the caller then stops. Several lambdas keep a reference to `strings`, which must
 * therefore outlive the returned callbacks.
 */
#include "app/Services/Sync/SyncService.h"

#include "app/Design/Strings.h"
#include "app/Services/Sync/SyncReportPanel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace pelk {
namespace {

// An empty password counts as a cancel, so callers never receive an empty string.
std::optional<std::string> askOnce(const QString& title, const QString& message)
{
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), title, message, QLineEdit::Password, {}, &ok);
    if (!ok || text.isEmpty())
        return std::nullopt;
    return text.toStdString();
}

} // namespace

SyncService::Callbacks SyncService::defaultCallbacks(const Strings& strings)
{
    Callbacks callbacks;
    callbacks.selectFolder = [&strings]() -> std::optional<std::filesystem::path> {
        QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), strings.say("syncSection"),
                                                           QDir::homePath());
        if (folder.isEmpty())
            return std::nullopt;
        return std::filesystem::path(folder.toStdString());
    };
    callbacks.askPassword = askOnce;
    callbacks.askNewPassword = [&strings](const QString& title, const QString& message) -> std::optional<std::string> {
        // Asked twice: a typing mistake would lock every device out.
        for (;;) {
            auto first = askOnce(title, message);
            if (!first)
                return std::nullopt;
            auto second = askOnce(title, strings.say("syncPasswordRepeat"));
            if (!second)
                return std::nullopt;
            // A mismatch warns and asks for both again; cancelling either question ends the loop
            // without a password.
            if (*first == *second)
                return first;
            QMessageBox::warning(QApplication::activeWindow(), title, strings.say("syncPasswordsDiffer"));
        }
    };
    callbacks.confirm = [&strings](const QString& title, const QString& message, const QString& button) {
        QMessageBox box(QApplication::activeWindow());
        box.setText(title);
        box.setInformativeText(message);
        QPushButton* first = box.addButton(button, QMessageBox::AcceptRole);
        box.addButton(strings.say("cancelButton"), QMessageBox::RejectRole);
        box.exec();
        // Compares with the accepting button, so closing the box in another way counts as a no.
        return box.clickedButton() == first;
    };
    callbacks.tell = [](const QString& title, const QString& message) {
        QMessageBox box(QApplication::activeWindow());
        box.setText(title);
        box.setInformativeText(message);
        box.addButton(QMessageBox::Ok);
        box.exec();
    };
    // joinSince() and joinWork() call `samples` without testing it, so it must be set. The empty
    // pair names no samples, which makes every card in the drawer count as the user's own.
    callbacks.samples = [] { return std::pair<std::vector<Uuid>, std::set<Uuid>>(); };
    callbacks.onJoined = [] {};
    callbacks.whileWriting = [] {};
    callbacks.showDiagnostics = [&strings](const QString& report) { SyncReportPanel::present(strings, report); };
    return callbacks;
}

} // namespace pelk
