#pragma once

#include "core/Platform/SerialQueue.h"
#include "core/Platform/Uuid.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace pelk {

class AttachmentWork;

// The attachment work the user can see and cancel: running intakes and
// decrypted copies, their failures and the copies prepared for a drag. One
// per application, used on the main thread unless noted; the store reports
// to it what happens to attachments.
class AttachmentActivityRegistry {
public:
    // One job shown with its progress.
    struct Activity {
        Uuid id;
        std::optional<Uuid> attachmentID; // none for an intake
        QString name;
        std::optional<std::filesystem::path> source; // set for a file intake
        std::int64_t total = 0;
        std::int64_t completed = 0;
        bool ready = false;
        std::shared_ptr<AttachmentWork> work;
    };

    virtual ~AttachmentActivityRegistry() = default;

    // Drops every activity, every failure text and every copy prepared for a
    // drag (the drawer is closing).
    virtual void purge() = 0;
    // Drops the copies prepared for a drag, their failure texts and the
    // activities without a source; intakes go on (plaintext is purged, the
    // drawer stays open).
    virtual void releasePrepared() = 0;
    // Cancels whatever runs for one attachment and drops its failure text
    // and prepared copy (its row is gone).
    virtual void cancelAttachment(const Uuid& attachmentID) = 0;

    // A large file intake: shown from admission until it settles.
    virtual void beginIntake(Activity activity) = 0;
    // Bytes of an intake done so far; any thread. Throttled by the registry.
    virtual void intakeProgress(const Uuid& intakeID, const std::shared_ptr<AttachmentWork>& work,
                                std::int64_t bytes) = 0;
    virtual void endIntake(const Uuid& intakeID) = 0;
    // Where file intakes copy and seal their bytes: one file at a time, off
    // the main thread ("pelk.attachment-intake"). Outlives every job on it.
    virtual SerialQueue& intakeQueue() = 0;

    // A registry that tracks nothing, for a build without the activities;
    // its intake queue is a queue of its own.
    static std::unique_ptr<AttachmentActivityRegistry> none();
};

} // namespace pelk
