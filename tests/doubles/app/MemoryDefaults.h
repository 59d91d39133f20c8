#pragma once

#include "app/Model/DefaultsStore.h"

namespace pelk::test {

// Settings held in memory only, with the kinds exactly as written.
class MemoryDefaults final : public DefaultsStore {
protected:
    QVariant stored(const QString& key) const override { return m_values.value(key); }
    void store(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void erase(const QString& key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace pelk::test
