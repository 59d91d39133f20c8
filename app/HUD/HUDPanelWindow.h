#pragma once

#include "app/HUD/State/HUDWindow.h"

#include <QPointer>

namespace pelk {

class DesktopAppearance;
class HUDKeyTables;
class HUDPanel;

// The controller's window over the desktop's panel: frame, stacking, the
// keyboard and the slide go to HUDPanel; the first text field is looked
// for depth-first in its content. Main thread only.
class HUDPanelWindow final : public HUDWindow {
public:
    // `panel` and `appearance` outlive this window; the system theme
    // follows the appearance.
    HUDPanelWindow(HUDPanel& panel, const DesktopAppearance& appearance);

    // Routes the panel's keys through the tables: the interceptors with
    // what has the keyboard, then the chords, then the keys nobody took.
    void installKeyTables(HUDKeyTables& tables);

    QRect frame() const override;
    void setFrame(const QRect& frame) override;
    void setDrawnBlock(const QRect& block) override;
    void orderFront() override;
    void orderOut() override;
    void setOpacity(double opacity) override;
    bool isKey() const override;
    void makeKey() override;
    void acceptActivation(const QString& token) override;
    void slide(bool revealed, double hiddenOffset, double seconds, Timing timing,
               std::function<void()> completion) override;
    bool isSliding() const override;
    void focusFirstTextField() override;
    QueryFieldEditor* queryFieldEditor() override;
    void clearFocus() override;
    void layoutAndDraw() override;
    void applyTheme(AppTheme theme) override;
    std::optional<TextSelection> focusedTextSelection() const override;
    void selectInFocusedText(TextSelection selection) override;

private:
    void applyDark();

    HUDPanel& m_panel;
    AppTheme m_theme = AppTheme::system;
};

} // namespace pelk
