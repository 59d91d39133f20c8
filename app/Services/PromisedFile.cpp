/*
 * Settles through one atomic flag whether the copy is released on destruction or left for the
 * keeper to hold.
 */
#include "app/Services/PromisedFile.h"

#include <QCoreApplication>
#include <QThread>

namespace pelk {

namespace {

QString fileNameOf(const std::shared_ptr<AttachmentLease>& lease)
{
    return lease ? QString::fromStdString(lease->url().filename().string()) : QString();
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

PromisedFile::PromisedFile(std::shared_ptr<AttachmentLease> lease, MainQueue& mainQueue, Keeper keep)
    : m_lease(std::move(lease)), m_fileName(fileNameOf(m_lease)), m_mainQueue(mainQueue), m_keep(std::move(keep))
{
}

PromisedFile::~PromisedFile() { releaseUnlessHandedOut(); }

void PromisedFile::handOut()
{
    // The exchange sets the flag and reads its old value in one step, so of two threads calling at
    // once just one goes on.
    if (m_handedOut.exchange(true))
        return;
    if (!m_keep || !m_lease)
        return;
    if (onMainThread()) {
        m_keep(m_lease);
        return;
    }
    // The job captures the keeper and the lease, not `this`, so it can outlast the object.
    m_mainQueue.post([keep = m_keep, lease = m_lease] { keep(lease); });
}

void PromisedFile::releaseUnlessHandedOut()
{
    if (m_lease && !m_handedOut.load())
        m_lease->release();
}

} // namespace pelk
