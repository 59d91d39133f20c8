#include "app/Design/Catalog.h"

#include "app/Design/TextFormat.h"

#include <QTranslator>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>

namespace pelk {

namespace {

// Qt's plural rules take a non-negative int (a negative one means "no
// plural"); the rules of our languages depend on the magnitude alone, and
// every count past INT_MAX takes the same form as INT_MAX.
int pluralCount(std::int64_t count)
{
    if (count == INT64_MIN)
        return INT_MAX;
    return int(std::min<std::int64_t>(count < 0 ? -count : count, INT_MAX));
}

QString lookUp(const QTranslator* table, const char* key, std::optional<std::int64_t> count)
{
    if (!table)
        return {};
    // Id-based tables store the id as the source text of an empty context.
    QString found = table->translate("", key, nullptr, count ? pluralCount(*count) : -1);
    // A message without plural forms has one text only, which Qt does not
    // find when asked for the other form.
    if (found.isEmpty() && count)
        found = table->translate("", key, nullptr, -1);
    return found;
}

} // namespace

const Catalog& Catalog::shipped()
{
    // Kept for the life of the process and never destroyed: lookups may
    // still run on other threads while static objects are torn down.
    static const Catalog* const catalog = new Catalog(QStringLiteral(":/i18n"), QStringLiteral("pelk"));
    return *catalog;
}

Catalog::Catalog(const QString& folder, const QString& baseName)
{
    for (AppLanguage language : spokenLanguages) {
        auto table = std::make_unique<QTranslator>();
        if (table->load(baseName + u'_' + translationSuffix(language), folder))
            m_tables[spokenIndex(language)] = std::move(table);
    }
}

Catalog::~Catalog() = default;

bool Catalog::hasTable(AppLanguage language) const { return table(language) != nullptr; }

const QTranslator* Catalog::table(AppLanguage language) const
{
    const std::size_t index = spokenIndex(language);
    return index < m_tables.size() ? m_tables[index].get() : nullptr;
}

QString Catalog::text(const char* key, AppLanguage language, std::optional<std::int64_t> count) const
{
    if (effectiveLanguage(language) != AppLanguage::english) {
        QString translated = lookUp(table(language), key, count);
        if (!translated.isEmpty())
            return translated;
    }
    QString english = lookUp(table(AppLanguage::english), key, count);
    return english.isEmpty() ? QString::fromUtf8(key) : english;
}

QString Catalog::say(const char* key, AppLanguage language, std::span<const QString> arguments) const
{
    return formatText(text(key, language), arguments);
}

QString Catalog::say(const char* key, AppLanguage language, std::int64_t count, std::span<const QString> further) const
{
    QVarLengthArray<QString, 8> arguments;
    arguments.append(countText(count, language));
    arguments.append(further.data(), qsizetype(further.size()));
    return formatText(text(key, language, count), arguments);
}

} // namespace pelk
