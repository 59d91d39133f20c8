#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace pelk {

class MainQueue;

// Opens a file or an address in the program the desktop chooses, through
// xdg-open, and says whether that could be done: `noOpener` when xdg-open is
// not there or does not start (xdg-utils is only recommended by the
// package), `noProgram` when it ends in failure before `settleSeconds` (it
// found nothing that opens the file), else `opened` (it ended well, or still
// runs the program it started, as xdg-open does on a desktop it does not
// know). Qt's own opening answers true as soon as xdg-open starts, however
// it ends. Main thread only; the answer comes on the main queue.
class DesktopOpener {
public:
    enum class Outcome { opened, noOpener, noProgram };

    static constexpr double settleSeconds = 1.5;

    // `program` stands in for xdg-open in tests.
    explicit DesktopOpener(MainQueue& queue, QString program = QStringLiteral("xdg-open"));

    void open(const QUrl& url, std::function<void(Outcome)> then);

private:
    MainQueue& m_queue;
    QString m_program;
};

} // namespace pelk
