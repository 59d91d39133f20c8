#pragma once

#include <QDBusConnection>
#include <QObject>

#include <filesystem>
#include <memory>

class QLockFile;

namespace pelk {

// One pelk per user. The first copy owns "co.brenvale.pelk" on the session
// bus and answers org.freedesktop.Application at /co/brenvale/pelk; a later
// copy finds the name taken, asks the first to activate (the reopen) and
// leaves before it touches the drawer. Without a session bus a lock file in
// the data folder refuses a second copy.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* serviceName = "co.brenvale.pelk";
    static constexpr const char* objectPath = "/co/brenvale/pelk";
    static constexpr const char* interfaceName = "org.freedesktop.Application";
    static constexpr const char* lockFileName = "pelk.lock";

    enum class Outcome {
        // This is the one copy; keep the object while pelk runs.
        first,
        // Another copy runs and was asked to come forward.
        handedOver,
        // Another copy runs and could not be told.
        refused,
    };

    // Claims the name on `bus` (when connected), else the lock file in
    // `dataFolder`. The object only with `first`.
    static std::unique_ptr<SingleInstance> claim(const QDBusConnection& bus, const std::filesystem::path& dataFolder,
                                                 Outcome& outcome);
    ~SingleInstance() override;

Q_SIGNALS:
    // Another launch asked for pelk.
    void activated();

private:
    explicit SingleInstance(QDBusConnection bus);

    QDBusConnection m_bus;
    bool m_ownsName = false;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace pelk
