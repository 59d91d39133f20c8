#include "app/Design/Strings.h"

#include "app/Design/Catalog.h"

#include <QFile>

#include <atomic>

namespace pelk {

namespace {

// Written by the settings on the main thread and read by lookups on any
// thread; relaxed, since only the value itself matters.
std::atomic<AppLanguage>& current()
{
    static std::atomic<AppLanguage> language{effectiveLanguage(AppLanguage::system)};
    return language;
}

} // namespace

AppLanguage Strings::language() { return current().load(std::memory_order_relaxed); }

void Strings::setLanguage(AppLanguage language) { current().store(language, std::memory_order_relaxed); }

QLocale Strings::locale() { return formattingLocale(language()); }

QString Strings::look(const char* key, std::span<const QString> arguments)
{
    return Catalog::shipped().say(key, language(), arguments);
}

QString Strings::look(const char* key, std::int64_t count, std::span<const QString> further)
{
    return Catalog::shipped().say(key, language(), count, further);
}

const QString& Strings::supportAddress()
{
    static const QString address = QStringLiteral("support@pelk.app");
    return address;
}

QString Strings::byteCount(std::int64_t bytes)
{
    return locale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString Strings::pathText(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

} // namespace pelk
