#include "app/Services/PreviewBridge.h"

#include "app/Design/PreviewPresenter.h"

#include <utility>

namespace pelk {

PreviewBridge::PreviewBridge(WindowFactory makeWindow) : m_makeWindow(std::move(makeWindow)) { }

PreviewBridge::~PreviewBridge()
{
    // The window goes first so it no longer shows a copy that is removed.
    m_window.reset();
    releaseLease();
}

void PreviewBridge::present(const std::filesystem::path& file)
{
    releaseLease();
    show({file});
}

void PreviewBridge::present(std::shared_ptr<AttachmentLease> lease)
{
    releaseLease();
    if (!lease)
        return;
    m_lease = std::move(lease);
    show({m_lease->url()});
}

void PreviewBridge::dismiss()
{
    releaseLease();
    if (m_window)
        m_window->closePreview();
}

void PreviewBridge::show(std::vector<std::filesystem::path> files)
{
    m_items = std::move(files);
    PreviewPresenter* shown = window();
    if (!shown)
        return;
    shown->setItems(m_items);
    // A second press of the preview key closes the preview, releasing the
    // lease just taken with it.
    if (shown->isShowing()) {
        dismiss();
        return;
    }
    shown->present();
}

void PreviewBridge::releaseLease()
{
    m_items.clear();
    // Dropped before it is released, so a release function that reenters
    // the bridge finds no lease held.
    std::shared_ptr<AttachmentLease> held = std::exchange(m_lease, nullptr);
    if (held)
        held->release();
}

PreviewPresenter* PreviewBridge::window()
{
    if (!m_window && m_makeWindow)
        m_window = m_makeWindow();
    return m_window.get();
}

} // namespace pelk
