#pragma once

#include "app/Model/RecentFile.h"

#include "core/Attachments/AttachmentLease.h"
#include "core/Model/StashAttachment.h"
#include "core/Model/StashField.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace pelk {

// Files and attachments outside the panel: recently touched files, opening
// in the default application, decrypted copies on lease and the preview
// window. Main thread only.
class FileActions {
public:
    virtual ~FileActions() = default;

    // Whether the file is still at its path; when not, says so in the
    // footer and rebuilds the default list.
    virtual bool stillThere(const RecentFile& file) = 0;
    // Opens the file in its default application; whether it opened.
    virtual bool openFile(const std::filesystem::path& file) = 0;
    virtual void openField(const StashField& field) = 0;
    virtual void openSelectionInDefaultApp() = 0;
    virtual void copyExternalFile(const RecentFile& file) = 0;
    virtual void copyExternalPath(const RecentFile& file) = 0;
    // Asks for a decrypted copy of the attachment; `completion` gets the
    // lease once it is ready.
    virtual void requestLease(const StashAttachment& attachment, AttachmentPurpose purpose,
                              std::function<void(std::shared_ptr<AttachmentLease>)> completion) = 0;
    // The preview window is open.
    virtual bool previewIsVisible() const = 0;
    virtual void presentPreview(const std::filesystem::path& file) = 0;
    // Shows the lease's copy and holds the lease until the preview closes.
    virtual void presentPreview(std::shared_ptr<AttachmentLease> lease) = 0;
    virtual void dismissPreview() = 0;
};

} // namespace pelk
