/*
 * Writes text and file URLs to the system clipboard and follows up on them: a guarded text is
 * cleared by a one-shot timer, a leased file is polled until the clipboard moves on. Both rely on
 * the change count noted right after the write, which `stillHolds` compares before anything is
 * cleared or kept. Each copy first drops the text timer and releases the file.
 */
#include "app/Services/ClipboardService.h"

#include "app/Platform/SystemClipboard.h"

#include "core/Attachments/AttachmentLease.h"

#include <QMimeData>
#include <QUrl>

namespace pelk {

ClipboardService::ClipboardService(SystemClipboard& systemClipboard, MainQueue& queue, QObject* parent)
    : QObject(parent), m_systemClipboard(systemClipboard), m_queue(queue)
{
}

ClipboardService::~ClipboardService()
{
    // Both callbacks capture `this`, so neither may run after the service is gone.
    m_clearTimer.cancel();
    m_fileWatch.cancel();
}

void ClipboardService::copy(const QString& text, bool sensitive)
{
    dropClearTimer();
    releaseFile();

    auto contents = std::make_unique<QMimeData>();
    contents->setText(text);
    const bool guarded = sensitive && m_autoClearEnabled;
    if (sensitive) {
        contents->setData(QString::fromLatin1(concealedType), QByteArray());
        contents->setData(QString::fromLatin1(passwordManagerHintType), QByteArrayLiteral("secret"));
    }
    if (guarded)
        contents->setData(QString::fromLatin1(transientType), QByteArray());
    m_systemClipboard.write(std::move(contents));

    if (!guarded) {
        m_guardedChangeCount.reset();
        return;
    }
    // Read after the write, which moves the count; an earlier value would never match and the text
    // would stay.
    const std::uint64_t changeCount = m_systemClipboard.changeCount();
    m_guardedChangeCount = changeCount;
    m_clearTimer = m_queue.postAfter(MainQueue::Seconds(m_autoClearSeconds),
                                     [this, changeCount] { clearIfUnchanged(changeCount); });
}

void ClipboardService::clearIfUnchanged(std::uint64_t changeCount)
{
    if (stillHolds(changeCount))
        m_systemClipboard.clearContents();
    m_guardedChangeCount.reset();
    m_clearTimer = {};
}

void ClipboardService::copyFile(std::shared_ptr<AttachmentLease> lease)
{
    dropClearTimer();
    m_guardedChangeCount.reset();
    releaseFile();
    // A null lease still ends the previous copy's state but leaves the clipboard's contents alone.
    if (!lease)
        return;

    writeFileURL(lease->url());
    m_fileLease = std::move(lease);
    m_fileChangeCount = m_systemClipboard.changeCount();
    watchFile();
}

void ClipboardService::copyFileURL(const std::filesystem::path& file)
{
    dropClearTimer();
    m_guardedChangeCount.reset();
    releaseFile();
    writeFileURL(file);
}

void ClipboardService::writeFileURL(const std::filesystem::path& file)
{
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    auto contents = std::make_unique<QMimeData>();
    contents->setUrls({url});
    // What GNOME's and KDE's file managers paste from.
    contents->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    m_systemClipboard.write(std::move(contents));
}

std::uint64_t ClipboardService::changeCount() const { return m_systemClipboard.changeCount(); }

void ClipboardService::watchFile()
{
    // Fires once; `checkFile` arms it again while the file is still on offer.
    m_fileWatch = m_queue.postAfter(filePollInterval, [this] { checkFile(); });
}

void ClipboardService::checkFile()
{
    if (!m_fileChangeCount || !stillHolds(*m_fileChangeCount)) {
        releaseFile();
        return;
    }
    watchFile();
}

void ClipboardService::releaseFile()
{
    m_fileWatch.cancel();
    m_fileWatch = {};
    m_fileChangeCount.reset();
    // The member is emptied before the release, so a nested call finds no lease to release twice.
    if (std::shared_ptr<AttachmentLease> lease = std::exchange(m_fileLease, nullptr))
        lease->release();
}

void ClipboardService::purgeText()
{
    dropClearTimer();
    if (!m_guardedChangeCount)
        return;
    const std::uint64_t changeCount = *std::exchange(m_guardedChangeCount, std::nullopt);
    // Something copied since then is left in place.
    if (stillHolds(changeCount))
        m_systemClipboard.clearContents();
}

void ClipboardService::dropClearTimer()
{
    m_clearTimer.cancel();
    m_clearTimer = {};
}

bool ClipboardService::stillHolds(std::uint64_t changeCount) const
{
    return m_systemClipboard.changeCount() == changeCount && m_systemClipboard.ownsContents();
}

} // namespace pelk
