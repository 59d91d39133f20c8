#include "app/Design/AppLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace pelk;

namespace {

std::string show(std::optional<AppLanguage> language)
{
    return language ? rawValue(*language).toStdString() : "none";
}

} // namespace

TEST(AppLanguageTest, RawValuesReadBackExactly)
{
    for (AppLanguage language : allAppLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        EXPECT_EQ(appLanguageFromRaw(rawValue(language)), language);
    }
    EXPECT_EQ(rawValue(AppLanguage::traditionalChinese), "traditionalChinese");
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
    EXPECT_EQ(languageCode(AppLanguage::system), languageCode(effectiveLanguage(systemLanguageTags())));
}

TEST(AppLanguageTest, TagsMeanASpokenLanguageByLanguageAndScript)
{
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
    const struct {
        QStringList tags;
        AppLanguage expected;
    } cases[] = {
        {{"fr-FR", "ja-JP"}, AppLanguage::japanese},
        {{"zh-Hans-CN"}, AppLanguage::english},
        {{"zh-HK"}, AppLanguage::traditionalChinese},
        {{"en-GB"}, AppLanguage::english},
        {{"zh-TW"}, AppLanguage::traditionalChinese},
        {{"de-DE", "zh-Hans-CN", "ja", "zh-TW"}, AppLanguage::japanese},
        {{"ko-KR", "fr"}, AppLanguage::english},
        {{}, AppLanguage::english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags.join(u',').toStdString());
        EXPECT_EQ(rawValue(effectiveLanguage(c.tags)), rawValue(c.expected));
    }
    EXPECT_EQ(effectiveLanguage(AppLanguage::japanese), AppLanguage::japanese);
    EXPECT_EQ(effectiveLanguage(AppLanguage::system), effectiveLanguage(systemLanguageTags()));
}

TEST(AppLanguageTest, FormattingLocales)
{
    EXPECT_EQ(formattingLocale(AppLanguage::english).name(), "en_US");
    EXPECT_EQ(formattingLocale(AppLanguage::traditionalChinese).name(), "zh_TW");
    EXPECT_EQ(formattingLocale(AppLanguage::traditionalChinese).script(), QLocale::TraditionalChineseScript);
    EXPECT_EQ(formattingLocale(AppLanguage::japanese).name(), "ja_JP");
    EXPECT_EQ(formattingLocale(AppLanguage::system), QLocale::system());
}

TEST(AppLanguageTest, ChromeFollowingSystemChangesNothing)
{
    const QLocale before;
    EXPECT_EQ(chromeFollows(AppLanguage::system), nullptr);
    EXPECT_EQ(QLocale(), before);
}

TEST(AppLanguageTest, ChromeFollowsAChosenLanguageWithoutHidingTheDesktopsTags)
{
    const QLocale before;
    const QStringList tags = systemLanguageTags();
    const AppLanguage systemLanguage = effectiveLanguage(AppLanguage::system);
    {
        std::unique_ptr<QTranslator> chrome = chromeFollows(AppLanguage::japanese);
        ASSERT_NE(chrome, nullptr) << "Qt's Japanese translation (qtbase_ja.qm) did not load";
        EXPECT_EQ(QLocale().name(), "ja_JP");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("キャンセル"));
        EXPECT_EQ(systemLanguageTags(), tags);
        EXPECT_EQ(effectiveLanguage(AppLanguage::system), systemLanguage);
    }
    // Dropping the translator takes Qt's texts back to English.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");

    EXPECT_EQ(chromeFollows(AppLanguage::english), nullptr);
    EXPECT_EQ(QLocale().name(), "en_US");
    QLocale::setDefault(before);
}
