#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pelk {

// The application's side of software updates: the version an update check
// found on its own and the user has not looked at yet, which puts a notice
// on the tray icon. Linux has no update framework: `hasController` stays
// false, so the update rows stay hidden; the delegate operations keep their
// meaning for a framework that may come.
class Updater final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hasController() const { return false; }
    const std::optional<QString>& pendingVersion() const { return m_pendingVersion; }

    // The framework's questions and announcements.
    bool supportsGentleScheduledUpdateReminders() const { return true; }
    void willShowUpdate(const QString& displayVersion, bool userInitiated);
    void didGiveUserAttention();
    void willFinishUpdateSession();

Q_SIGNALS:
    void pendingVersionChanged(const std::optional<QString>& version);

private:
    void setPendingVersion(std::optional<QString> version);

    std::optional<QString> m_pendingVersion;
};

} // namespace pelk
