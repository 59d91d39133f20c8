#pragma once

#include "app/Model/RecentFileSource.h"
#include "app/Settings/SettingsStyle.h"
#include "app/Settings/SettingsTab.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>

#ifndef Q_MOC_RUN
#include "app/Platform/Authenticator.h"
#endif

class QLabel;
class QListWidget;
class QScrollArea;
class QVBoxLayout;

namespace pelk {

class AppLock;
class ClipboardService;
class KeyboardLayouts;
class LoginItem;
class MainQueue;
class Preferences;
class RecentFolderAccess;
class SettingsBackup;
class Strings;
class SystemShortcuts;
class Updater;

// The services the settings rows show besides those the window controller
// hands over, and the desktop steps they take; every member outlives the
// views.
struct SettingsServices {
    // The texts of every tab.
    const Strings& strings;
    const KeyboardLayouts& layouts;
    SystemShortcuts& systemShortcuts;
    Updater& updater;
    RecentFolderAccess& recentFolders;
    MainQueue& mainQueue;
    // Where the problem report goes when no mail application takes it.
    ClipboardService* clipboard = nullptr;
    // pelk runs as a native Wayland client (forced by QT_QPA_PLATFORM, or
    // no X display answered): the general tab says what does not work.
    bool nativeWayland = false;
    // Whether the owner can authenticate on this computer, asked at each
    // evaluation of the security tab; none reads the lock's authenticator.
    std::function<AuthenticationAvailability()> availability = {};
    // Opens a link; true when something took it.
    std::function<bool(const QUrl&)> openUrl = {};
    // A modal alert with a message and an informative text.
    std::function<void(const QString& message, const QString& informative)> alert = {};
    // Shows a folder selected in the file manager.
    std::function<void(const std::filesystem::path& folder)> reveal = {};
    // The sync rows at the form's interface scale, once sync is part of the
    // application; none shows the disabled "Turn On Sync" button.
    std::function<QWidget*(QWidget* parent, double scale)> syncRows = {};

    // The desktop's own ways: QDesktopServices, a message box, the file
    // manager's ShowItems call (else the folder opened).
    void useDesktopDefaults();
};

// The grouped form of one settings tab. It keeps no state of its own: rows
// follow `Preferences` and the services, and the whole form is made afresh
// when the interface size or the language changes, so no row state
// survives a change of size.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    using Tab = SettingsTab;

    // `lock` and `backup` may be none; `onRestartOnboarding` may be empty.
    SettingsView(Preferences& preferences, AppLock* lock, SettingsBackup* backup,
                 std::function<void()> onRestartOnboarding, LoginItem& loginItem, bool fillsWindow, Tab tab,
                 SettingsServices& services, QWidget* parent = nullptr);

    Tab tab() const { return m_tab; }
    // The current form; replaced on a rebuild.
    QWidget* form() const { return m_form; }

    // The line that closes a section: 10 × scale, muted.
    QLabel* note(const QString& text, QWidget* parent = nullptr) const;
    static double formWidth(double scale) { return 460 * scale; }

    // The recent-file source binding: reading tells whether the source is
    // chosen; turning one on asks for the folder's access first (nothing
    // changes when it is refused); turning it off asks nothing.
    bool source(RecentFileSource source) const;
    void setSource(RecentFileSource source, bool on);
    // Asks again for a source's folder: granted, the unchanged set is
    // assigned, so the recent files are searched afresh; refused, the
    // source leaves the set.
    void reauthorize(RecentFileSource source);

    // The general tab's report: the mail link, else the text copied and an
    // alert naming the support address.
    void reportProblem();
    // The export button: nothing while exporting; the drawer opened first.
    void exportDrawer();

private:
    void rebuild();
    void scheduleRebuild();
    void buildGeneral(QVBoxLayout& form);
    void buildAppearance(QVBoxLayout& form);
    void buildSecurity(QVBoxLayout& form);
    void buildFiles(QVBoxLayout& form);
    QWidget* recentSources(QWidget* parent);
    AuthenticationAvailability availability() const;
    // The interface scale the form is built at: the settings' own.
    double scale() const;

    Preferences& m_preferences;
    QPointer<AppLock> m_lock;
    SettingsBackup* m_backup;
    std::function<void()> m_onRestartOnboarding;
    LoginItem& m_loginItem;
    bool m_fillsWindow;
    Tab m_tab;
    SettingsServices& m_services;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_form;
    bool m_rebuildPending = false;
};

// The tab list beside the form: one row per tab with its label and symbol;
// made afresh when the language or the size changes.
class SettingsSidebar final : public QWidget {
    Q_OBJECT
public:
    SettingsSidebar(Preferences& preferences, const Strings& strings, SettingsTab tab,
                    std::function<void(SettingsTab)> onSelect, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    // As wide as its longest tab name with its icon needs.
    QSize sizeHint() const override;
    // "<language>-<scale>": the identity the list is built under.
    const QString& identity() const { return m_identity; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // The list shows the open tab in the accent whether it has the focus or
    // not: the window's palette greys a selection without focus, which would
    // leave the tab's icon, drawn for the accent, white on grey.
    void keepSelectionInAccent();

    Preferences& m_preferences;
    const Strings& m_strings;
    SettingsTab m_tab;
    std::function<void(SettingsTab)> m_onSelect;
    QListWidget* m_list = nullptr;
    QString m_identity;
};

} // namespace pelk
