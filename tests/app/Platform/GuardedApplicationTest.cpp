// A throw from a slot and from jobs on the main queue, watched from outside:
// the helper runs pelk's application and must live on to quit by itself.
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace guardedApplicationTest {

TEST(GuardedApplicationTest, ThrowsFromSlotsAndQueuedJobsAreLoggedAndTheLoopGoesOn)
{
    QProcess helper;
    helper.start(QStringLiteral(PELK_EVENT_GUARD_HELPER), {});
    ASSERT_TRUE(helper.waitForStarted());
    ASSERT_TRUE(helper.waitForFinished(60'000));
    const QString out = QString::fromUtf8(helper.readAllStandardOutput());
    const QString err = QString::fromUtf8(helper.readAllStandardError());
    SCOPED_TRACE(err.toStdString());
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(out, QStringLiteral("alive\n"));
    for (const char* thrown : {"thrown from a slot", "thrown from a posted job", "thrown from a delayed job"}) {
        SCOPED_TRACE(thrown);
        const qsizetype at = err.indexOf(QString::fromLatin1(thrown));
        ASSERT_GE(at, 0);
        const qsizetype lineStart = err.lastIndexOf(u'\n', at) + 1;
        EXPECT_TRUE(err.mid(lineStart).startsWith(QStringLiteral("pelk: ")));
    }
}

} // namespace guardedApplicationTest
