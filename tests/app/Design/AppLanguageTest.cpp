/*
 * Checks how the application picks its language and what follows from the choice. A stored raw
 * value is read back into a language, or the desktop's list of tags is searched for the first one
 * the application speaks, with English as the fallback; codes, formatting locales and Qt's own
 * texts then follow from the result. The last test walks the table of languages and holds each row
 * against the functions that read it. Choosing a language for Qt's texts can change the
 * process-wide default locale, so the test that does so sets the old one again at its end.
 */
#include "app/Design/AppLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace appLanguageTest {

using namespace pelk;

namespace {

// Turns a missing language into "none", so that a failed comparison prints readable names on both
// sides.
std::string show(std::optional<AppLanguage> language) { return language ? rawValue(*language).toStdString() : "none"; }

} // namespace

TEST(AppLanguageTest, RawValuesReadBackExactly)
{
    for (AppLanguage language : allAppLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        EXPECT_EQ(appLanguageFromRaw(rawValue(language)), language);
    }
    EXPECT_EQ(rawValue(AppLanguage::traditionalChinese), "traditionalChinese");
    // Reading is exact: other capitals, a trailing space, an empty text and the language codes
    // themselves all give no language.
    for (const char* text : {"System", "JAPANESE", "english ", "", "zh-Hant", "ja"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(appLanguageFromRaw(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(AppLanguageTest, CodesAndTheSystemsCode)
{
    EXPECT_EQ(languageCode(AppLanguage::english), "en");
    EXPECT_EQ(languageCode(AppLanguage::traditionalChinese), "zh-Hant");
    EXPECT_EQ(languageCode(AppLanguage::japanese), "ja");
    // The system choice has no code of its own; it takes the code of whichever language the
    // desktop's tags lead to.
    EXPECT_EQ(languageCode(AppLanguage::system), languageCode(effectiveLanguage(systemLanguageTags())));
}

TEST(AppLanguageTest, TagsMeanASpokenLanguageByLanguageAndScript)
{
    // Language and script both have to match, and a script left out is the one usual for the tag:
    // zh-TW counts as Traditional, zh-CN as Simplified. A written script outweighs the region, so
    // zh-Hant-CN still matches, while ja-Latn fails although its language is Japanese. A region
    // without a language, as in und-TW, is not enough.
    const struct {
        const char* tag;
        std::optional<AppLanguage> expected;
    } cases[] = {
        {"en", AppLanguage::english},
        {"en-GB", AppLanguage::english},
        {"en-Latn-IN", AppLanguage::english},
        {"ja", AppLanguage::japanese},
        {"ja-JP", AppLanguage::japanese},
        {"zh-TW", AppLanguage::traditionalChinese},
        {"zh-HK", AppLanguage::traditionalChinese},
        {"zh-Hant", AppLanguage::traditionalChinese},
        {"zh-Hant-CN", AppLanguage::traditionalChinese}, // the region is not compared
        // Chinese alone, and Chinese of China, are written in Simplified script.
        {"zh", std::nullopt},
        {"zh-CN", std::nullopt},
        {"zh-Hans-CN", std::nullopt},
        {"ja-Latn", std::nullopt},
        {"fr-FR", std::nullopt},
        {"C", std::nullopt},
        {"", std::nullopt},
        {"und", std::nullopt},
        {"und-TW", std::nullopt},
        {"not a tag", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(show(spokenLanguage(QString::fromUtf8(c.tag))), show(c.expected));
    }
}

TEST(AppLanguageTest, EffectiveLanguageIsTheFirstSpokenPreference)
{
    // The order of preference decides. In the list of four, de-DE and zh-Hans-CN are not spoken,
    // so ja wins, and zh-TW after it no longer counts. A list with no spoken language, or an empty
    // one, gives English.
    const struct {
        QStringList tags;
        AppLanguage expected;
    } cases[] = {
        {{"fr-FR", "ja-JP"}, AppLanguage::japanese},  {{"zh-Hans-CN"}, AppLanguage::english},
        {{"zh-HK"}, AppLanguage::traditionalChinese}, {{"en-GB"}, AppLanguage::english},
        {{"zh-TW"}, AppLanguage::traditionalChinese}, {{"de-DE", "zh-Hans-CN", "ja", "zh-TW"}, AppLanguage::japanese},
        {{"ko-KR", "fr"}, AppLanguage::english},      {{}, AppLanguage::english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags.join(u',').toStdString());
        EXPECT_EQ(rawValue(effectiveLanguage(c.tags)), rawValue(c.expected));
    }
    // A language chosen outright is returned as it is; only the system choice goes on to the
    // desktop's tags.
    EXPECT_EQ(effectiveLanguage(AppLanguage::japanese), AppLanguage::japanese);
    EXPECT_EQ(effectiveLanguage(AppLanguage::system), effectiveLanguage(systemLanguageTags()));
}

TEST(AppLanguageTest, FormattingLocales)
{
    EXPECT_EQ(formattingLocale(AppLanguage::english).name(), "en_US");
    EXPECT_EQ(formattingLocale(AppLanguage::traditionalChinese).name(), "zh_TW");
    // The name holds only language and territory, so the script is checked apart from it.
    EXPECT_EQ(formattingLocale(AppLanguage::traditionalChinese).script(), QLocale::TraditionalChineseScript);
    EXPECT_EQ(formattingLocale(AppLanguage::japanese).name(), "ja_JP");
    EXPECT_EQ(formattingLocale(AppLanguage::system), QLocale::system());
}

TEST(AppLanguageTest, ChromeFollowingSystemChangesNothing)
{
    // A QLocale made without arguments copies the current default, so this keeps the state from
    // before the call.
    const QLocale before;
    EXPECT_EQ(chromeFollows(AppLanguage::system), nullptr);
    EXPECT_EQ(QLocale(), before);
}

TEST(AppLanguageTest, ChromeFollowsAChosenLanguageWithoutHidingTheDesktopsTags)
{
    const QLocale before;
    // Taken before the default locale changes, to be compared with the values read while Japanese
    // is in force.
    const QStringList tags = systemLanguageTags();
    const AppLanguage systemLanguage = effectiveLanguage(AppLanguage::system);
    {
        std::unique_ptr<QTranslator> chrome = chromeFollows(AppLanguage::japanese);
        ASSERT_NE(chrome, nullptr) << "Qt's Japanese translation (qtbase_ja.qm) did not load";
        EXPECT_EQ(QLocale().name(), "ja_JP");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("キャンセル"));
        // The default locale is Japanese by now. If the tags followed it, the system choice would
        // resolve to the language chosen last and the desktop's own preference would be lost.
        EXPECT_EQ(systemLanguageTags(), tags);
        EXPECT_EQ(effectiveLanguage(AppLanguage::system), systemLanguage);
    }
    // Dropping the translator takes Qt's texts back to English.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");

    // Qt's texts are English in the source, so there is no translator to hold. Unlike the null
    // returned for the system choice, this one comes with a changed default locale.
    EXPECT_EQ(chromeFollows(AppLanguage::english), nullptr);
    EXPECT_EQ(QLocale().name(), "en_US");
    // The default locale outlives the translator and would carry over into later tests.
    QLocale::setDefault(before);
}

// A row is all the application knows of a language: its facts must agree
// with each other, and its catalogue must load and speak it.
TEST(AppLanguageTest, EveryRowIsALanguageWithItsOwnCatalogue)
{
    std::set<std::string> suffixes;
    std::set<std::string> paths;
    for (const LanguageFacts& row : spokenLanguageFacts) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(appLanguageFromRaw(QString::fromLatin1(row.raw)), row.language);
        // Addresses are compared, not contents: the lookup has to return the table's own row, and
        // the index below is that row's distance from the start of the table.
        EXPECT_EQ(&languageFacts(row.language), &row);
        EXPECT_EQ(spokenIndex(row.language), std::size_t(&row - spokenLanguageFacts.data()));
        // Its tag, its locale and the locale its numbers are written in all
        // mean the language itself.
        EXPECT_EQ(show(spokenLanguage(QString::fromLatin1(row.code))), row.raw);
        EXPECT_EQ(show(spokenLanguage(QString::fromLatin1(row.localeTag))), row.raw);
        EXPECT_EQ(show(spokenLanguage(formattingLocale(row.language).bcp47Name())), row.raw);
        EXPECT_FALSE(QString::fromUtf8(row.nativeName).isEmpty());
        // Inserting into a set reports false in `second` when the value is already there, which
        // catches a duplicate in a later row.
        EXPECT_TRUE(suffixes.insert(row.suffix).second) << "two languages share a catalogue";
        EXPECT_TRUE(paths.insert(row.webPath).second) << "two languages share the web pages";
        // The language named here has to be another one from the table, neither the row's own nor
        // the system choice.
        EXPECT_NE(row.keywordsAfter, row.language);
        EXPECT_NE(row.keywordsAfter, AppLanguage::system);

        // Never installed in the application, so the lookup below is answered by this catalogue
        // alone. A text it lacks comes back empty.
        QTranslator catalogue;
        ASSERT_TRUE(
            catalogue.load(QStringLiteral("pelk_") + translationSuffix(row.language), QStringLiteral(":/i18n")));
        EXPECT_FALSE(catalogue.translate("", "followTheSystem").isEmpty());
    }
    EXPECT_EQ(allAppLanguages.front(), AppLanguage::system);
    // The extra entry is the system choice, which comes first in the list and has no row in the
    // table.
    EXPECT_EQ(allAppLanguages.size(), spokenLanguageFacts.size() + 1);
}

} // namespace appLanguageTest
