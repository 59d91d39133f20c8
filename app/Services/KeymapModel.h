#pragma once

#include "app/Services/Keymap.h"

#include <QObject>
#include <QString>

namespace pelk {

// What the keymap window shows: a section, or the results of a query while
// one is typed. The search field writes `query`, the section keys step.
class KeymapModel final : public QObject {
    Q_OBJECT
public:
    explicit KeymapModel(QObject* parent = nullptr);

    KeymapSection section() const { return m_section; }
    void setSection(KeymapSection section);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    bool isSearching() const { return !m_query.trimmed().isEmpty(); }

    // What this desktop offers: the window lists only the shortcuts that
    // work with it. Nothing beyond pelk itself until told.
    const KeymapAbilities& abilities() const { return m_abilities; }
    void setAbilities(const KeymapAbilities& abilities);

    // Moves `count` sections on, wrapping around either way however large
    // the count; nothing while searching.
    void step(int count);

    static int wrapped(int index, int count);

Q_SIGNALS:
    void sectionChanged(pelk::KeymapSection section);
    void queryChanged(const QString& query);
    void abilitiesChanged();

private:
    KeymapSection m_section = KeymapSection::list;
    QString m_query;
    KeymapAbilities m_abilities;
};

} // namespace pelk
