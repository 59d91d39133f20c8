#pragma once

#include "core/Attachments/AttachmentLease.h"
#include "core/Platform/MainQueue.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace pelk {

// The decrypted copy one drag offers. Until a receiver asks for the copy's
// URL the drag owns the copy and removes it when it goes; once handed out
// the copy belongs to whoever keeps handed-out copies (the HUD), because the
// receiver now depends on the file. Any thread.
class PromisedFile {
public:
    using Keeper = std::function<void(std::shared_ptr<AttachmentLease>)>;

    // `keep` is told on the main thread, through `mainQueue` when the copy
    // is handed out on another; without a keeper a handed-out copy stays
    // until the store purges its copies.
    PromisedFile(std::shared_ptr<AttachmentLease> lease, MainQueue& mainQueue, Keeper keep);
    // Removes the copy unless it was handed out.
    ~PromisedFile();
    PromisedFile(const PromisedFile&) = delete;
    PromisedFile& operator=(const PromisedFile&) = delete;

    const std::shared_ptr<AttachmentLease>& lease() const { return m_lease; }
    // The name the receiver sees: the copy's own file name.
    const QString& fileName() const { return m_fileName; }
    bool isHandedOut() const { return m_handedOut.load(); }

    // A receiver took the copy's URL: the first call gives the lease to the
    // keeper, later ones do nothing.
    void handOut();
    // Removes the copy unless it was handed out.
    void releaseUnlessHandedOut();

private:
    const std::shared_ptr<AttachmentLease> m_lease;
    const QString m_fileName;
    MainQueue& m_mainQueue;
    Keeper m_keep;
    std::atomic<bool> m_handedOut{false};
};

} // namespace pelk
