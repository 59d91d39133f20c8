#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace pelk {

class Strings;

// The diagnostics report in a read-only monospaced view, with a button that
// copies exactly the report to the clipboard.
class SyncReportPanel final : public QDialog {
    Q_OBJECT

public:
    SyncReportPanel(const Strings& strings, const QString& report, QWidget* parent = nullptr);

    // Shows the panel modally.
    static void present(const Strings& strings, const QString& report);

    QPlainTextEdit* view() const { return m_view; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* cancelButton() const { return m_cancel; }

    static constexpr int viewWidth = 520;
    static constexpr int viewHeight = 280;

private:
    QString m_report;
    QPlainTextEdit* m_view = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace pelk
