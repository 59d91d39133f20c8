#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace pelk::test {

// A private X server (Xvfb) for the test alone; not running (no display)
// when Xvfb is missing or does not come up.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":<n>", empty when the server is not running.
    const QByteArray& display() const { return m_display; }

    // setxkbmap on this server.
    bool setLayout(const char* layout) const;

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};

} // namespace pelk::test
