#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#ifndef Q_MOC_RUN
#include "app/Platform/Authenticator.h"
#endif

class QCheckBox;
class QLabel;
class QPushButton;

namespace pelk {

class AppLock;
class LoginItem;
class Preferences;
class Strings;
class Updater;

// Switches the app lock. Switching it off asks the owner through the lock;
// when that is refused the box goes back to the stored value.
class LockToggle final : public QWidget {
    Q_OBJECT
public:
    // `lock` may be none: the box is then disabled and shows the stored
    // value, as it is when the owner cannot authenticate on this computer.
    LockToggle(Preferences& preferences, const Strings& strings, AppLock* lock, AuthenticationAvailability availability,
               QWidget* parent = nullptr);
    QCheckBox* toggle() const { return m_toggle; }
    // The line that says why switching the lock off failed; hidden until then.
    QLabel* refusal() const { return m_refusal; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    Preferences& m_preferences;
    const Strings& m_strings;
    QPointer<AppLock> m_lock;
    QCheckBox* m_toggle;
    QLabel* m_refusal;
};

// Starting at login: the switch, the approval row while the desktop waits
// for the user's approval, and the failure of the last change. With
// `showsOnboardingShortcuts` the switch and the approval button carry the
// key hints Ctrl+J and Ctrl+I that the panel's onboarding answers. Built at the
// interface scale of the window that holds them.
class LoginItemRows final : public QWidget {
    Q_OBJECT
public:
    LoginItemRows(LoginItem& loginItem, const Strings& strings, bool showsOnboardingShortcuts, double scale,
                  QWidget* parent = nullptr);
    QCheckBox* toggle() const { return m_toggle; }

private:
    void refresh();

    LoginItem& m_loginItem;
    const Strings& m_strings;
    bool m_showsOnboardingShortcuts;
    double m_scale;
    QCheckBox* m_toggle;
    QPointer<QWidget> m_rows;
};

// The update framework's two settings and their note. Linux has no
// framework, so both read off and the download box stays disabled.
class UpdateRows final : public QWidget {
    Q_OBJECT
public:
    UpdateRows(Updater& updater, const Strings& strings, double scale, QWidget* parent = nullptr);

private:
    Updater& m_updater;
};

} // namespace pelk
