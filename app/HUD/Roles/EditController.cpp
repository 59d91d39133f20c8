/*
 * Sets up the editor role and answers two queries from the panel's state. The references are
 * stored before the constructor's body runs, because installModelCapture builds its session from
 * m_desktop and the hooks use m_panel and m_state.
 */
#include "app/HUD/Roles/EditController.h"

#include "app/HUD/State/HUDState.h"
#include "app/Services/ModelCaptureSession.h"

namespace pelk {

EditController::EditController(Store& store, AppLock& lock, HUDOnboarding& onboarding, HUDState& state, Desktop desktop,
                               PanelActions& panel, WatchActions& watch, DropController& drops, Panel& host,
                               QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_lock(lock)
    , m_onboarding(onboarding)
    , m_state(state)
    , m_desktop(desktop)
    , m_panel(panel)
    , m_watch(watch)
    , m_drops(drops)
    , m_host(host)
{
    installModelCapture();
    installDraftStash();
}

EditController::~EditController() { m_indexCatchUp.cancel(); }

bool EditController::editFocusIsAttachment() const
{
    // Without a draft the answer is false; that test comes first because the focus is read through
    // the draft.
    return m_state.draft() && m_state.draft()->focus.kind() == EditFocus::Kind::attachment;
}

QString EditController::capture() const { return m_state.capture(); }

} // namespace pelk
