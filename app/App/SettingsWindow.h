#pragma once

#include "app/Settings/SettingsTab.h"

#include <QMargins>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace pelk {

class Strings;

class FrameExtentsWatch;
class LoginItem;
class MainQueue;
class Preferences;

// The settings content for a tab; the settings window's own issue fills
// it. Until then a titled page.
using SettingsContentFactory = std::function<std::unique_ptr<QWidget>(SettingsTab tab)>;
// The sidebar for a tab, which calls `onSelect` with the tab the user
// picks; none keeps the plain list of tab names.
using SettingsSidebarFactory =
    std::function<std::unique_ptr<QWidget>(SettingsTab tab, std::function<void(SettingsTab)> onSelect)>;

// Owns the one settings window: a sidebar of tabs and the content of the
// chosen one. Built on first use, kept when closed; the tab survives.
class SettingsWindowController final : public QObject {
    Q_OBJECT
public:
    // `scale` is the interface scale the window is laid out at, until
    // `rescale`. `applicationActive` tells whether pelk is the active
    // application (none: ask Qt).
    // `loginItem` outlives the controller: its status is read afresh
    // whenever the window shows.
    // `strings` name the tabs and outlive the controller.
    SettingsWindowController(MainQueue& mainQueue, const Strings& strings, double scale, LoginItem& loginItem,
                             SettingsContentFactory content = {}, std::function<bool()> applicationActive = {},
                             QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // A given tab becomes the shown tab; none keeps the last one.
    void show(std::optional<SettingsTab> tab);
    void select(SettingsTab tab);
    SettingsTab tab() const { return m_tab; }
    QWidget* window() const { return m_window; }
    void setOnBuilt(std::function<void(QWidget&)> handler) { m_onBuilt = std::move(handler); }
    // Before the window is first shown.
    void setSidebar(SettingsSidebarFactory sidebar) { m_sidebar = std::move(sidebar); }
    void setOnRestartOnboarding(std::function<void()> handler) { m_onRestartOnboarding = std::move(handler); }
    // The content's restart command: from a visible window of the active
    // application the window closes first and the restart runs once pelk
    // has stopped being active, or after 0.5 s, whichever comes first; a
    // `show` meanwhile calls it off. Otherwise it runs at once.
    void restartOnboarding();
    bool restartPending() const { return m_pendingRestart.has_value(); }
    // The language changed: the title follows at once, the window's width
    // on the main queue's next turn.
    void retitle();
    // Follows the interface size and the language `preferences` hold (which
    // outlive the controller), as `rescale` and `retitle` do.
    void follow(const Preferences& preferences);
    // Fits an open window to the interface scale `scale` on the main queue's
    // next turn (the change may come from a control of the page): the form
    // and the sidebar are built afresh at their new widths. The window is
    // framed for the decoration the window manager last said it draws, and
    // again whenever it says otherwise: a window sized before its frame was
    // known would reach past the screen by its title bar.
    void rescale(double scale);

    // The window height for a screen's usable height and the window's
    // chrome: 660 points scaled, at most the screen less chrome less 24,
    // never below 320.
    static double height(double scale, std::optional<double> availableHeight, double chrome);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void build();
    // The page and sidebar of the tab, made afresh, then the frame.
    void fit();
    void scheduleFit();
    // The size for the scale and the decoration, the frame inside the
    // screen's usable area.
    void frame();
    // The window manager said something of the window's frame (its frame
    // extents, or a move or resize of its own): once the decoration is
    // other than the one the size allowed for, the window is framed again.
    // Coalesced to the main queue's next turn.
    void frameAnswered();
    void forgetPendingRestart();
    void startPendingRestart();

    MainQueue& m_mainQueue;
    const Strings& m_strings;
    double m_scale;
    LoginItem& m_loginItem;
    SettingsContentFactory m_content;
    SettingsSidebarFactory m_sidebar;
    QWidget* m_sidebarView = nullptr;
    SettingsTab m_tab = SettingsTab::general;
    QWidget* m_window = nullptr;
    QWidget* m_page = nullptr;
    std::function<void(QWidget&)> m_onBuilt;
    std::function<void()> m_onRestartOnboarding;
    std::function<bool()> m_applicationActive;
    std::optional<std::uint64_t> m_pendingRestart;
    std::uint64_t m_restartCount = 0;
    QMetaObject::Connection m_resignActive;
    bool m_fitPending = false;
    std::unique_ptr<FrameExtentsWatch> m_frameWatch;
    // The decoration the window's size last allowed for.
    QMargins m_framedFor;
    bool m_answerPending = false;
};

} // namespace pelk
