/*
 * Shows a finished report in a modal dialog and lets the user copy it or close the dialog. The
 * constructor builds the widgets and keeps its own copy of the text, which the copy button puts on
 * the clipboard before accepting. present() wraps this in one blocking call.
 */
#include "app/Services/Sync/SyncReportPanel.h"

#include "app/Design/Strings.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pelk {

SyncReportPanel::SyncReportPanel(const Strings& strings, const QString& report, QWidget* parent)
    : QDialog(parent), m_report(report)
{
    setWindowTitle(strings.say("syncDiagnosticsWindowTitle"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(strings.say("syncDiagnosticsTitle"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* message = new QLabel(strings.say("syncDiagnosticsMessage", Strings::supportAddress()), this);
    message->setWordWrap(true);
    layout->addWidget(message);

    m_view = new QPlainTextEdit(this);
    m_view->setReadOnly(true);
    m_view->setPlainText(report);
    m_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines wrap at the widget's width, so there is nothing to scroll to sideways.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(10);
    mono.setWeight(QFont::Normal);
    m_view->setFont(mono);
    m_view->setFixedSize(viewWidth, viewHeight);
    m_view->verticalScrollBar()->setValue(0);
    layout->addWidget(m_view);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(strings.say("cancelButton"), this);
    m_copy = new QPushButton(strings.say("syncDiagnosticsCopy"), this);
    // Return therefore copies and closes, while Escape goes through QDialog to reject() and leaves
    // the clipboard alone.
    m_copy->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_copy);
    layout->addLayout(buttons);

    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(m_report);
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SyncReportPanel::present(const Strings& strings, const QString& report)
{
    // exec() runs its own event loop until the dialog closes, so the panel can live on the stack
    // and the references need to last only for this call.
    SyncReportPanel panel(strings, report, QApplication::activeWindow());
    panel.exec();
}

} // namespace pelk
