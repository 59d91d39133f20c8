/*
 * Looks texts up in Catalog and compares them with literal expectations. Most cases read one small
 * fixture catalogue shared by the tests; the others use the shipped catalogue or one whose
 * directory holds no tables. The tests follow a lookup in stages: which tables loaded, which table
 * answers for a language, which plural form a count selects, and last how say puts the arguments
 * into the text found.
 */
#include "app/Design/Catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace catalogTest {

using namespace pelk;

namespace {

// English and Japanese tables compiled from tests/app/Design/fixtures; there
// is no Traditional Chinese table.
const Catalog& fixture()
{
    // Built on the first call and shared by the tests after it, so the tables load once. Tests get
    // it as const and cannot change it for one another.
    static const Catalog catalog(QStringLiteral(":/fixtures"), QStringLiteral("fixture"));
    return catalog;
}

} // namespace

TEST(CatalogTest, LoadsTheTablesThatExist)
{
    EXPECT_TRUE(fixture().hasTable(AppLanguage::english));
    EXPECT_TRUE(fixture().hasTable(AppLanguage::japanese));
    EXPECT_FALSE(fixture().hasTable(AppLanguage::traditionalChinese));
    // The shipped catalogue is checked apart from the fixture: a language may lack a table in the
    // fixture, but each spoken language must have one here.
    for (AppLanguage language : spokenLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        EXPECT_TRUE(Catalog::shipped().hasTable(language));
    }
}

// An empty or unfinished translation counts as missing, so the lookup goes on to English. The
// fallback never runs the other way: japaneseOnly asked for in English gives the key, not the
// Japanese text.
TEST(CatalogTest, FallsBackFromTheLanguageToEnglishToTheKey)
{
    const struct {
        const char* key;
        AppLanguage language;
        const char* expected;
    } cases[] = {
        {"greeting", AppLanguage::japanese, "こんにちは、%@"},
        {"greeting", AppLanguage::english, "Hello, %@"},
        {"onlyEnglish", AppLanguage::japanese, "Only in English, %@"},
        {"emptyInJapanese", AppLanguage::japanese, "English for an empty translation"},
        {"unfinishedInJapanese", AppLanguage::japanese, "English for an unfinished translation"},
        {"japaneseOnly", AppLanguage::japanese, "日本語だけ"},
        {"japaneseOnly", AppLanguage::english, "japaneseOnly"},
        {"nowhere", AppLanguage::japanese, "nowhere"},
        {"nowhere", AppLanguage::english, "nowhere"},
        // A language without a table reads English.
        {"greeting", AppLanguage::traditionalChinese, "Hello, %@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + rawValue(c.language).toStdString());
        // The expected texts hold UTF-8 bytes, so they are decoded before the comparison.
        EXPECT_EQ(fixture().text(c.key, c.language), QString::fromUtf8(c.expected));
    }
}

TEST(CatalogTest, CountsChoosePluralFormsByTheRulesOfTheTableThatAnswers)
{
    // The two ends of the range guard the plural choice against overflow: the lowest value has no
    // positive counterpart in 64 bits, so simply negating it would not work. Both ends take the
    // plural, while -1 takes the singular as 1 does.
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::int64_t least = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* key;
        AppLanguage language;
        std::int64_t count;
        const char* expected;
    } cases[] = {
        {"apples", AppLanguage::english, 1, "%lld apple"},
        {"apples", AppLanguage::english, 0, "%lld apples"},
        {"apples", AppLanguage::english, 2, "%lld apples"},
        {"apples", AppLanguage::english, -1, "%lld apple"},
        {"apples", AppLanguage::english, most, "%lld apples"},
        {"apples", AppLanguage::english, least, "%lld apples"},
        {"apples", AppLanguage::japanese, 1, "りんご %lld 個"},
        {"apples", AppLanguage::japanese, 7, "りんご %lld 個"},
        // Missing in Japanese: the English table's own form for the count.
        {"pears", AppLanguage::japanese, 1, "%lld pear"},
        {"pears", AppLanguage::japanese, 3, "%lld pears"},
        // A text without plural forms serves every count.
        {"noPluralForms", AppLanguage::english, 1, "Always the same, %lld"},
        {"noPluralForms", AppLanguage::english, 3, "Always the same, %lld"},
        {"noPluralForms", AppLanguage::japanese, 3, "Always the same, %lld"},
        {"nowhere %lld", AppLanguage::japanese, 3, "nowhere %lld"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + rawValue(c.language).toStdString() + " for "
                     + std::to_string(c.count));
        // The lookup with a count only selects the form; %lld stays in the text until say fills
        // it.
        EXPECT_EQ(fixture().text(c.key, c.language, c.count), QString::fromUtf8(c.expected));
    }
}

TEST(CatalogTest, SayFillsTheTextFoundWithTheCountFirst)
{
    const std::vector<QString> none;
    const std::vector<QString> world{QStringLiteral("世界")};
    EXPECT_EQ(fixture().say("greeting", AppLanguage::japanese, world), "こんにちは、世界");
    EXPECT_EQ(fixture().say("onlyEnglish", AppLanguage::japanese, world), "Only in English, 世界");
    // No table has this key, so the key itself is the text and gets filled. The one argument goes
    // into the first placeholder, and the second becomes empty, which leaves the trailing space.
    EXPECT_EQ(fixture().say("nowhere %@ %@", AppLanguage::japanese, world), "nowhere 世界 ");
    EXPECT_EQ(fixture().say("apples", AppLanguage::english, 1, none), "1 apple");
    EXPECT_EQ(fixture().say("apples", AppLanguage::english, 5, none), "5 apples");
    // The count 5 fills %lld and takes nothing from the argument list, so the first %@ still gets
    // the first argument and the second %@ is left empty.
    EXPECT_EQ(fixture().say("%lld|%@|%@", AppLanguage::english, 5, world), "5|世界|");
}

TEST(CatalogTest, WithoutTablesEveryTextIsItsKey)
{
    const Catalog empty(QStringLiteral(":/nowhere"), QStringLiteral("pelk"));
    for (AppLanguage language : allAppLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        EXPECT_FALSE(empty.hasTable(language));
        EXPECT_EQ(empty.text("copied", language), "copied");
        EXPECT_EQ(empty.text("fields", language, 2), "fields");
    }
}

} // namespace catalogTest
