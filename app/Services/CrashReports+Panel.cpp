// The desktop side of the offer: the alert, the browser and the clipboard.
#include "app/Services/CrashReports.h"

#include "app/Design/Strings.h"
#include "app/Platform/SystemClipboard.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelk {

// Blocks until the dialog closes, with events still handled meanwhile. The dialog lives on the
// stack and owns its widgets as their parent, so they are deleted with it on return.
CrashReports::Answer CrashReports::panel(const Strings& strings, const QString& text)
{
    QDialog dialog;
    dialog.setWindowTitle(strings.say("crashTitle"));
    auto* layout = new QVBoxLayout(&dialog);

    auto* title = new QLabel(strings.say("crashTitle"), &dialog);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto* message = new QLabel(strings.say("crashMessage"), &dialog);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto* report = new QPlainTextEdit(text, &dialog);
    report->setReadOnly(true);
    // Each frame keeps its own line and long ones scroll sideways.
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospaced.setPointSizeF(10);
    monospaced.setWeight(QFont::Normal);
    report->setFont(monospaced);
    report->setFixedSize(520, 240);
    report->moveCursor(QTextCursor::Start);
    layout->addWidget(report);

    // Stays as it is when the dialog is closed with Escape or by the window frame, so closing
    // counts as dismissing.
    Answer answer = Answer::dismiss;
    auto* buttons = new QDialogButtonBox(&dialog);
    // Buttons with the action role do not close the dialog themselves. Each handler stores its
    // meaning first and then calls `accept`, even for dismiss, since only `answer` is returned.
    // The captured references hold because both locals outlive `exec`.
    const auto addButton = [&](const char* key, Answer meaning) {
        QPushButton* button = buttons->addButton(strings.say(key), QDialogButtonBox::ActionRole);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&answer, &dialog, meaning] {
            answer = meaning;
            dialog.accept();
        });
        return button;
    };
    // The Enter key therefore sends.
    addButton("crashSend", Answer::send)->setDefault(true);
    addButton("crashCopy", Answer::copy);
    addButton("crashDismiss", Answer::dismiss);
    layout->addWidget(buttons);

    // A tray application has no window in front: bring the alert there.
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.exec();
    return answer;
}

CrashReports::Actions CrashReports::desktopActions(SystemClipboard& systemClipboard, const Strings& strings)
{
    Actions actions;
    actions.ask = [&strings](const QString& text) { return panel(strings, text); };
    // A false result makes `offer` copy the text instead.
    actions.open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    actions.copy = [&systemClipboard](const QString& text) {
        // Ownership of the data passes to `write`.
        auto contents = std::make_unique<QMimeData>();
        contents->setText(text);
        systemClipboard.write(std::move(contents));
    };
    return actions;
}

} // namespace pelk
