/*
 * Turns the lock's state into a sentence, a footer text and the meaning of a click, and shows
 * them. `setLock` has the static `model` work these out and stores the result; measuring, painting
 * and clicks read only that stored model, so a click does what the screen currently says.
 * `sentenceHeight` divides the view: the clickable rectangle, the footer's top and the total
 * height all come from it.
 */
#include "app/HUD/LockScreenView.h"

#include "app/Design/Palette.h"
#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/State/LockActions.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pelk {

namespace {

// Shared by measuring and drawing: with different flags the sentence could wrap to more lines than
// its height allows for.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

LockScreenView::Model LockScreenView::model(const Strings& strings, const std::optional<LockFailure>& failure,
                                            bool isAuthenticating, DrawerWait wait)
{
    Model result;
    // Waiting outranks everything else: a failure passed along with it is not shown, and
    // `isFailure` stays false, so the sentence is muted.
    if (wait != DrawerWait::none) {
        // The tray's tooltip says the same once the keyring is slow.
        result.sentence = strings.say(wait == DrawerWait::keyring ? "keyringNotAnswering" : "drawerOpening");
        result.footer = strings.say("drawerWaitFooter");
        result.click = Click::none;
        return result;
    }
    result.isFailure = failure.has_value();
    result.sentence = failure ? failure->sentence(strings) : strings.say("lockedBody");
    const bool recoverable = failure && failure->kind() == LockFailure::Kind::vault && failure->isRecoverable();
    // Authenticating changes only the footer. With a recoverable vault failure the sentence still
    // tells the failure and the click still means recovery.
    if (isAuthenticating)
        result.footer = strings.lockedAuthenticating();
    else if (recoverable)
        result.footer = strings.say("lockedVaultFailureFooter");
    else
        result.footer = strings.lockedFooter();
    result.click = recoverable ? Click::recover : Click::unlock;
    return result;
}

LockScreenView::LockScreenView(LockActions& actions, HUDTooltip& tooltip, const Strings& strings, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_strings(strings), m_footer(new FooterView(strings, tooltip, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Needs `m_footer`, which the initialiser list has made by now. It gives the view a full
    // model, the plain locked prompt, before its owner first calls `setLock`.
    setLock(std::nullopt, false, DrawerWait::none);
}

void LockScreenView::setLock(const std::optional<LockFailure>& failure, bool isAuthenticating, DrawerWait wait)
{
    m_model = model(m_strings, failure, isAuthenticating, wait);
    m_footer->setContent(m_model.footer, QStringLiteral("esc"));
    // The new sentence may wrap to another number of lines, so the layout has to ask for the
    // height again; the resize that brings moves the footer.
    updateGeometry();
    update();
}

void LockScreenView::setPerformShortcut(PerformShortcut perform) { m_footer->setPerformShortcut(std::move(perform)); }

QFont LockScreenView::sentenceFont() const { return Design::font(11.5 * DesignContext::scaleFor(this), QFont::Normal); }

int LockScreenView::sentenceHeight(int width) const
{
    const double scale = DesignContext::scaleFor(this);
    const QFontMetricsF metrics(sentenceFont());
    // The 36 and 40 are the 18 at each side and 20 above and below that `paintEvent` draws with.
    // At scale 1 and width 520 the text gets 484, and two lines of 14 make 28 + 40 = 68.
    const double textWidth = std::max(1.0, width - 36 * scale);
    const QRectF box = metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), textFlags, m_model.sentence);
    return int(std::ceil(box.height() + 40 * scale));
}

QRect LockScreenView::sentenceRect() const { return QRect(0, 0, width(), sentenceHeight(width())); }

int LockScreenView::heightForWidth(int width) const { return sentenceHeight(width) + m_footer->heightForWidth(width); }

QSize LockScreenView::sizeHint() const
{
    const int w = int(std::ceil(520 * DesignContext::scaleFor(this)));
    return QSize(w, heightForWidth(w));
}

void LockScreenView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int top = sentenceHeight(width());
    m_footer->setGeometry(0, top, width(), m_footer->heightForWidth(width()));
}

void LockScreenView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const double scale = DesignContext::scaleFor(this);
    QPainter painter(this);
    painter.setFont(sentenceFont());
    painter.setPen(toQColor(m_model.isFailure ? palette.accent : palette.muted));
    const QRectF box(18 * scale, 20 * scale, std::max(1.0, width() - 36 * scale), 1e6);
    painter.drawText(box, textFlags, m_model.sentence);
}

void LockScreenView::mousePressEvent(QMouseEvent* event)
{
    // Assigned on every press, so one with another button or on the footer's area also clears an
    // earlier press.
    m_pressed = event->button() == Qt::LeftButton && sentenceRect().contains(event->position().toPoint());
}

void LockScreenView::mouseReleaseEvent(QMouseEvent* event)
{
    // The exchange comes first so that the flag is cleared whatever the other tests give. Press
    // and release must both fall on the sentence, so dragging off it cancels the click.
    const bool clicked = std::exchange(m_pressed, false) && event->button() == Qt::LeftButton
                         && sentenceRect().contains(event->position().toPoint());
    if (!clicked)
        return;
    // The model at the time of release decides, even if `setLock` changed it since the press.
    switch (m_model.click) {
    case Click::none:
        return;
    case Click::recover:
        m_actions.recoverFromLockScreen();
        return;
    case Click::unlock:
        m_actions.beginUnlock();
        return;
    }
}

} // namespace pelk
