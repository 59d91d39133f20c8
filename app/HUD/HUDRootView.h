#pragma once

#include "app/Design/AppLanguage.h"
#include "app/Design/AppTheme.h"
#include "app/Design/Palette.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/PanelBodyShadow.h"
#include "app/HUD/State/HUDActions.h"
#include "app/HUD/State/HUDScreen.h"

#include <QPainterPath>
#include <QWidget>

#include <memory>
#include <optional>

namespace pelk {

class BandView;
class HUDScreenFactory;
class HUDState;
class OnboardingRow;

// The one root view of the panel: the head (the band between two shoulders
// that flare into the top edge of the screen) and under it the body layer
// (the lessons' row above the current screen) on the body's surface, with
// its rounded bottom and its shadow. It picks the palette, hands the context
// down, replays clicked key hints as keys, reports the content height to the
// controller, and makes its whole tree afresh when the interface size or the
// language changes.
class HUDRootView : public QWidget {
    Q_OBJECT

public:
    enum class Side { leading, trailing };

    // The concave quarter-round between the top edge and the band's side.
    static QPainterPath shoulderShape(QRectF rect, Side side);
    // The body's outline: square top corners, bottom corners of 22s.
    static QPainterPath bodyOutline(QRectF rect, double scale);
    // The dark or light palette; over a notch the bar is opaque black.
    static Palette palette(bool dark, double notchWidth);
    // "1.15-japanese": the scale's shortest text and the language's name.
    static QString identity(double uiScale, AppLanguage language);
    // `idle` is drawn as `search`.
    static HUDScreen renderedScreen(HUDScreen screen);
    // How far the shadow reaches beyond the body, in points.
    static double shadowReach(const Palette& palette);

    // `factory` and the context's collaborators outlive the view.
    HUDRootView(HUDState& state, HUDActions actions, const HUDScreenFactory& factory, HUDContext context,
                QWidget* parent = nullptr);
    ~HUDRootView() override;

    void setDark(bool dark);
    // The theme the panel's window is drawn in; under `system` the palette
    // follows the desktop's preference as it changes.
    void setTheme(AppTheme theme);
    const Palette& currentPalette() const;
    const QString& currentIdentity() const { return m_identity; }
    const HUDContext& context() const { return m_context; }
    BandView* band() const { return m_band; }
    QWidget* screenBody() const { return m_body; }
    OnboardingRow* onboardingRow() const { return m_onboarding; }
    // The body layer's rectangle (the row and the screen), in the view.
    QRectF bodyRect() const { return m_bodyRect; }
    // The height last passed to the controller.
    double reportedHeight() const { return m_reported; }
    // How many times the tree was made.
    int generation() const { return m_generation; }
    bool takesPointer() const;
    // Where the view paints half a pixel or more, in its coordinates: the
    // band, its shoulders and the body. Worked out from the outlines, so
    // asking for it paints nothing.
    QRegion drawnShape() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retire(QWidget* widget);
    void rebuildIfNeeded();
    void build();
    void showScreen();
    void relayout();
    // The rows from the view's top that a layout which moved the body from
    // `bodyBefore` (and the lessons' row from `onboardingBefore`) left
    // looking as they did, down to at most `screenTop`; 0 for none.
    int unchangedTop(QRectF bodyBefore, QRect onboardingBefore, double screenTop) const;
    // What paintEvent draws on: the body with its shadow and the band's
    // shoulders. The rest of the panel's width is left clear.
    QRect drawnBounds() const;
    void applyPalette();
    void followLock();

    HUDState& m_state;
    HUDActions m_actions;
    const HUDScreenFactory& m_factory;
    HUDContext m_context;
    AppTheme m_theme = AppTheme::system;
    bool m_dark = false;
    // The notch the palette was last made for.
    double m_notchWidth = 0;
    QString m_identity;
    int m_generation = 0;
    QWidget* m_tree = nullptr;
    BandView* m_band = nullptr;
    OnboardingRow* m_onboarding = nullptr;
    QWidget* m_body = nullptr;
    std::optional<HUDScreen> m_bodyScreen;
    QWidget* m_shield = nullptr;
    QRectF m_bodyRect;
    double m_reported = 0;
    PanelBodyShadow m_shadow;
};

} // namespace pelk
