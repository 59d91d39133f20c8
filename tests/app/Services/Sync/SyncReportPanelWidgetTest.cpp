/*
 * Opens the sync report in a real dialog and checks both ways out of it. Cancelling rejects and
 * leaves the clipboard alone; copying puts the exact report text there and accepts.
 */
#include "app/Services/Sync/SyncReportPanel.h"

#include "app/Design/Strings.h"

#include "tests/app/support/WidgetTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace pelk::syncReportPanelWidgetTest {
namespace {

// Three heading lines and 40 rounds, more than a view 280 pixels high can show at once. Minutes
// are padded to two digits: i = 7 gives "07:07:00Z" and "sent 7".
QString sampleReport()
{
    QStringList lines{"pelk sync diagnostics", "made: 2027-01-15T08:00:00Z  (local offset 60 min)",
                      "state: idle, last round 2027-01-15T07:59:00Z"};
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("2027-01-15T07:%1:00Z  round: sent %2").arg(i, 2, 10, QChar('0')).arg(i);
    return lines.join('\n');
}

TEST(SyncReportPanelWidgetTest, ShowsTheReportMonospacedAndCopiesExactlyIt)
{
    const Strings strings{AppLanguage::english};
    QString report = sampleReport();
    SyncReportPanel panel(strings, report);
    panel.show();
    QApplication::processEvents();
    QString shot = test::saveScreenshot(test::grab(panel), "sync-report-panel");
    EXPECT_FALSE(shot.isEmpty());

    EXPECT_EQ(panel.windowTitle(), strings.say("syncDiagnosticsWindowTitle"));
    EXPECT_EQ(panel.view()->size(), QSize(520, 280));
    EXPECT_TRUE(panel.view()->isReadOnly());
    EXPECT_EQ(panel.view()->toPlainText(), report);
    EXPECT_TRUE(QFontInfo(panel.view()->font()).fixedPitch());
    EXPECT_EQ(panel.view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // A long report has to open at its first line, not scrolled to the end.
    EXPECT_EQ(panel.view()->verticalScrollBar()->value(), 0);

    // A known text beforehand makes an unwanted copy visible.
    QApplication::clipboard()->setText("before");
    panel.cancelButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_EQ(panel.result(), QDialog::Rejected);

    // The first panel already has a result, so copying is tried on a fresh one.
    SyncReportPanel again(strings, report);
    again.show();
    again.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), report);
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

} // namespace
} // namespace pelk::syncReportPanelWidgetTest
