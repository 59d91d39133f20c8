/*
 * Plays the file role without touching the disk: checks and openings answer from public flags, and
 * operations leave their name and a path, title or field name in the log. A lease request is
 * neither granted nor refused here. Its completion is parked, and the test calls it when it wants
 * the answer to arrive, with a lease or with null.
 */
#pragma once

#include "app/HUD/State/FileActions.h"
#include "tests/doubles/app/CallRecord.h"

#include <functional>
#include <memory>
#include <utility>

namespace pelk::test {

// Files, leases and the preview, answering from public fields and
// recording every operation; the last lease's completion is kept.
class RecordingFileActions : public virtual FileActions, public virtual CallRecord {
public:
    // This and the next flag start true, so a test clears one to reach the caller's failure path.
    bool fileIsThere = true;
    bool fileOpens = true;
    bool previewVisible = false;
    // The completion of the last lease requested.
    std::function<void(std::shared_ptr<AttachmentLease>)> leaseCompletion;

    bool stillThere(const RecentFile& file) override
    {
        record("stillThere", file.url.string());
        return fileIsThere;
    }
    bool openFile(const std::filesystem::path& file) override
    {
        record("openFile", file.string());
        return fileOpens;
    }
    void openField(const StashField& field) override { record("openField", field.name); }
    void openSelectionInDefaultApp() override { record("openSelectionInDefaultApp"); }
    void copyExternalFile(const RecentFile& file) override { record("copyExternalFile", file.url.string()); }
    void copyExternalPath(const RecentFile& file) override { record("copyExternalPath", file.url.string()); }
    void requestLease(const StashAttachment& attachment, AttachmentPurpose purpose,
                      std::function<void(std::shared_ptr<AttachmentLease>)> completion) override
    {
        // Every purpose except preview is logged as "other", so the log can't tell those apart.
        record("requestLease", attachment.title, purpose == AttachmentPurpose::preview ? "preview" : "other");
        // There is one slot: a second request drops the first completion without running it.
        // Before any request the slot is empty, and calling it throws std::bad_function_call.
        leaseCompletion = std::move(completion);
    }
    bool previewIsVisible() const override { return previewVisible; }
    void presentPreview(const std::filesystem::path& file) override { record("presentPreview", file.string()); }
    void presentPreview(std::shared_ptr<AttachmentLease> lease) override
    {
        // A null lease is accepted and logged as "none". The entry has the same name as the path
        // overload's, so a lease and a plain path to the same file look alike.
        record("presentPreview", lease ? lease->url().string() : std::string("none"));
    }
    void dismissPreview() override { record("dismissPreview"); }
};

} // namespace pelk::test
