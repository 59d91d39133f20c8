#pragma once

#include "app/Platform/SystemClipboard.h"

#include <QObject>
#include <QPointer>

class QClipboard;

namespace pelk {

// The system clipboard on QClipboard's general clipboard (the X11 CLIPBOARD
// selection). The selection (PRIMARY) is never written.
//
// The count moves on with our writes and with QClipboard::changed for the
// clipboard. The signal QClipboard sends for a write of our own counts as
// that write, not once more; and a notice while the clipboard still holds
// exactly what we wrote is no change (Qt also announces the previous
// owner's leaving, which may arrive after our write).
class QtSystemClipboard final : public QObject, public SystemClipboard {
public:
    // `clipboard` (the application's) must outlive the object.
    explicit QtSystemClipboard(QClipboard& clipboard, QObject* parent = nullptr);

    std::uint64_t changeCount() const override { return m_changeCount; }
    // The clipboard is ours and holds what we wrote last.
    bool ownsContents() const override;
    void write(std::unique_ptr<QMimeData> contents) override;
    void clearContents() override;

private:
    // Takes `contents`; none clears.
    void replace(QMimeData* contents);

    QClipboard& m_clipboard;
    std::uint64_t m_changeCount = 0;
    bool m_writing = false;
    // Qt owns what we wrote and deletes it when it is replaced.
    QPointer<QMimeData> m_written;
};

} // namespace pelk
