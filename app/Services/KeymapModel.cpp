#include "app/Services/KeymapModel.h"

namespace pelk {

KeymapModel::KeymapModel(QObject* parent) : QObject(parent) { }

void KeymapModel::setSection(KeymapSection section)
{
    if (m_section == section)
        return;
    m_section = section;
    Q_EMIT sectionChanged(section);
}

void KeymapModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged(query);
}

void KeymapModel::setAbilities(const KeymapAbilities& abilities)
{
    if (m_abilities == abilities)
        return;
    m_abilities = abilities;
    Q_EMIT abilitiesChanged();
}

int KeymapModel::wrapped(int index, int count)
{
    // The remainder of a negative sum is negative in C++: bring it back
    // into range rather than adding one turn, which falls short for steps
    // of more than a turn backwards.
    const int n = KeymapSections::count;
    return (((index + count) % n) + n) % n;
}

void KeymapModel::step(int count)
{
    if (isSearching())
        return;
    const int i = KeymapSections::indexOf(m_section);
    setSection(KeymapSections::all()[static_cast<std::size_t>(wrapped(i, count))]);
}

} // namespace pelk
