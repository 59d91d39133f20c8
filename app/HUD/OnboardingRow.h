#pragma once

#include "app/HUD/HUDContext.h"
#include "app/HUD/State/OnboardingModel.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace pelk {

class HUDOnboarding;
class HUDState;
class HoverTracker;
class LockActions;
class OnboardingActions;
class PanelActions;

// The chord beside a button's title ("Ctrl+.", "Ctrl+Shift+U"), typeset small and faded.
class OnboardingShortcut : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingShortcut(const QString& keys, QWidget* parent = nullptr);
    static TypesetText typeset(const QString& keys, double scale);
    static void paint(QPainter& painter, const QString& keys, QPointF topLeft, const QColor& colour, double scale);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_keys;
};

// One button of the lessons' row: its title and, when it has one, its chord
// beside it, on a panel plate or, in the quiet style, without chrome.
class OnboardingTourButton : public QAbstractButton {
    Q_OBJECT

public:
    OnboardingTourButton(const OnboardingRowModel::Button& button, QWidget* parent = nullptr);
    const OnboardingRowModel::Button& button() const { return m_button; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    OnboardingRowModel::Button m_button;
    HoverTracker* m_hover;
    // The size at the interface scale last asked: the row lays itself out
    // several times for each change, and each measure would typeset the
    // title and the chord again.
    mutable std::optional<std::pair<double, QSize>> m_sizeHint;
};

// The guided tour above the panel's screen: where the user is in it, one
// lesson, and the buttons that move through it. It reports its height to the
// lessons so that the controller can keep room for it.
class OnboardingRow : public QWidget {
    Q_OBJECT

public:
    OnboardingRow(HUDOnboarding& onboarding, HUDState& state, OnboardingActions& lessons, LockActions& lock,
                  PanelActions& panel, const HUDContext& context, QWidget* parent = nullptr);

    OnboardingInputs inputs() const;
    const OnboardingRowModel& model() const { return m_model; }
    bool isShown() const { return m_model.shown; }
    std::vector<OnboardingTourButton*> tourButtons() const;
    // The settings' login-item rows, shown on the last step; the row owns it.
    void setLoginItemRows(QWidget* rows);
    // Runs a button's action, as a click does.
    void perform(OnboardingRowModel::Button::Action action);

    // The row's height as laid out, passed on to the lessons when it moved
    // by more than half a point.
    void reportHeight(double height);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // What the row shows changed, and with it maybe its height.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    Layout layout(double width) const;
    void refresh();
    void relayout();
    void endTour();

    HUDOnboarding& m_onboarding;
    HUDState& m_state;
    OnboardingActions& m_lessons;
    LockActions& m_lock;
    PanelActions& m_panel;
    const HUDContext& m_context;
    OnboardingRowModel m_model;
    std::vector<OnboardingTourButton*> m_buttons;
    bool m_refreshed = false;
    QWidget* m_loginRows = nullptr;
    // The card's tinted plate and its outline, drawn once per size and
    // look: an antialiased fill and stroke of the whole card cost every
    // frame of the panel's changes more than the rest of the row.
    QPixmap m_plate;
    QRectF m_plateCard;
    QColor m_plateFill;
    QColor m_plateStroke;
    double m_plateScale = 0;
};

} // namespace pelk
