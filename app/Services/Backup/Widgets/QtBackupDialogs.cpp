/*
 * Puts the backup flows' questions to the user in Qt dialogs and turns the outcome into plain
 * values: a button index and list row, a password, or a path, with an empty optional for a
 * cancelled panel. `alert`, `open` and `save` build their dialog on the stack over the active
 * window and block until it closes, while `report` returns at once and leaves its box to delete
 * itself. An alert tied to a session is registered there for the length of its modal run, so that
 * a lock can end it from inside the nested event loop.
 */
#include "app/Services/Backup/Widgets/QtBackupDialogs.h"

#include "app/Design/Strings.h"
#include "app/Model/SensitiveAlert.h"
#include "app/Model/VaultSession.h"
#include "app/Services/Backup/Widgets/BackupPasswordPrompt.h"
#include "app/Services/Backup/Widgets/ExportProgressSheet.h"

#include "core/Platform/Uuid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <vector>

namespace pelk {

namespace {

// A lock closes a running alert that shows drawer content: it ends the
// modal run, hides the box and empties its texts.
class SensitiveBox final : public SensitiveAlert {
public:
    explicit SensitiveBox(QMessageBox& box) : m_box(&box) { }
    void dismiss() override
    {
        if (!m_box)
            return;
        // Ends the run without a clicked button. The emptied text below is also what `alert`
        // checks before it reports a button.
        m_box->done(-1);
        m_box->hide();
        m_box->setText(QString());
        m_box->setInformativeText(QString());
    }

private:
    QPointer<QMessageBox> m_box;
};

// Accepts a selected folder as the answer when folders may be chosen,
// instead of opening it.
class FileOrFolderDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool foldersToo = false;

protected:
    void accept() override
    {
        if (foldersToo) {
            const QStringList chosen = selectedFiles();
            // The folder currently on display does not count as a choice; only a different, single
            // folder does.
            if (chosen.size() == 1 && QFileInfo(chosen.front()).isDir() && QDir(chosen.front()) != directory()) {
                // Goes past QFileDialog's own accept, which would enter the folder instead of
                // closing.
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }
};

// Puts the accessory above the message box's buttons, in the text column.
void addAccessory(QMessageBox& box, QWidget* accessory)
{
    // Relies on QMessageBox laying itself out in a grid; without one, or without a button box, the
    // accessory simply goes last.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (!grid || !buttons) {
        box.layout()->addWidget(accessory);
        return;
    }
    const int at = grid->indexOf(buttons);
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    int textColumn = 1;
    // The name Qt gives the main text label inside the box; column 1 stands in when it is not
    // found.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(label), &r, &c, &rs, &cs);
        textColumn = c;
    }
    // The accessory takes the buttons' row and they move one down: buttons in row 2 end up in row
    // 3, with the same column and spans.
    grid->removeWidget(buttons);
    grid->addWidget(accessory, row, textColumn, 1, 1, Qt::AlignLeft);
    grid->addWidget(buttons, row + 1, column, rows, columns);
}

std::filesystem::path pathOf(const QString& text)
{
    // Uses Qt's file name encoding, the reverse of the `decodeName` that `open` applies to its
    // starting folder.
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

} // namespace

QtBackupDialogs::QtBackupDialogs(MainQueue& mainQueue, const Strings& strings, Shell shell)
    : m_mainQueue(mainQueue), m_strings(strings), m_shell(std::move(shell))
{
}

void QtBackupDialogs::activate()
{
    if (m_shell.activate)
        m_shell.activate();
}

void QtBackupDialogs::report(const Strings& strings, const QString& title, const QString& message)
{
    // On the heap because the box outlives this call; WA_DeleteOnClose frees it when the user
    // closes it.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("pelk"), title, QMessageBox::NoButton);
    box->setInformativeText(message);
    box->setEscapeButton(box->addButton(strings.say("okButton"), QMessageBox::AcceptRole));
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("backupReport"));
    activate();
    box->show();
    box->raise();
    box->activateWindow();
}

BackupDialogs::Answer QtBackupDialogs::alert(const Alert& shown)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("pelk"));
    switch (shown.style) {
    case Style::informational:
        box.setIcon(QMessageBox::Information);
        break;
    case Style::warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Style::critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setText(shown.title);
    box.setInformativeText(shown.message);
    // Kept in the order of `shown.buttons`, because Qt may arrange the buttons by role and the
    // answer is an index into that list.
    std::vector<QAbstractButton*> buttons;
    for (int i = 0; i < shown.buttons.size(); ++i) {
        // The destructive index wins over the first place. With three buttons and
        // `destructiveButton` 1, the roles are accept, destructive, reject.
        const auto role = i == shown.destructiveButton ? QMessageBox::DestructiveRole
                          : i == 0                     ? QMessageBox::AcceptRole
                                                       : QMessageBox::RejectRole;
        QPushButton* button = box.addButton(shown.buttons[i], role);
        buttons.push_back(button);
        if (i == shown.defaultButton)
            box.setDefaultButton(button);
    }
    // Escape presses Cancel where there is one, else the last button (the
    // recovery alert's Quit).
    if (!buttons.empty()) {
        // Cancel is recognised by its label, so the alert's buttons must be worded from the same
        // strings as `m_strings`.
        const auto cancel = shown.buttons.indexOf(m_strings.say("cancelButton"));
        box.setEscapeButton(buttons[cancel >= 0 ? static_cast<std::size_t>(cancel) : buttons.size() - 1]);
    }
    QComboBox* popUp = nullptr;
    if (shown.popUp) {
        popUp = new QComboBox(&box);
        popUp->addItems(*shown.popUp);
        popUp->setCurrentIndex(shown.popUpSelected);
        popUp->setFixedSize(popUpWidth, popUpHeight);
        addAccessory(box, popUp);
    }

    SensitiveBox sensitive(box);
    const Uuid id = Uuid::random();
    // The session gets a pointer to a local object, so it has to be removed again before this
    // function returns.
    if (shown.sensitiveTo)
        shown.sensitiveTo->addSensitiveAlert(id, &sensitive);
    box.exec();
    if (shown.sensitiveTo)
        shown.sensitiveTo->removeSensitiveAlert(id);
    box.hide();

    Answer answer;
    QAbstractButton* clicked = box.clickedButton();
    // A box emptied by a lock matches no button, and `answer.button` keeps its initial value. A
    // title is therefore needed for a click to count.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked && !box.text().isEmpty())
            answer.button = static_cast<int>(i);
    if (popUp)
        answer.popUpRow = popUp->currentIndex();
    // Blanks the texts after an ordinary close too. This must come after the loop above, which
    // reads the text to tell a click from a lock.
    if (shown.sensitiveTo) {
        box.setText(QString());
        box.setInformativeText(QString());
    }
    return answer;
}

std::optional<std::string> QtBackupDialogs::askPassword(const QString& title, const QString& message, bool confirming)
{
    return BackupPasswordPrompt::ask(m_strings, title, message, confirming, m_shell.activate);
}

std::optional<std::filesystem::path> QtBackupDialogs::open(const OpenPanel& panel)
{
    FileOrFolderDialog dialog(QApplication::activeWindow());
    // The accept override in `FileOrFolderDialog` only takes effect in Qt's own dialog, not in a
    // native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, panel.message);
    dialog.setWindowTitle(panel.message);
    if (panel.startIn)
        dialog.setDirectory(QFile::decodeName(panel.startIn->c_str()));
    if (!panel.files) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.foldersToo = panel.directories;
        if (!panel.extensions.isEmpty()) {
            QStringList patterns;
            for (const auto& extension : panel.extensions)
                patterns << QStringLiteral("*.") + extension;
            // One filter for all extensions: "zip" and "json" give "*.zip *.json". Without
            // extensions, no filter is set.
            dialog.setNameFilter(patterns.join(u' '));
        }
    }
    activate();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return pathOf(dialog.selectedFiles().front());
}

std::optional<std::filesystem::path> QtBackupDialogs::save(const SavePanel& panel)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added to a name typed without an extension: with "zip", "notes" comes back as "notes.zip".
    dialog.setDefaultSuffix(panel.suffix);
    dialog.setNameFilter(QStringLiteral("*.") + panel.suffix);
    dialog.selectFile(panel.proposedName);
    activate();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return pathOf(dialog.selectedFiles().front());
}

std::shared_ptr<BackupDialogs::Sheet> QtBackupDialogs::makeSheet(const QString& title, const QString& detail,
                                                                 bool cancellable)
{
    // The sheet takes the detail first and the title third. Both are QStrings, so swapping them
    // would still compile. It also keeps a reference to the queue, which must outlive it.
    return std::make_shared<ExportProgressSheet>(detail, QApplication::activeWindow(), title, cancellable, m_mainQueue,
                                                 m_strings, m_shell.presenceRefresh);
}

} // namespace pelk
