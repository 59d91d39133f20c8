#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelk::test {

// Other X clients for tests under a private X server (the one DISPLAY
// names): xclip reading and owning selections, xdotool moving the pointer.
// They run while this process's event loop turns, since it is this process
// that answers their requests for a selection it owns.

// Whether `program` is on PATH.
bool haveProgram(const QString& program);

// Runs `program` to its end (30 s at most) with the event loop turning;
// its standard output, or none when it failed or did not finish.
std::optional<QByteArray> runClient(const QString& program, const QStringList& arguments);

// `selection` ("clipboard", "primary") converted to `target` by xclip: the
// data, or none when nobody owns the selection or the owner refuses the
// target. The target "TARGETS" lists the owner's formats, one a line.
std::optional<QByteArray> readSelection(const QString& selection, const QString& target);
QStringList selectionTargets(const QString& selection);

// Returns once this process has handled every X event the server sent it
// before the call (20 s at most; false then): what another client did by
// then is known here, and Qt's next request carries a time after it (the
// server refuses a selection taken, or a focus set, with an older one).
bool catchUpWithServer();

// Waits (20 s at most) until nobody owns `selection`, asking without turning
// this process's event loop, so that the notices on their way to it stay
// queued; for a selection this process does not own. False on timeout.
bool waitUntilUnownedQuietly(const QString& selection);

// Another client's copy: xclip owning `selection` with `text` until it loses
// it or the object goes.
class XClipCopy {
public:
    // Returns once xclip offers `text` and this process has read that it
    // took the selection (20 s at most: see `started`).
    XClipCopy(const QString& selection, const QByteArray& text);
    ~XClipCopy();
    XClipCopy(const XClipCopy&) = delete;
    XClipCopy& operator=(const XClipCopy&) = delete;

    // xclip came to offer the text, and this process knows.
    bool started() const { return m_started; }
    // Waits (20 s at most) for xclip to leave, as it does once it lost the
    // selection.
    bool waitForExit();

private:
    QProcess m_process;
    bool m_started = false;
};

} // namespace pelk::test
