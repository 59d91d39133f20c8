#pragma once

#include "app/Design/AppLanguage.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QTranslator;

namespace pelk {

// The compiled text tables, one per spoken language, and the lookup that
// falls back from the language's text to the English text to the key
// itself. The translators are private to the catalogue, never installed
// into the application: Qt's own lookup knows no such fallback.
class Catalog {
public:
    // The tables compiled into the application (":/i18n/pelk_<lang>.qm"),
    // loaded the first time anything asks, from any thread.
    static const Catalog& shipped();

    // The tables "<folder>/<baseName>_<suffix>.qm", one for each spoken
    // language by its translation suffix;
    // a table that does not load leaves its language to the fallback.
    Catalog(const QString& folder, const QString& baseName);
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    bool hasTable(AppLanguage language) const;

    // The unformatted text of `key` in `language` (`system` meaning its
    // effective language); with a count, its plural form for that count.
    // An empty or unfinished translation counts as missing.
    QString text(const char* key, AppLanguage language, std::optional<std::int64_t> count = std::nullopt) const;

    // `text` with its placeholders filled (formatText).
    QString say(const char* key, AppLanguage language, std::span<const QString> arguments) const;
    // The plural form for `count`, filled with the count (grouped as the
    // language's locale writes numbers, "26,390") as its first argument and
    // the further arguments after it.
    QString say(const char* key, AppLanguage language, std::int64_t count, std::span<const QString> further) const;

private:
    const QTranslator* table(AppLanguage language) const;

    std::array<std::unique_ptr<QTranslator>, spokenLanguages.size()> m_tables; // in spokenLanguages order
};

} // namespace pelk
