#include "app/Design/Catalog.h"
#include "app/Design/Strings.h"
#include "tests/app/Design/LanguageFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace pelk;

using StringsTest = test::LanguageFixture;

TEST_F(StringsTest, ArgumentsOfAnyKindFillAKeyThatNoTableHas)
{
    legacyStrings().setLanguage(AppLanguage::japanese);
    EXPECT_EQ(legacyStrings().say("noSuchKey"), "noSuchKey");
    EXPECT_EQ(legacyStrings().say("%@|%@|%@|%@|%@|%@", QStringLiteral("q"), "caf\xC3\xA9", std::string("s"), -42, 0.1),
              QString::fromUtf8("q|café|s|-42|0.1|"));
    // Every text goes through the formatter, arguments or not.
    EXPECT_EQ(legacyStrings().say("100%%"), "100%");
}

TEST_F(StringsTest, TheCountIsTheFirstArgumentAndAPlainNumberIsNot)
{
    legacyStrings().setLanguage(AppLanguage::english);
    EXPECT_EQ(legacyStrings().say("%lld|%@", Strings::Count{1}), "1|");
    EXPECT_EQ(legacyStrings().say("%lld|%@", Strings::Count{5}, "x"), "5|x");
    EXPECT_EQ(legacyStrings().say("%2$@ %1$lld", Strings::Count{5}, "x"), "x 5");
    EXPECT_EQ(legacyStrings().say("files", Strings::Count{3}), "3 files");
    // A number passed as an argument chooses no plural form.
    EXPECT_EQ(legacyStrings().say("%@|%@", 3, 4), "3|4");
}

TEST_F(StringsTest, PluralFormsPerLanguage)
{
    const struct {
        AppLanguage language;
        const char* key;
        std::int64_t count;
        const char* expected;
    } cases[] = {
        {AppLanguage::english, "fields", 0, "0 fields"},
        {AppLanguage::english, "fields", 1, "1 field"},
        {AppLanguage::english, "fields", 2, "2 fields"},
        {AppLanguage::english, "images", 1, "1 image"},
        {AppLanguage::english, "files", 12, "12 files"},
        {AppLanguage::traditionalChinese, "fields", 1, "1 個欄位"},
        {AppLanguage::traditionalChinese, "images", 5, "5 張圖片"},
        {AppLanguage::traditionalChinese, "files", 2, "2 個檔案"},
        {AppLanguage::japanese, "fields", 1, "フィールド 1 件"},
        {AppLanguage::japanese, "images", 2, "画像 2 枚"},
        {AppLanguage::japanese, "files", 0, "ファイル 0 件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.language).toStdString() + " " + c.key + " " + std::to_string(c.count));
        legacyStrings().setLanguage(c.language);
        EXPECT_EQ(legacyStrings().say(c.key, Strings::Count{c.count}), QString::fromUtf8(c.expected));
    }
}

TEST_F(StringsTest, TheLanguageInForceChoosesTheTable)
{
    legacyStrings().setLanguage(AppLanguage::english);
    EXPECT_EQ(legacyStrings().say("quitUnsavedMessage.4"), "Quit anyway?");
    EXPECT_EQ(legacyStrings().say("supportLine", "a@b"), "If you need help, write to a@b.");
    legacyStrings().setLanguage(AppLanguage::japanese);
    EXPECT_EQ(legacyStrings().say("quitUnsavedMessage.4"), "終了してもよろしいですか？");
    legacyStrings().setLanguage(AppLanguage::traditionalChinese);
    EXPECT_EQ(legacyStrings().say("quitUnsavedMessage.4"), "仍要結束嗎？");
    EXPECT_EQ(legacyStrings().say("savedToScratch", 2, 3), "已將 3 個檔案中的 2 個放進暫存區");
    // `system` reads the table of the language it resolves to.
    legacyStrings().setLanguage(AppLanguage::system);
    EXPECT_EQ(legacyStrings().say("quitUnsavedMessage.4"),
              Catalog::shipped().text("quitUnsavedMessage.4", effectiveLanguage(AppLanguage::system)));
    EXPECT_EQ(legacyStrings().locale(), QLocale::system());
}

TEST_F(StringsTest, ByteCountsAreFileSizesInTheLanguageInForce)
{
    const struct {
        AppLanguage language;
        std::int64_t bytes;
        const char* expected;
    } cases[] = {
        {AppLanguage::english, 0, "0 bytes"},
        {AppLanguage::english, 999, "999 bytes"},
        {AppLanguage::english, 1000, "1.0 kB"},
        {AppLanguage::english, 12345, "12.3 kB"},
        {AppLanguage::english, 1500000, "1.5 MB"},
        {AppLanguage::english, 5000000000, "5.0 GB"},
        {AppLanguage::traditionalChinese, 1500000, "1.5 MB"},
        {AppLanguage::japanese, 999, "999 バイト"},
        {AppLanguage::japanese, 12345, "12.3 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.language).toStdString() + " " + std::to_string(c.bytes));
        legacyStrings().setLanguage(c.language);
        EXPECT_EQ(legacyStrings().byteCount(c.bytes), QString::fromUtf8(c.expected));
    }
}
