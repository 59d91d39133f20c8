#include "app/Design/AppLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <unicode/locid.h>

#include <cstring>

namespace pelk {

namespace {

struct Expanded {
    std::string language;
    std::string script;
};

// The tag with its likely script and region added (zh-TW → zh-Hant-TW);
// none when ICU cannot read it or it names no language.
std::optional<Expanded> expanded(QStringView tag)
{
    const QByteArray bytes = tag.toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(bytes.constData(), int(bytes.size())), status);
    // An undetermined language ("", "und") would expand to English, which
    // the user never asked for.
    if (U_FAILURE(status) || locale.isBogus() || std::strlen(locale.getLanguage()) == 0)
        return std::nullopt;
    locale.addLikelySubtags(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Expanded{locale.getLanguage(), locale.getScript()};
}

// Rows follow the enumeration, so that a language's row is found by its
// value and `allAppLanguages` lists the cases in order.
constexpr bool rowsFollowTheEnumeration()
{
    for (std::size_t i = 0; i < spokenLanguageFacts.size(); ++i)
        if (spokenLanguageFacts[i].language != AppLanguage(i + 1))
            return false;
    return true;
}
static_assert(rowsFollowTheEnumeration());
static_assert(spokenLanguages.front() == AppLanguage::english, "English is the fallback and comes first");

} // namespace

std::size_t spokenIndex(AppLanguage language) { return std::size_t(effectiveLanguage(language)) - 1; }

const LanguageFacts& languageFacts(AppLanguage language) { return spokenLanguageFacts[spokenIndex(language)]; }

QString rawValue(AppLanguage language)
{
    return QLatin1String(language == AppLanguage::system ? "system" : languageFacts(language).raw);
}

std::optional<AppLanguage> appLanguageFromRaw(QStringView text)
{
    for (AppLanguage language : allAppLanguages) {
        if (text == rawValue(language))
            return language;
    }
    return std::nullopt;
}

QString languageCode(AppLanguage language) { return QLatin1String(languageFacts(language).code); }

QString translationSuffix(AppLanguage language) { return QLatin1String(languageFacts(language).suffix); }

std::optional<AppLanguage> spokenLanguage(QStringView tag)
{
    const std::optional<Expanded> wanted = expanded(tag);
    if (!wanted)
        return std::nullopt;
    for (AppLanguage language : spokenLanguages) {
        // Empty subtags compare equal to each other and to nothing else.
        const std::optional<Expanded> spoken = expanded(languageCode(language));
        if (spoken && spoken->language == wanted->language && spoken->script == wanted->script)
            return language;
    }
    return std::nullopt;
}

AppLanguage effectiveLanguage(const QStringList& preferredTags)
{
    for (const QString& tag : preferredTags) {
        if (std::optional<AppLanguage> language = spokenLanguage(tag))
            return *language;
    }
    return AppLanguage::english;
}

AppLanguage effectiveLanguage(AppLanguage language)
{
    if (language != AppLanguage::system)
        return language;
    // The tags never change, so neither does their answer.
    static const AppLanguage resolved = effectiveLanguage(systemLanguageTags());
    return resolved;
}

QLocale formattingLocale(AppLanguage language)
{
    if (language == AppLanguage::system)
        return QLocale::system();
    return QLocale(QLatin1String(languageFacts(language).localeTag));
}

QString countText(std::int64_t count, AppLanguage language)
{
    return formattingLocale(language).toString(static_cast<qlonglong>(count));
}

const QStringList& systemLanguageTags()
{
    static const QStringList tags = QLocale::system().uiLanguages();
    return tags;
}

std::unique_ptr<QTranslator> chromeFollows(AppLanguage language)
{
    (void)systemLanguageTags();
    if (language == AppLanguage::system)
        return nullptr;
    QLocale::setDefault(formattingLocale(language));
    // Qt's own texts are English already.
    if (language == AppLanguage::english)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + translationSuffix(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace pelk
