#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QTranslator;

namespace pelk {

// The language the user chose for pelk's texts. `system` follows the
// desktop's preferred languages; the others have a catalogue of their own
// and a row in `spokenLanguageFacts`.
enum class AppLanguage { system, english, traditionalChinese, japanese };

// What pelk needs to know of a language it speaks, in one row, so that a
// new language is its catalogue in translations/ and a row here.
struct LanguageFacts {
    AppLanguage language;
    const char* raw;           // the choice as stored: the case name
    const char* code;          // its BCP-47 tag, as language and script
    const char* localeTag;     // the locale its dates and numbers are written in, for ICU and Qt
    const char* suffix;        // of its translation files, ours and Qt's
    const char* nativeName;    // UTF-8, as the language picker lists it
    const char* webPath;       // what precedes a page's path on pelk's site in this language
    AppLanguage keywordsAfter; // whose template keywords follow its own in a search
};

// The languages that have catalogues, English (the fallback) first. English
// users also find templates by their Chinese words, everyone else by the
// English ones.
inline constexpr std::array<LanguageFacts, 3> spokenLanguageFacts = {{
    {AppLanguage::english, "english", "en", "en", "en", "English", "", AppLanguage::traditionalChinese},
    {AppLanguage::traditionalChinese, "traditionalChinese", "zh-Hant", "zh-Hant-TW", "zh_TW", "繁體中文", "/zh-tw",
     AppLanguage::english},
    {AppLanguage::japanese, "japanese", "ja", "ja-JP", "ja", "日本語", "/ja", AppLanguage::english},
}};

inline constexpr std::array<AppLanguage, spokenLanguageFacts.size()> spokenLanguages = [] {
    std::array<AppLanguage, spokenLanguageFacts.size()> languages{};
    for (std::size_t i = 0; i < languages.size(); ++i)
        languages[i] = spokenLanguageFacts[i].language;
    return languages;
}();

// `system`, then the spoken languages: the order of the enumeration.
inline constexpr std::array<AppLanguage, spokenLanguages.size() + 1> allAppLanguages = [] {
    std::array<AppLanguage, spokenLanguages.size() + 1> languages{AppLanguage::system};
    for (std::size_t i = 0; i < spokenLanguages.size(); ++i)
        languages[i + 1] = spokenLanguages[i];
    return languages;
}();

// The position of a spoken language in `spokenLanguages`; for `system`,
// that of the language it resolves to.
std::size_t spokenIndex(AppLanguage language);
// The row of a spoken language; for `system`, that of the language it
// resolves to.
const LanguageFacts& languageFacts(AppLanguage language);

// The text a choice is stored as: the case name, exactly.
QString rawValue(AppLanguage language);
// The choice stored as exactly `text` (letter case counts), or none.
std::optional<AppLanguage> appLanguageFromRaw(QStringView text);

// "en", "zh-Hant" or "ja"; for `system`, the code of the language it
// resolves to.
QString languageCode(AppLanguage language);

// The spoken language a language tag means: language and script must agree
// once both are expanded with their likely subtags (so zh-TW and zh-HK mean
// Traditional Chinese and zh-CN does not); the region is not compared.
std::optional<AppLanguage> spokenLanguage(QStringView tag);

// The first spoken language among the preferred tags, in order; English
// when none is spoken.
AppLanguage effectiveLanguage(const QStringList& preferredTags);
// `language` itself, or for `system` the effective language of the
// desktop's preferred tags.
AppLanguage effectiveLanguage(AppLanguage language);

// The suffix of a language's translation files ("en", "zh_TW", "ja"), ours
// and Qt's alike; for `system`, that of the language it resolves to.
QString translationSuffix(AppLanguage language);

// The locale numbers, dates and sizes are written in: en, zh-Hant-TW or
// ja-JP, and the desktop's own locale for `system`.
QLocale formattingLocale(AppLanguage language);
// A count as `language` writes numbers, grouped by thousands ("26,390"):
// every count a text shows is written by this.
QString countText(std::int64_t count, AppLanguage language);

// The desktop's preferred language tags, in the user's order, read the
// first time anything asks and kept for the life of the process.
const QStringList& systemLanguageTags();

// Makes the text Qt draws itself (standard buttons, dialogs, number and
// date formats) follow `language`. Call once, after the application object
// exists (Qt installs translators only into a running application), with
// the stored choice. The desktop's own tags are captured first, so the
// override never hides them. For `system` nothing changes. Otherwise the
// default locale is set and Qt's translation of its own texts is installed
// into the application; it stays in force for as long as the caller keeps
// the returned translator (null for English, which Qt speaks already, or
// when Qt's translation is not installed on this system). A later change
// of choice takes effect at the next start.
std::unique_ptr<QTranslator> chromeFollows(AppLanguage language);

} // namespace pelk
