/*
 * Connects drag events from the catcher and from the panel's own drop target to the intake, and
 * takes the drop screen back when a drag leaves without dropping. An entering drag either marks
 * the open draft or goes to prepareForDrop, which records the screen being left; dragExited
 * restores that screen from the same fields after a short delay. The callbacks hold a QPointer and
 * check it, since they may run after the controller is gone. Without a catcher, the panel's
 * handlers read drops directly.
 */
#include "app/HUD/Roles/DropController.h"

#include "app/HUD/Roles/DropCatcher.h"
#include "app/HUD/Roles/TopEdgeTrigger.h"
#include "app/HUD/State/DropChips.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"
#include "app/Services/AppLock.h"

#include <QPointer>

namespace pelk {

DropController::DropController(Store& store, AppLock& lock, HUDState& state, Desktop desktop, PanelActions& panel,
                               WatchActions& watch, Panel& host, Peers& peers, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_lock(lock)
    , m_state(state)
    , m_desktop(std::move(desktop))
    , m_panel(panel)
    , m_watch(watch)
    , m_host(host)
    , m_peers(peers)
{
}

// Defined here because the header only declares DropCatcher, and destroying its unique_ptr needs
// the complete type.
DropController::~DropController() = default;

// --- Wiring of the catcher and the top edge

void DropController::wire()
{
    QPointer<DropController> self = this;
    m_dropCatcher = std::make_unique<DropCatcher>(m_desktop.dropPanels);
    m_dropCatcher->onDrop = [self](const DroppedItems& items) { return self && self->receiveDrop(items); };
    m_dropCatcher->onRefused = [self] {
        if (self)
            self->refuseDropNow();
    };
    m_dropCatcher->onDragEnter = [self](DroppedItems::Kind kind) {
        if (!self)
            return;
        // Moving from the catcher onto the panel (or back) is no exit.
        self->m_dragExit.cancel();
        if (!self->m_host.isShown())
            return;
        // Files over an open draft mark the draft and leave the screen as it is. onDragEnded takes
        // the mark away again.
        if (kind == DroppedItems::Kind::files && self->m_peers.takesFilesIntoDraft()) {
            self->m_state.setFileDragOverDraft(true);
            return;
        }
        if (const auto screen = self->m_host.panelScreen())
            self->prepareForDrop(*screen);
    };
    m_dropCatcher->onDragExit = [self] {
        if (!self)
            return;
        self->m_dragExit.cancel();
        // Leaving takes effect only after 0.1 s. An entry within that time cancels it, so the drop
        // screen does not flicker as the drag crosses from one window to the other.
        self->m_dragExit = self->m_desktop.queue.postAfter(MainQueue::Seconds(dragExitGraceSeconds), [self] {
            if (self)
                self->dragExited();
        });
    };
    m_dropCatcher->onDragEnded = [self] {
        if (self)
            self->m_state.setFileDragOverDraft(false);
    };
    // Says yes when the controller is gone, but onDrop then takes nothing. The draft is asked
    // first because acceptsDrop refuses while the edit screen shows.
    m_dropCatcher->canAcceptDrop = [self](DroppedItems::Kind kind) {
        if (!self)
            return true;
        if (kind == DroppedItems::Kind::files && self->m_peers.takesFilesIntoDraft())
            return true;
        return self->acceptsDrop();
    };
}

DropPanel::Handlers DropController::panelDropHandlers()
{
    QPointer<DropController> self = this;
    // Looked up at each event and not once, so handlers handed out before wire() still reach the
    // catcher afterwards. While there is none, the data is judged, and on a drop read, on the
    // spot.
    auto catcher = [self]() -> DropCatcher* { return self ? self->m_dropCatcher.get() : nullptr; };
    return DropPanel::Handlers{[catcher](const QMimeData& data) {
                                   DropCatcher* c = catcher();
                                   return c ? c->entered(data) : DroppedItems::judge(data).has_value();
                               },
                               [catcher](const QMimeData& data) {
                                   DropCatcher* c = catcher();
                                   return c ? c->moved(data) : DroppedItems::judge(data).has_value();
                               },
                               [catcher] {
                                   if (DropCatcher* c = catcher())
                                       c->left();
                               },
                               [self, catcher](const QMimeData& data) {
                                   if (DropCatcher* c = catcher())
                                       return c->dropped(data);
                                   const auto items = DroppedItems::read(data);
                                   return items && self && self->receiveDrop(*items);
                               }};
}

void DropController::placeDropCatcher()
{
    if (!m_dropCatcher || !m_host.isShown())
        return;
    const auto screen = m_host.panelScreen();
    if (!screen)
        return;
    // The visible panel, widened upwards to the top of its screen.
    const QRectF panel = m_host.visiblePanelRect();
    // With the screen's top at 0 and a panel at left 100, top 40, width 400 and bottom 540, the
    // catcher covers 100, 0, 400 by 540: the panel and the strip above it.
    const double top = screen->geometry.top();
    m_dropCatcher->show(QRectF(panel.left(), top, panel.width(), panel.bottom() - top));
}

void DropController::dragExited()
{
    // Nothing is undone once a drop has arrived, or when the drag itself opened the panel and left
    // no earlier screen to return to.
    if (!m_host.isShown() || m_state.screen() != HUDScreen::drop || m_state.pendingDrop() || !m_screenBeforeDrop)
        return;
    const HUDScreen before = *m_screenBeforeDrop;
    const std::optional<Uuid> card = m_cardBeforeDrop;
    m_screenBeforeDrop.reset();
    m_cardBeforeDrop.reset();
    m_dropWaitTimeout.cancel();
    // The card is set before the screen, so the card screen never shows without the card it had.
    if (before == HUDScreen::card && card)
        m_state.setOpenCardID(card);
    m_state.setScreen(before);
    m_state.setFooterMessage(std::nullopt);
}

bool DropController::acceptsDrop() const
{
    const HUDScreen screen = m_state.screen();
    return !m_lock.isLocked() && screen != HUDScreen::edit && screen != HUDScreen::capture
           && !(m_state.pendingDrop() && m_state.pendingDrop()->isSaving) && !m_peers.isDraggingOut();
}

void DropController::carryEnded()
{
    if (m_dropCatcher)
        m_dropCatcher->dragEnded();
}

std::optional<QString> DropController::dropCardQuery() const
{
    if (!m_state.pendingDrop())
        return std::nullopt;
    return m_state.pendingDrop()->cardQuery;
}

void DropController::clearPendingDrop() { m_state.setPendingDrop(std::nullopt); }

// --- The panel's life

void DropController::panelClosed()
{
    // prepareForDrop fills these only when they are empty, so values left from this opening would
    // send a later drag back to the wrong screen.
    m_screenBeforeDrop.reset();
    m_cardBeforeDrop.reset();
    if (m_dropCatcher)
        m_dropCatcher->hide();
}

void DropController::releasePlaintext()
{
    // The pending drop is not touched here, as it lives in the panel's state. A drag exit still
    // queued does nothing after this, since dragExited needs m_screenBeforeDrop.
    m_unappendedDrops.clear();
    m_dropWaitTimeout.cancel();
    m_dropResumePoint.reset();
    m_screenBeforeDrop.reset();
    m_cardBeforeDrop.reset();
}

} // namespace pelk
