#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pelk::test {

// The logind double (pelk_fake_logind) running on a bus of the test's: it
// owns logind's name there until the object goes. `options` are its command
// line options (see tests/doubles/app/fake-logind/FakeLogind.cpp).
class FakeLogindProcess {
public:
    FakeLogindProcess(const QString& program, const QString& busAddress, const QStringList& options = {});
    ~FakeLogindProcess();
    FakeLogindProcess(const FakeLogindProcess&) = delete;
    FakeLogindProcess& operator=(const FakeLogindProcess&) = delete;

    bool ready() const { return m_ready; }
    // Sends one command ("sleep true", "lock", ...).
    void send(const QString& command);
    // The inhibitors the double holds open, as it reports them:
    // "inhibitors N WHAT/WHO/MODE...", or empty when it does not answer.
    QString inhibitors();
    int openInhibitors();

private:
    QProcess m_process;
    bool m_ready = false;
};

} // namespace pelk::test
