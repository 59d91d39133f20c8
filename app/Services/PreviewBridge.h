#pragma once

#include "core/Attachments/AttachmentLease.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace pelk {

class PreviewPresenter;

// Shows one file in the preview window above the HUD: a user file on disk or
// a decrypted attachment copy. The bridge owns the copy's lease while the
// preview shows and releases it when the preview ends, so the plaintext
// lives no longer than its preview. Asking for a preview while the window is
// showing closes it instead, so the HUD's preview key toggles.
//
// Made once by the composition root; the window is made on first use through
// `makeWindow`, which may give nothing (then nothing shows, but the items and
// the lease stay until the next `dismiss` or `present`, and the next preview
// asks again). Main thread only.
class PreviewBridge {
public:
    using WindowFactory = std::function<std::unique_ptr<PreviewPresenter>()>;

    explicit PreviewBridge(WindowFactory makeWindow);
    ~PreviewBridge();
    PreviewBridge(const PreviewBridge&) = delete;
    PreviewBridge& operator=(const PreviewBridge&) = delete;

    // Previews a user file; releases any lease held from an earlier preview.
    void present(const std::filesystem::path& file);
    // Previews a decrypted copy and takes ownership of its lease.
    void present(std::shared_ptr<AttachmentLease> lease);
    // Ends the preview: releases the lease, closes the window if one exists.
    void dismiss();

    // The files previewed; empty when idle.
    const std::vector<std::filesystem::path>& items() const { return m_items; }
    // The lease behind `items`, when the preview is of an attachment.
    const std::shared_ptr<AttachmentLease>& lease() const { return m_lease; }

private:
    void show(std::vector<std::filesystem::path> files);
    void releaseLease();
    PreviewPresenter* window();

    WindowFactory m_makeWindow;
    std::unique_ptr<PreviewPresenter> m_window;
    std::vector<std::filesystem::path> m_items;
    std::shared_ptr<AttachmentLease> m_lease;
};

} // namespace pelk
