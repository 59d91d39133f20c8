/*
 * Works out the panel's geometry and applies it to the window. The window is a strip along the top
 * of the screen, and the centred block inside it is the part that takes the pointer. updateFrame()
 * sets the body's height limit and the strip, then passes to updateDrawnBlock(); a new content
 * height comes in through setPanelContentHeight(). Sizes follow the interface scale, so a change
 * of scale runs through updateFrame() as well.
 */
#include "app/HUD/Roles/PanelPresenter.h"

#include "app/HUD/Roles/TopEdgeWatch.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Preferences.h"

#include <QPointer>

#include <algorithm>

namespace pelk {

// --- Slide and size

std::optional<ScreenInfo> PanelPresenter::screenUnderPointer() const
{
    return ScreenQueries::screenUnderCursor(m_desktop.screens.screens(), m_desktop.screens.pointer());
}

std::optional<ScreenInfo> PanelPresenter::panelScreen() const
{
    // The screen chosen for the panel holds until the close is finished, so the geometry does not
    // follow the pointer to another display.
    if (m_activeScreen)
        return m_activeScreen;
    return screenUnderPointer();
}

double PanelPresenter::windowHeight() const
{
    const auto screen = panelScreen();
    // Only the middle term scales. At scale 1 this asks for 810, and a screen 768 high cuts it to
    // 768.
    const double wanted = 30 + 720 * scale() + 60;
    if (!screen)
        return wanted;
    return std::min(static_cast<double>(screen->geometry.height()), wanted);
}

QRectF PanelPresenter::visiblePanelRect() const
{
    const auto screen = panelScreen();
    if (!screen)
        return {};
    const double s = scale();
    const QRectF frame(screen->geometry);
    // The block is 520 wide with a margin of 26 on both sides: at scale 1 it is 572 wide and
    // starts 286 left of the screen's centre.
    return QRectF(frame.center().x() - 260 * s - 26 * s, frame.top(), 520 * s + 2 * 26 * s, m_panelContentHeight);
}

double PanelPresenter::hiddenOffset() const
{
    const double s = scale();
    // The height has a floor, so a short or unmeasured block still gets a full offset. At scale 1,
    // content of 200 gives 12 + 26 + 320 = 358, and content of 500 gives 538.
    return 12 * s + 26 * s + std::max(m_panelContentHeight, 320 * s);
}

void PanelPresenter::updateFrame()
{
    const auto screen = panelScreen();
    // No notch on this desktop's screens.
    m_state.setNotchWidth(0);
    const double s = scale();
    // At scale 1 on a tall screen this leaves 810 - 60 - 36 - 38 = 676, less the lessons' row: a
    // row of 100 leaves 576.
    const double body = windowHeight() - 60 - 36 * s - 38 * s - m_host.lessonsHeight();
    // A short screen with the lessons' row would leave less than nothing.
    const double maxBody = std::max(0.0, body);
    if (m_state.maxBodyHeight() != maxBody)
        m_state.setMaxBodyHeight(maxBody);
    // The body's limit is set by now, so the views have one even while no screen is found.
    if (!screen)
        return;
    const QRect frame(screen->geometry.left(), screen->geometry.top(), screen->geometry.width(),
                      static_cast<int>(windowHeight()));
    if (m_desktop.window.frame() != frame)
        m_desktop.window.setFrame(frame);
    updateDrawnBlock();
}

void PanelPresenter::updateDrawnBlock()
{
    // Only the block takes the pointer: the rest of the strip passes clicks
    // through to the windows below.
    const QRect frame = m_desktop.window.frame();
    // The block is worked out in screen coordinates and the window wants its own, hence the shift
    // by the frame's corner. Rounding goes outward, so a fractional edge stays inside the block.
    const QRect block = visiblePanelRect().translated(-frame.topLeft()).toAlignedRect();
    if (!block.isEmpty())
        m_desktop.window.setDrawnBlock(block);
    m_host.placeDropCatcher();
}

void PanelPresenter::setPanelContentHeight(double height)
{
    m_panelContentHeight = height;
    updateDrawnBlock();
    // The hidden position depends on the content's height, so a resting hidden panel is placed
    // again without animation. A slide under way is left to finish.
    if (!m_state.isPanelRevealed() && !m_desktop.window.isSliding())
        slide(false, 0, HUDWindow::Timing::linear, nullptr);
}

void PanelPresenter::slide(bool revealed, double seconds, HUDWindow::Timing timing, std::function<void()> completion)
{
    if (m_state.isPanelRevealed() != revealed)
        m_state.setPanelRevealed(revealed);
    m_desktop.window.slide(revealed, hiddenOffset(), seconds, timing, std::move(completion));
}

void PanelPresenter::applyInterfaceSize()
{
    const double wanted = m_desktop.preferences.uiScale();
    if (wanted == m_state.uiScale())
        return;
    // The views are built anew at the new scale: the typing in progress
    // must find its caret where it was.
    const std::optional<HUDWindow::TextSelection> selection = m_desktop.window.focusedTextSelection();
    const HUDScreen screen = m_state.screen();
    const std::optional<EditDraft>& draft = m_state.draft();
    const std::optional<EditFocus> draftFocus = draft ? std::optional(draft->focus) : std::nullopt;
    const std::optional<Uuid> draftCard = draft ? draft->cardID : std::nullopt;
    // These copies describe the moment the selection was taken. The posted work compares them with
    // the state it finds, because in another draft, field or opening the same range would mark the
    // wrong text.
    const std::uint64_t generation = m_dismissGeneration;
    const bool wasKey = m_desktop.window.isKey();

    m_state.setUiScale(wanted);
    updateFrame();
    m_desktop.window.layoutAndDraw();
    if (!wasKey || !selection)
        return;
    QPointer<PanelPresenter> self = this;
    m_desktop.queue.post([self, selection, screen, draftFocus, draftCard, generation, wanted] {
        if (!self || !self->m_desktop.window.isKey() || !self->m_isShown || self->m_dismissGeneration != generation
            || self->m_state.uiScale() != wanted || self->m_state.screen() != screen)
            return;
        const std::optional<EditDraft>& now = self->m_state.draft();
        if ((now ? std::optional(now->focus) : std::nullopt) != draftFocus
            || (now ? now->cardID : std::nullopt) != draftCard)
            return;
        // The focus has to come first: the selection goes to whichever text has it.
        if (screen == HUDScreen::search)
            self->m_desktop.window.focusFirstTextField();
        self->m_desktop.window.selectInFocusedText(*selection);
    });
}

void PanelPresenter::screensChanged()
{
    if (m_isShown) {
        // Matched by display number, since the geometry may be what changed; the match brings the
        // new one. If the display is gone, the panel moves to the pointer's screen.
        const auto match = ScreenQueries::screenNamed(
            m_desktop.screens.screens(), m_activeScreen ? ScreenQueries::displayNumber(*m_activeScreen) : std::nullopt);
        m_activeScreen = match ? match : screenUnderPointer();
    }
    updateFrame();
}

bool PanelPresenter::pointerNearPanel(QPoint pointer) const
{
    // Edges count as inside: the strips are closed ranges.
    auto within = [](const QRectF& r, QPointF p) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    // The trigger zone at the top edge counts as near, so a click there does not close the panel
    // even away from the block.
    if (const auto screen = panelScreen(); screen && within(TopEdgeWatch::triggerZone(*screen), pointer))
        return true;
    // The block gets 8 more on each side: at scale 1 it reaches 286 from the centre, and clicks up
    // to 294 still count as near.
    return within(visiblePanelRect().adjusted(-8, -8, 8, 8), pointer);
}

} // namespace pelk
