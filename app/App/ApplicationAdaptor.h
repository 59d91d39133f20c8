#pragma once

#include "app/App/SingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace pelk {

// The freedesktop application interface: every way of being asked for
// comes down to activation; pelk opens no files and has no actions.
class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance* owner) : QDBusAbstractAdaptor(owner), m_owner(owner) { }

public Q_SLOTS:
    void Activate(const QVariantMap& platformData)
    {
        (void)platformData;
        QMetaObject::invokeMethod(m_owner, &SingleInstance::activated, Qt::QueuedConnection);
    }
    void Open(const QStringList& uris, const QVariantMap& platformData)
    {
        (void)uris;
        Activate(platformData);
    }
    void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData)
    {
        (void)name;
        (void)parameter;
        Activate(platformData);
    }

private:
    SingleInstance* m_owner;
};

} // namespace pelk
