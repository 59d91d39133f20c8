/*
 * Settles at launch whether this process runs on or yields to a copy already running. With a
 * connected bus the bus name alone decides; the lock file is tried only without one. The returned
 * object holds whichever claim was won, and destroying it gives that claim up.
 */
#include "app/App/SingleInstance.h"

#include "app/App/ApplicationAdaptor.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLockFile>
#include <QString>
#include <QVariantMap>

namespace pelk {

SingleInstance::SingleInstance(QDBusConnection bus) : m_bus(std::move(bus)) { }

SingleInstance::~SingleInstance()
{
    // Under the lock-file claim this stays false, and the QLockFile member unlocks itself when
    // destroyed.
    if (m_ownsName) {
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
        m_bus.unregisterService(QString::fromLatin1(serviceName));
    }
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const QDBusConnection& bus,
                                                      const std::filesystem::path& dataFolder, Outcome& outcome)
{
    std::unique_ptr<SingleInstance> instance(new SingleInstance(bus));
    if (bus.isConnected()) {
        new ApplicationAdaptor(instance.get());
        const QString name = QString::fromLatin1(serviceName);
        // Registered before the name is requested, so a later copy that finds the name taken can
        // already reach the object.
        instance->m_bus.registerObject(QString::fromLatin1(objectPath), instance.get());
        auto reply = instance->m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                                  QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            instance->m_ownsName = true;
            outcome = Outcome::first;
            return instance;
        }
        instance->m_bus.unregisterObject(QString::fromLatin1(objectPath));
        auto call = QDBusMessage::createMethodCall(name, QString::fromLatin1(objectPath),
                                                   QString::fromLatin1(interfaceName), QStringLiteral("Activate"));
        call << QVariantMap{};
        // Waits at most 5000 ms; an error reply or a timeout both end as refused.
        const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, 5000);
        outcome = answer.type() == QDBusMessage::ReplyMessage ? Outcome::handedOver : Outcome::refused;
        return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(QString::fromStdString((dataFolder / lockFileName).string()));
    // Zero stops the lock from going stale by age, as Qt's default of 30 seconds would allow while
    // the first copy still runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        outcome = Outcome::refused;
        return nullptr;
    }
    instance->m_lock = std::move(lock);
    outcome = Outcome::first;
    return instance;
}

} // namespace pelk
