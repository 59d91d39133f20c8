#include "app/Services/DesktopOpener.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace pelk::test::desktopOpenerTest {
namespace {

using Outcome = DesktopOpener::Outcome;

// A stand-in for xdg-open: a script of `body`.
std::filesystem::path script(const TempDir& dir, const std::string& name, const std::string& body)
{
    const std::filesystem::path path = dir.path() / name;
    QFile file(QString::fromStdString(path.string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString("#!/bin/sh\n" + body + "\n"));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Whether the opener said what happened: xdg-open missing is told apart
// from xdg-open finding no program, and neither reads as opened (Qt's own
// opening answers true for the second); one still running the program it
// started has opened the file.
TEST(DesktopOpenerTest, SaysWhetherTheFileOpenedAndWhyNot)
{
    TempDir dir;
    const struct {
        const char* name;
        std::optional<std::string> body;
        Outcome expected;
    } cases[] = {
        {"missing", std::nullopt, Outcome::noOpener},
        {"no-program", "exit 3", Outcome::noProgram},
        {"action-failed", "exit 4", Outcome::noProgram},
        {"opened", "exit 0", Outcome::opened},
        {"still-running", "exec >/dev/null 2>&1; sleep 5", Outcome::opened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = c.body ? QString::fromStdString(script(dir, c.name, *c.body).string())
                                       : QString::fromStdString((dir.path() / "no-such-opener").string());
        ManualMainQueue queue;
        DesktopOpener opener(queue, program);
        std::optional<Outcome> answer;
        int answers = 0;
        opener.open(QUrl::fromLocalFile(QString::fromStdString((dir.path() / "note.txt").string())),
                    [&](Outcome outcome) {
                        answer = outcome;
                        ++answers;
                    });
        // The program's end arrives through Qt's loop; the settle time is
        // the queue's, moved on only once the program had time to end.
        QElapsedTimer waited;
        waited.start();
        while (!answer && waited.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            queue.runUntilIdle();
            if (waited.elapsed() > 3'000)
                queue.advance(DesktopOpener::settleSeconds);
        }
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.expected);
        queue.advance(DesktopOpener::settleSeconds);
        EXPECT_EQ(answers, 1);
    }
}

} // namespace
} // namespace pelk::test::desktopOpenerTest
