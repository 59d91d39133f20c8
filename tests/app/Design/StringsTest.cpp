/*
 * Checks how a catalog key and its arguments become text in the language in force. A key is looked
 * up in that language's table, or used as the format itself when no table has it, and the result
 * then passes through the formatter, which fills the places and groups numbers. A Strings::Count
 * also selects the plural form, which a plain number does not. The tests share one `strings`
 * object from the fixture and set its language before asking for text, since the answer depends on
 * it at that moment.
 */
#include "app/Design/Catalog.h"
#include "app/Design/Strings.h"
#include "tests/app/Design/LanguageFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace stringsTest {

using namespace pelk;

using StringsTest = test::LanguageFixture;

// An unknown key serves as its own format, which lets these tests try the formatter without a
// catalog entry. The arguments cover a QString, UTF-8 text, a std::string, an int and a double.
// There are six places for five arguments, and the one left over becomes empty.
TEST_F(StringsTest, ArgumentsOfAnyKindFillAKeyThatNoTableHas)
{
    strings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(strings.say("noSuchKey"), "noSuchKey");
    EXPECT_EQ(strings.say("%@|%@|%@|%@|%@|%@", QStringLiteral("q"), "caf\xC3\xA9", std::string("s"), -42, 0.1),
              QString::fromUtf8("q|café|s|-42|0.1|"));
    // Every text goes through the formatter, arguments or not.
    EXPECT_EQ(strings.say("100%%"), "100%");
}

// A Count takes the first place and pushes the other arguments back by one, so with Count{5} and
// "x" the text is argument two.
TEST_F(StringsTest, TheCountIsTheFirstArgumentAndAPlainNumberIsNot)
{
    strings.setLanguage(AppLanguage::english);
    EXPECT_EQ(strings.say("%lld|%@", Strings::Count{1}), "1|");
    EXPECT_EQ(strings.say("%lld|%@", Strings::Count{5}, "x"), "5|x");
    // Numbered places may swap the order on the page, but the count is still argument one, giving
    // "x 5".
    EXPECT_EQ(strings.say("%2$@ %1$lld", Strings::Count{5}, "x"), "x 5");
    EXPECT_EQ(strings.say("files", Strings::Count{3}), "3 files");
    // A number passed as an argument chooses no plural form.
    EXPECT_EQ(strings.say("%@|%@", 3, 4), "3|4");
}

// English has a singular for exactly 1 and uses the plural for 0. The Chinese and Japanese texts
// keep the same form for the counts tested, so only the number changes.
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
        strings.setLanguage(c.language);
        EXPECT_EQ(strings.say(c.key, Strings::Count{c.count}), QString::fromUtf8(c.expected));
    }
}

// Counts are written as the language writes numbers, grouped by thousands,
// whether they choose the text's plural form, only stand in it or are shown
// apart; a number given as text (an identifier, a year) stays as written.
TEST_F(StringsTest, CountsAreGroupedAsTheLanguageWritesNumbers)
{
    // The cases hold functions instead of finished strings because the text must be made after the
    // language is set. They cover several routes to a number: a Count, a plain int or unsigned
    // argument, savedToScratch and number(). In "%@ %@" the same 20260 is passed as text and as an
    // int, and only the int is grouped: "20260 20,260". A minus sign stays outside the grouping,
    // and 999 gets no separator.
    const struct {
        AppLanguage language;
        std::function<QString(const Strings&)> text;
        const char* expected;
    } cases[] = {
        {AppLanguage::english, [](const Strings& s) { return s.say("dropTooManyFiles", Strings::Count{1000}); },
         "One drop takes at most 1,000 files"},
        {AppLanguage::english, [](const Strings& s) { return s.say("droppedText", Strings::Count{26390}); },
         "Text \u00b7 26,390 characters"},
        {AppLanguage::english, [](const Strings& s) { return s.say("droppedText", Strings::Count{-1234567}); },
         "Text \u00b7 -1,234,567 characters"},
        {AppLanguage::english, [](const Strings& s) { return s.savedToScratch(1200, 3400); },
         "Put 1,200 of 3,400 files in Scratch"},
        {AppLanguage::traditionalChinese, [](const Strings& s) { return s.say("droppedText", Strings::Count{26390}); },
         "文字 · 26,390 個字元"},
        {AppLanguage::traditionalChinese,
         [](const Strings& s) { return s.say("dropTooManyFiles", Strings::Count{1000}); },
         "一次拖放最多只能放入 1,000 個檔案"},
        {AppLanguage::japanese, [](const Strings& s) { return s.say("droppedText", Strings::Count{26390}); },
         "テキスト · 26,390 文字"},
        {AppLanguage::japanese, [](const Strings& s) { return s.savedToScratch(1200, 3400); },
         "3,400 件中 1,200 件のファイルをスクラッチに入れました"},
        {AppLanguage::english, [](const Strings& s) { return s.say("offsiteDetailCloudOnly", 12345); },
         "12,345 files only in the cloud"},
        {AppLanguage::english, [](const Strings& s) { return s.say("unsupportedBackupKDF", std::uint32_t{600000}); },
         "The backup asks for 600,000 rounds of key stretching, more than this version of pelk allows."},
        {AppLanguage::english, [](const Strings& s) { return s.say("%@ %@", QString::number(20260), 20260); },
         "20260 20,260"},
        {AppLanguage::traditionalChinese, [](const Strings& s) { return s.say("offsiteDetailCloudOnly", 12345); },
         "12,345 個檔案只在雲端"},
        {AppLanguage::japanese, [](const Strings& s) { return s.number(1234567); }, "1,234,567"},
        {AppLanguage::japanese, [](const Strings& s) { return s.number(999); }, "999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        strings.setLanguage(c.language);
        EXPECT_EQ(c.text(strings), QString::fromUtf8(c.expected));
    }
}

TEST_F(StringsTest, TheLanguageInForceChoosesTheTable)
{
    strings.setLanguage(AppLanguage::english);
    EXPECT_EQ(strings.say("quitUnsavedMessage.4"), "Quit anyway?");
    EXPECT_EQ(strings.say("supportLine", "a@b"), "If you need help, write to a@b.");
    strings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(strings.say("quitUnsavedMessage.4"), "終了してもよろしいですか？");
    strings.setLanguage(AppLanguage::traditionalChinese);
    EXPECT_EQ(strings.say("quitUnsavedMessage.4"), "仍要結束嗎？");
    // The Chinese text puts the total first, so the arguments 2 and 3 appear as 3 and then 2.
    EXPECT_EQ(strings.say("savedToScratch", 2, 3), "已將 3 個檔案中的 2 個放進暫存區");
    // `system` reads the table of the language it resolves to.
    strings.setLanguage(AppLanguage::system);
    // The machine's language is not known here, so the expected text is read from the catalog for
    // the resolved language instead of being written out.
    EXPECT_EQ(strings.say("quitUnsavedMessage.4"),
              Catalog::shipped().text("quitUnsavedMessage.4", effectiveLanguage(AppLanguage::system)));
    // Under `system` the locale is the system's own, not one derived from the language that the
    // table came from.
    EXPECT_EQ(strings.locale(), QLocale::system());
}

// Below 1000 the exact number stands with the language's word for bytes, with a singular in
// English. From 1000 on the units are powers of 1000 with one decimal: 12345 / 1000 = 12.345,
// shown as "12.3 kB". The unit's spelling belongs to the language too, as Japanese writes "KB".
TEST_F(StringsTest, ByteCountsAreFileSizesInTheLanguageInForce)
{
    const struct {
        AppLanguage language;
        std::int64_t bytes;
        const char* expected;
    } cases[] = {
        {AppLanguage::english, 0, "0 bytes"},
        {AppLanguage::english, 1, "1 byte"},
        {AppLanguage::english, 2, "2 bytes"},
        {AppLanguage::english, 999, "999 bytes"},
        {AppLanguage::english, 1000, "1.0 kB"},
        {AppLanguage::english, 12345, "12.3 kB"},
        {AppLanguage::english, 1500000, "1.5 MB"},
        {AppLanguage::english, 5000000000, "5.0 GB"},
        {AppLanguage::traditionalChinese, 1500000, "1.5 MB"},
        {AppLanguage::traditionalChinese, 1, "1 位元組"},
        {AppLanguage::traditionalChinese, 999, "999 位元組"},
        {AppLanguage::japanese, 1, "1 バイト"},
        {AppLanguage::japanese, 999, "999 バイト"},
        {AppLanguage::japanese, 12345, "12.3 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.language).toStdString() + " " + std::to_string(c.bytes));
        strings.setLanguage(c.language);
        EXPECT_EQ(strings.byteCount(c.bytes), QString::fromUtf8(c.expected));
    }
}

// A window's title is what a task bar and Alt+Tab show: each names pelk, in
// every language, beside what the window is.
TEST_F(StringsTest, WindowTitlesNamePelk)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::traditionalChinese, AppLanguage::japanese}) {
        strings.setLanguage(language);
        // A key missing from the catalog would come back as itself, without the suffix, and so
        // fail the first check.
        for (const char* key : {"passwordDialogTitle", "scratchpadWindowTitle", "syncDiagnosticsWindowTitle"}) {
            SCOPED_TRACE(key);
            const QString title = strings.say(key);
            EXPECT_TRUE(title.endsWith(QStringLiteral(" \u2014 pelk"))) << title.toStdString();
            // A title made of nothing but the suffix would pass the check above, so it must also
            // be longer than that.
            EXPECT_GT(title.size(), QStringLiteral(" \u2014 pelk").size());
        }
    }
}

} // namespace stringsTest
