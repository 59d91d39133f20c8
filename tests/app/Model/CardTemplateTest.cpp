/*
 * Checks the built-in card templates, which are generated from the string table for whichever
 * language is in force. Each test sets a language or uses the fixture's, builds the whole list and
 * then looks at ids, titles, keywords or fields. Ids, order and field types must stay the same
 * across languages while the visible texts change. The lookup by id and the list of field names
 * are shared helpers.
 */
#include "app/Model/CardTemplate.h"
#include "tests/app/Design/LanguageFixture.h"

#include <gtest/gtest.h>

namespace cardTemplateTest {

using namespace pelk;

namespace {

using CardTemplateTest = test::LanguageFixture;

// The result refers into the list passed in, so the list must outlive it. Passing a temporary is
// fine only when the result is used within the same full expression, as the keyword test does.
const CardTemplate& templateWithID(const std::vector<CardTemplate>& all, const char* id)
{
    for (const CardTemplate& t : all)
        if (t.id == QLatin1String(id))
            return t;
    ADD_FAILURE() << "no template " << id;
    // A miss is recorded but does not stop the test, so something valid must still be returned.
    // Being static, the empty template outlives the call.
    static const CardTemplate none;
    return none;
}

QStringList fieldNames(const CardTemplate& t)
{
    QStringList names;
    for (const TemplateField& f : t.fields)
        names.append(f.name);
    return names;
}

// The ids do not depend on the language, so they can identify a template when titles cannot. The
// blank template comes first and carries neither fields nor keywords.
TEST_F(CardTemplateTest, SevenTemplatesInTheSameOrderInEveryLanguage)
{
    const QStringList ids = {"blank", "personal", "home-address", "company", "bank-account", "passport", "id-photo"};
    for (AppLanguage language : spokenLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        strings.setLanguage(language);
        const std::vector<CardTemplate> all = CardTemplate::all(strings);
        QStringList got;
        for (const CardTemplate& t : all)
            got.append(t.id);
        EXPECT_EQ(got, ids);
        EXPECT_TRUE(all.front().fields.empty());
        EXPECT_TRUE(all.front().aliases.isEmpty());
        for (const CardTemplate& t : all)
            EXPECT_FALSE(t.title.isEmpty());
    }
}

// English keywords are kept in every language so that a search in English still matches. Under
// English itself the Chinese ones follow, not the Japanese ones. Order matters in the comparison,
// so a merged list with the right words in the wrong order fails.
TEST_F(CardTemplateTest, KeywordsInTheLanguageInForceComeFirst)
{
    const QStringList english = {"bank", "remittance", "swift", "bank code", "account", "account name"};
    const QStringList chinese = QString::fromUtf8("銀行 帳號 匯款 銀行代碼 銀行帳號 戶名 國際匯款").split(u' ');
    const QStringList japanese =
        QString::fromUtf8("銀行口座 銀行名 金融機関コード 口座番号 口座名義 振込 海外送金").split(u' ');
    const struct {
        AppLanguage language;
        QStringList aliases;
    } cases[] = {
        {AppLanguage::english, english + chinese},
        {AppLanguage::traditionalChinese, chinese + english},
        {AppLanguage::japanese, japanese + english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.language).toStdString());
        strings.setLanguage(c.language);
        EXPECT_EQ(templateWithID(CardTemplate::all(strings), "bank-account").aliases, c.aliases);
    }
    strings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(
        templateWithID(CardTemplate::all(strings), "id-photo").aliases,
        (QStringList{QString::fromUtf8("証明写真"), QString::fromUtf8("用途"), "id photo", "headshot", "used for"}));
}

TEST_F(CardTemplateTest, TitlesAndFieldNamesFollowTheLanguageButSwiftStays)
{
    strings.setLanguage(AppLanguage::english);
    const std::vector<CardTemplate> english = CardTemplate::all(strings);
    EXPECT_EQ(templateWithID(english, "bank-account").title, "Bank Account");
    EXPECT_EQ(fieldNames(templateWithID(english, "bank-account")),
              (QStringList{"Bank Name", "Bank Code", "Account Number", "Account Name", "SWIFT"}));

    strings.setLanguage(AppLanguage::traditionalChinese);
    const std::vector<CardTemplate> chinese = CardTemplate::all(strings);
    EXPECT_EQ(fieldNames(templateWithID(chinese, "personal")),
              QString::fromUtf8("中文姓名 英文姓名 電子郵件 電話 生日 身分證字號").split(u' '));
    EXPECT_EQ(templateWithID(chinese, "bank-account").fields.back().name, "SWIFT");

    strings.setLanguage(AppLanguage::japanese);
    const std::vector<CardTemplate> japanese = CardTemplate::all(strings);
    // Templates are compared by index across languages, which relies on the fixed order checked in
    // the first test.
    for (std::size_t i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(english[i].id.toStdString());
        EXPECT_NE(japanese[i].title, english[i].title);
        // Fatal, because the inner loop uses the English field count to index the Japanese fields.
        ASSERT_EQ(japanese[i].fields.size(), english[i].fields.size());
        for (std::size_t f = 0; f < english[i].fields.size(); ++f) {
            // This name is the same in every language. All other names must differ, so a text left
            // untranslated in Japanese fails here.
            if (english[i].fields[f].name == u"SWIFT")
                EXPECT_EQ(japanese[i].fields[f].name, "SWIFT");
            else
                EXPECT_NE(japanese[i].fields[f].name, english[i].fields[f].name);
            EXPECT_EQ(japanese[i].fields[f].type, english[i].fields[f].type);
        }
    }
}

TEST_F(CardTemplateTest, FieldKindsAndTheThreeSensitiveFields)
{
    using enum FieldType;
    const struct {
        const char* id;
        std::vector<FieldType> types;
    } cases[] = {
        {"blank", {}},
        {"personal", {text, text, email, phone, date, identifier}},
        {"home-address", {multilineText, multilineText, identifier}},
        {"company", {text, text, identifier, phone, multilineText}},
        {"bank-account", {text, identifier, accountNumber, text, identifier}},
        {"passport", {identifier, text, date, date}},
        {"id-photo", {text}},
    };
    const std::vector<CardTemplate> all = CardTemplate::all(strings);
    // Collected across all templates in list order as "id:name", so the single comparison at the
    // end catches a missing mark, an extra one and one on the wrong field. The expected names are
    // the English ones.
    QStringList sensitive;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const CardTemplate& t = templateWithID(all, c.id);
        std::vector<FieldType> types;
        for (const TemplateField& f : t.fields) {
            types.push_back(f.type);
            if (f.isSensitive)
                sensitive.append(t.id + u':' + f.name);
        }
        EXPECT_EQ(types, c.types);
    }
    EXPECT_EQ(sensitive,
              (QStringList{"personal:ID Number", "bank-account:Account Number", "passport:Passport Number"}));
}

} // namespace

} // namespace cardTemplateTest
