#include "app/HUD/HUDRootView.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/BandView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/LockScreenView.h"
#include "app/HUD/OnboardingRow.h"
#include "app/HUD/RetireWidget.h"
#include "app/HUD/State/HUDActions.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Platform/DesktopAppearance.h"
#include "app/Services/AppLock.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cmath>

namespace pelk {

namespace {

constexpr double kappa = 0.5522847498;
// The panel's body and the shoulders beside its band, in points.
constexpr double bodyPoints = 520;
constexpr double shoulderPoints = 26;

// The pixels whose centres a path covers (by its winding), close to those it
// paints half or more: row by row across the flattened outline, the same
// rows joined into one rectangle.
QRegion centresCovered(const QPainterPath& path)
{
    const QPolygonF outline = path.toFillPolygon();
    if (outline.size() < 3)
        return {};
    const QRectF bounds = outline.boundingRect();
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    std::vector<std::pair<int, int>> spans, previous;
    QRegion region;
    int firstRow = 0;
    auto flush = [&](int endRow) {
        for (const auto& [from, to] : previous)
            region += QRect(from, firstRow, to - from, endRow - firstRow);
    };
    const int top = int(std::floor(bounds.top()));
    const int bottom = int(std::ceil(bounds.bottom()));
    for (int y = top; y < bottom; ++y) {
        const double centre = y + 0.5;
        crossings.clear();
        for (qsizetype i = 0; i < outline.size(); ++i) {
            const QPointF a = outline[i];
            const QPointF b = outline[(i + 1) % outline.size()];
            if (a.y() == b.y() || centre < std::min(a.y(), b.y()) || centre >= std::max(a.y(), b.y()))
                continue;
            const double x = a.x() + (centre - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            crossings.push_back({x, b.y() > a.y() ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        spans.clear();
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            if (winding == 0)
                continue;
            const int from = int(std::ceil(crossings[i].x - 0.5));
            const int to = int(std::ceil(crossings[i + 1].x - 0.5));
            if (to <= from)
                continue;
            if (!spans.empty() && spans.back().second >= from)
                spans.back().second = std::max(spans.back().second, to);
            else
                spans.emplace_back(from, to);
        }
        if (spans != previous) {
            flush(y);
            previous = spans;
            firstRow = y;
        }
    }
    flush(bottom);
    return region;
}

} // namespace

QPainterPath HUDRootView::shoulderShape(QRectF rect, Side side)
{
    const double w = rect.width();
    const double h = rect.height();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (side == Side::leading) {
        path.moveTo(rect.left(), rect.top());
        path.cubicTo(QPointF(rect.left() + kappa * w, rect.top()), QPointF(rect.right(), rect.bottom() - kappa * h),
                     QPointF(rect.right(), rect.bottom()));
        path.lineTo(rect.right(), rect.top());
    } else {
        path.moveTo(rect.right(), rect.top());
        path.cubicTo(QPointF(rect.right() - kappa * w, rect.top()), QPointF(rect.left(), rect.bottom() - kappa * h),
                     QPointF(rect.left(), rect.bottom()));
        path.lineTo(rect.left(), rect.top());
    }
    path.closeSubpath();
    return path;
}

QPainterPath HUDRootView::bodyOutline(QRectF rect, double scale)
{
    const double r = std::min({22 * scale, rect.width() / 2, rect.height()});
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - r);
    // A continuous corner eases into the edges; a cubic with its handles
    // further out than a circle's comes close.
    const double k = 0.64;
    path.cubicTo(QPointF(rect.right(), rect.bottom() - r + k * r), QPointF(rect.right() - r + k * r, rect.bottom()),
                 QPointF(rect.right() - r, rect.bottom()));
    path.lineTo(rect.left() + r, rect.bottom());
    path.cubicTo(QPointF(rect.left() + r - k * r, rect.bottom()), QPointF(rect.left(), rect.bottom() - r + k * r),
                 QPointF(rect.left(), rect.bottom() - r));
    path.closeSubpath();
    return path;
}

Palette HUDRootView::palette(bool dark, double notchWidth)
{
    Palette result = dark ? Palette::dark() : Palette::light();
    if (notchWidth > 0) {
        result.bar = Rgba{0, 0, 0, 1.0};
        result.barOpacity = 1;
    }
    return result;
}

QString HUDRootView::identity(double uiScale, AppLanguage language)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, uiScale).ptr;
    QString number = QString::fromLatin1(buffer, end - buffer);
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')) && !number.contains(QLatin1Char('n')))
        number += QStringLiteral(".0");
    return number + QLatin1Char('-') + rawValue(language);
}

HUDScreen HUDRootView::renderedScreen(HUDScreen screen)
{
    return screen == HUDScreen::idle ? HUDScreen::search : screen;
}

double HUDRootView::shadowReach(const Palette& palette)
{
    return PanelBodyShadow::reach(PanelBodyShadow::lookOf(palette, 1, 1));
}

HUDRootView::HUDRootView(HUDState& state, HUDActions actions, const HUDScreenFactory& factory, HUDContext context,
                         QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(actions), m_factory(factory), m_context(std::move(context))
{
    m_context.performShortcut = [this](const ShortcutChord& chord) { m_actions.keys.performShortcut(chord); };
    DesignContext::attach(this);
    m_dark = m_context.appearance.prefersDark();
    connect(&m_context.appearance, &DesktopAppearance::changed, this,
            [this] { setDark(isDark(m_theme, m_context.appearance.prefersDark())); });
    applyPalette();

    // The panel's frame sets the notch at every opening, mostly to what it
    // was: the palette is handed down again only for a new width, since
    // that sets the controls' palette on every widget of the panel and has
    // every list fill its rows again.
    connect(&state, &HUDState::notchWidthChanged, this, [this] {
        if (m_state.notchWidth() != m_notchWidth)
            applyPalette();
    });
    connect(&state, &HUDState::screenChanged, this, [this] {
        showScreen();
        relayout();
    });
    connect(&state, &HUDState::isPanelRevealedChanged, this, [this] {
        if (m_shield)
            m_shield->setVisible(!takesPointer());
    });
    connect(&state, &HUDState::uiScaleChanged, this, &HUDRootView::rebuildIfNeeded);
    connect(&state, &HUDState::languageChanged, this, &HUDRootView::rebuildIfNeeded);
    connect(&m_context.lock, &AppLock::failureChanged, this, &HUDRootView::followLock);
    connect(&m_context.lock, &AppLock::isAuthenticatingChanged, this, &HUDRootView::followLock);
    connect(&m_state, &HUDState::drawerWaitChanged, this, &HUDRootView::followLock);
    build();
}

HUDRootView::~HUDRootView() = default;

void HUDRootView::retire(QWidget* widget)
{
    if (widget) {
        widget->removeEventFilter(this);
        // A screen left goes on the next turn; until then it would rebuild
        // its rows for every change the new screen's opening makes (the new
        // rows, selection and footer come right after the screen changes).
        for (const QObject* sender : std::initializer_list<const QObject*>{
                 &m_state, &m_context.store, &m_context.activities, DesignContext::of(this)})
            if (sender)
                QObject::disconnect(sender, nullptr, widget, nullptr);
    }
    retireWidget(widget);
}

void HUDRootView::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    applyPalette();
}

void HUDRootView::setTheme(AppTheme theme)
{
    m_theme = theme;
    setDark(isDark(theme, m_context.appearance.prefersDark()));
}

const Palette& HUDRootView::currentPalette() const { return DesignContext::of(this)->palette(); }

bool HUDRootView::takesPointer() const { return m_state.isPanelRevealed(); }

void HUDRootView::applyPalette()
{
    DesignContext* design = DesignContext::attach(this);
    m_notchWidth = m_state.notchWidth();
    design->setDark(m_dark);
    design->setPalette(palette(m_dark, m_notchWidth));
    update();
}

void HUDRootView::rebuildIfNeeded()
{
    if (identity(m_state.uiScale(), m_state.language()) != m_identity)
        build();
}

void HUDRootView::build()
{
    m_identity = identity(m_state.uiScale(), m_state.language());
    // Before the tree is made, so every widget in it lays out at the new scale.
    DesignContext::attach(this)->setScale(m_state.uiScale());
    ++m_generation;
    retire(m_tree);
    m_band = nullptr;
    m_onboarding = nullptr;
    m_shield = nullptr;
    m_body = nullptr;
    m_bodyScreen.reset();
    m_tree = new QWidget(this);
    m_tree->installEventFilter(this);
    m_band = new BandView(m_state, m_actions.panel, m_actions.keys, m_actions.drop, m_actions.watch, m_context, m_tree);
    m_onboarding = new OnboardingRow(m_context.onboarding, m_state, m_actions.onboarding, m_actions.lock,
                                     m_actions.panel, m_context, m_tree);
    if (m_context.loginItemRows)
        m_onboarding->setLoginItemRows(m_context.loginItemRows(m_state.uiScale()));
    connect(m_onboarding, &OnboardingRow::contentChanged, this, &HUDRootView::relayout);
    showScreen();
    // Over everything: takes the pointer's events while the panel is not
    // revealed, so that nothing below reacts to them.
    m_shield = new QWidget(m_tree);
    m_shield->setVisible(!takesPointer());
    m_tree->setGeometry(rect());
    m_tree->show();
    relayout();
}

void HUDRootView::showScreen()
{
    const HUDScreen screen = renderedScreen(m_state.screen());
    if (m_bodyScreen == screen && m_body)
        return;
    retire(m_body);
    m_bodyScreen = screen;
    if (screen == HUDScreen::locked) {
        auto* lock = new LockScreenView(m_actions.lock, m_context.tooltip, m_context.strings, m_tree);
        lock->setPerformShortcut(m_context.performShortcut);
        m_body = lock;
        followLock();
    } else {
        m_body = m_factory.make(HUDScreenFactory::Request{screen, m_state, m_actions, m_context, m_tree});
    }
    m_body->installEventFilter(this);
    m_body->show();
    if (m_shield)
        m_shield->raise();
}

void HUDRootView::followLock()
{
    auto* lock = qobject_cast<LockScreenView*>(m_body);
    if (lock)
        lock->setLock(m_context.lock.failure(), m_context.lock.isAuthenticating(), m_state.drawerWait());
    relayout();
}

QRect HUDRootView::drawnBounds() const
{
    const double scale = m_state.uiScale();
    const double reach = std::max(shadowReach(currentPalette()), shoulderPoints * scale);
    const QRectF drawn(m_bodyRect.left() - reach, 0, bodyPoints * scale + 2 * reach,
                       m_bodyRect.height() > 0 ? m_bodyRect.bottom() + reach : shoulderPoints * scale);
    // Whole pixels, with one more for the antialiased edges.
    return drawn.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void HUDRootView::relayout()
{
    if (!m_tree)
        return;
    // Only what was drawn and what will be is painted again: the panel's
    // window spans the screen's width, and every pixel of it repainted is
    // cleared, painted and handed to the window system on each save.
    const QRect before = drawnBounds();
    const QRectF bodyBefore = m_bodyRect;
    const QRect onboardingBefore = m_onboarding ? m_onboarding->geometry() : QRect();
    const double scale = m_state.uiScale();
    const double bodyWidth = bodyPoints * scale;
    const double x = std::round((width() - bodyWidth) / 2);
    m_tree->setGeometry(rect());
    m_band->setGeometry(QRectF(x, 0, bodyWidth, 36 * scale).toAlignedRect());

    double y = 36 * scale;
    const int w = int(std::round(bodyWidth));
    if (m_onboarding) {
        const int h = m_onboarding->isShown() ? m_onboarding->heightForWidth(w) : 0;
        m_onboarding->setVisible(h > 0);
        m_onboarding->setGeometry(int(x), int(std::round(y)), w, h);
        m_onboarding->reportHeight(h);
        y += h;
    }
    int bodyHeight = 0;
    if (m_body)
        bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(w)
                                                 : std::max(m_body->sizeHint().height(), m_body->minimumHeight());
    bodyHeight = std::max(0, bodyHeight);
    if (m_body) {
        m_body->setGeometry(int(x), int(std::round(y)), w, bodyHeight);
        // The screen is cut to the body's rounded bottom, as the surface is.
        const QRectF layer(0, 36 * scale - y, bodyWidth, y + bodyHeight - 36 * scale);
        m_body->setMask(QRegion(bodyOutline(layer, scale).toFillPolygon().toPolygon()));
    }
    y += bodyHeight;
    m_bodyRect = QRectF(x, 36 * scale, bodyWidth, y - 36 * scale);
    if (m_shield) {
        m_shield->setGeometry(m_tree->rect());
        m_shield->raise();
    }

    const double height = m_bodyRect.height() + 36 * scale;
    if (height != m_reported) {
        m_reported = height;
        m_actions.panel.setPanelContentHeight(height);
    }
    QRegion dirty = QRegion(before) | drawnBounds();
    const int kept = unchangedTop(bodyBefore, onboardingBefore, y - bodyHeight);
    if (kept > 0)
        dirty -= QRect(0, 0, width(), kept);
    update(dirty);
}

int HUDRootView::unchangedTop(QRectF bodyBefore, QRect onboardingBefore, double screenTop) const
{
    // A body that kept its place and width leaves the band and its
    // shoulders as they were, since nothing of the body or its shadow
    // reaches above its top. A screen that only grew or shrank under an
    // unchanged lessons' row leaves that row, and the body's surface and
    // shadow beside it, as they were too: the outline changes only at its
    // rounded bottom and the shadow's sides are the same all along them,
    // down to the pieces of its bottom corners (`PanelBodyShadow`).
    // Painting them again would repaint every widget standing there.
    const QRectF after = m_bodyRect;
    if (bodyBefore.isEmpty() || after.isEmpty() || bodyBefore.left() != after.left()
        || bodyBefore.width() != after.width() || bodyBefore.top() != after.top())
        return 0;
    double kept = after.top();
    const QRect onboarding = m_onboarding ? m_onboarding->geometry() : QRect();
    if (onboarding == onboardingBefore) {
        // What the bottom corners and their shadow reach up to, with
        // pixels of antialiasing to spare; a body shorter than its corner
        // pieces has its shadow made for its size, and keeps only the band.
        const double scale = m_state.uiScale();
        const double bottoms =
            std::min(bodyBefore.bottom(), after.bottom()) - 22 * scale - 2 * shadowReach(currentPalette()) - 8;
        kept = std::max(kept, std::min(screenTop, bottoms));
    }
    return int(std::floor(kept));
}

QRegion HUDRootView::drawnShape() const
{
    const double scale = m_state.uiScale();
    const double side = shoulderPoints * scale;
    const double bandLeft = m_bodyRect.left();
    QRegion shape =
        centresCovered(shoulderShape(QRectF(bandLeft - side, 0, side, side), Side::leading))
        | centresCovered(shoulderShape(QRectF(bandLeft + bodyPoints * scale, 0, side, side), Side::trailing));
    if (m_band)
        shape |= m_band->geometry();
    if (m_bodyRect.height() > 0)
        shape |= centresCovered(bodyOutline(m_bodyRect, scale));
    return shape;
}

QSize HUDRootView::sizeHint() const
{
    const double scale = m_state.uiScale();
    return QSize(int(std::ceil(572 * scale)), int(std::ceil(m_reported + shadowReach(currentPalette()))));
}

void HUDRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool HUDRootView::eventFilter(QObject* watched, QEvent* event)
{
    // A body that changed its size asks its parent for a layout.
    if (event->type() == QEvent::LayoutRequest && (watched == m_tree || watched == m_body))
        relayout();
    return QWidget::eventFilter(watched, event);
}

void HUDRootView::paintEvent(QPaintEvent*)
{
    const Palette& palette = currentPalette();
    const double scale = m_state.uiScale();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    if (m_bodyRect.height() > 0) {
        m_shadow.paint(painter, m_bodyRect, PanelBodyShadow::lookOf(palette, scale, devicePixelRatio()));
        PanelSurface{palette.body, palette.bodyOpacity}.paint(painter, bodyOutline(m_bodyRect, scale), m_context.blur);
    }

    const double bandLeft = m_bodyRect.left();
    const double side = shoulderPoints * scale;
    const PanelSurface shoulder{palette.bar, palette.barOpacity};
    shoulder.paint(painter, shoulderShape(QRectF(bandLeft - side, 0, side, side), Side::leading), m_context.blur);
    shoulder.paint(painter, shoulderShape(QRectF(bandLeft + bodyPoints * scale, 0, side, side), Side::trailing),
                   m_context.blur);
}

} // namespace pelk
