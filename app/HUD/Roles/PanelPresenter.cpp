/*
 * Builds the presenter on its shared state and services, and empties what the panel holds when its
 * content must go.
 */
#include "app/HUD/Roles/PanelPresenter.h"

#include "app/HUD/Roles/FooterReset.h"
#include "app/HUD/State/HUDState.h"

namespace pelk {

// The footer reset takes its queue from m_desktop, not from the moved-from parameter; this relies
// on m_desktop being declared before m_footerReset.
PanelPresenter::PanelPresenter(Store& store, AppLock& lock, HUDState& state, Desktop desktop, Host& host,
                               QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_lock(lock)
    , m_state(state)
    , m_desktop(std::move(desktop))
    , m_host(host)
    , m_footerReset(std::make_unique<FooterReset>(m_desktop.queue))
{
}

PanelPresenter::~PanelPresenter() { m_footerReset->cancel(); }

void PanelPresenter::forgetQueuedMessages()
{
    m_deferredIntakeFailures.clear();
    m_draftMessages.clear();
}

// Queued footer texts are left to forgetQueuedMessages. The idle screen is set last, once rows,
// query and drafts are already empty.
void PanelPresenter::releasePlaintext()
{
    m_state.concealAll();
    m_footerReset->cancel();
    m_state.setRows(HUDRowList());
    m_state.setQuery(QString());
    m_state.setSelectedIndex(0);
    m_state.setOpenCardID(std::nullopt);
    m_state.setCardCameFrom(std::nullopt);
    m_state.setDraft(std::nullopt);
    m_state.setCapture(QString());
    m_state.setCapturePending({});
    m_state.setScratchEdit(std::nullopt);
    m_state.setPendingDrop(std::nullopt);
    m_state.setFileDragOverDraft(false);
    m_state.setFooterMessage(std::nullopt);
    m_state.disarm();
    m_closedOn.reset();
    m_closedAt.reset();
    m_state.setScreen(HUDScreen::idle);
}

} // namespace pelk
