#include "app/Design/Strings.h"

#include "app/Design/Catalog.h"

#include <QFile>

namespace pelk {

AppLanguage Strings::language() const { return m_language.load(std::memory_order_relaxed); }

void Strings::setLanguage(AppLanguage language) { m_language.store(language, std::memory_order_relaxed); }

QLocale Strings::locale() const { return formattingLocale(language()); }

QString Strings::number(std::int64_t count) const { return countText(count, language()); }

QString Strings::look(const char* key, std::span<const QString> arguments) const
{
    return Catalog::shipped().say(key, language(), arguments);
}

QString Strings::look(const char* key, std::int64_t count, std::span<const QString> further) const
{
    return Catalog::shipped().say(key, language(), count, further);
}

const QString& Strings::supportAddress()
{
    static const QString address = QStringLiteral("support@pelk.app");
    return address;
}

QString Strings::byteCount(std::int64_t bytes) const
{
    // Qt's formatter has no singular ("1 bytes") and leaves the unit in
    // English for some languages ("999 byte"): sizes under a kilobyte are
    // the catalogue's, with its plural forms.
    if (bytes >= 0 && bytes < 1000)
        return say("byteCount", Count{bytes});
    return locale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString Strings::fileLabel(const QString& kind, std::int64_t bytes) const
{
    return kind + QStringLiteral(" \u00B7 ") + byteCount(bytes);
}

QString Strings::pathText(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

} // namespace pelk
