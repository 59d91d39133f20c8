/*
 * Writes the general clipboard and counts its changes. Both writing methods go through replace(),
 * which counts once itself, while the changed handler counts only notices that are neither sent
 * during a write nor about contents still ours.
 */
#include "app/Platform/Linux/QtSystemClipboard.h"

#include <QClipboard>

namespace pelk {

QtSystemClipboard::QtSystemClipboard(QClipboard& clipboard, QObject* parent) : QObject(parent), m_clipboard(clipboard)
{
    connect(&m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !m_writing && !ownsContents())
            ++m_changeCount;
    });
}

bool QtSystemClipboard::ownsContents() const
{
    return m_written && m_clipboard.ownsClipboard() && m_clipboard.mimeData(QClipboard::Clipboard) == m_written;
}

void QtSystemClipboard::write(std::unique_ptr<QMimeData> contents) { replace(contents.release()); }

void QtSystemClipboard::clearContents() { replace(nullptr); }

void QtSystemClipboard::replace(QMimeData* contents)
{
    // QClipboard announces our own change while we make it: that is this
    // write, counted once below.
    m_writing = true;
    // Set before the hand-over, since setMimeData() may delete the previous contents. Null here
    // makes ownsContents() false after a clear.
    m_written = contents;
    m_clipboard.setMimeData(contents, QClipboard::Clipboard);
    m_writing = false;
    ++m_changeCount;
}

} // namespace pelk
