/*
 * Builds the list of built-in card templates from scratch on request. Titles and most field names
 * come from the given Strings, while the search keywords are written out here for each language
 * and picked by the language those Strings speak. The local helpers in all exist to keep the table
 * readable: one makes a field, the other joins two languages' keywords.
 */
#include "app/Model/CardTemplate.h"

#include "app/Design/AppLanguage.h"
#include "app/Design/Strings.h"

#include <array>

namespace pelk {

namespace {

// A template's search keywords in each language the application speaks,
// in the order of `spokenLanguages`.
using Keywords = std::array<QStringList, spokenLanguages.size()>;

// The keywords in `spoken` first, then those of the language its row names
// to follow them.
QStringList keywordsIn(AppLanguage spoken, const Keywords& words)
{
    // The row of the spoken language decides both halves, so the order of the result shows which
    // language comes first.
    const LanguageFacts& language = languageFacts(spoken);
    return words[spokenIndex(language.language)] + words[spokenIndex(language.keywordsAfter)];
}

// The literals must be UTF-8, as many of them are not ASCII.
QStringList list(std::initializer_list<const char*> words)
{
    QStringList out;
    out.reserve(qsizetype(words.size()));
    for (const char* word : words)
        out.append(QString::fromUtf8(word));
    return out;
}

} // namespace

std::vector<CardTemplate> CardTemplate::all(const Strings& strings)
{
    using enum FieldType;
    // Fields are not sensitive unless the third argument says so, so a secret one has to be marked
    // explicitly.
    const auto field = [](QString name, FieldType type, bool isSensitive = false) {
        return TemplateField{std::move(name), type, isSensitive};
    };
    // Asks for the language through the same Strings that give the titles, so keywords and titles
    // agree within one call.
    const auto inLanguage = [&strings](const Keywords& words) { return keywordsIn(strings.language(), words); };
    std::vector<CardTemplate> all;
    // One place for each template added below; a new template raises the number.
    all.reserve(7);

    // Has neither keywords nor fields, so a card begun from it starts empty.
    all.push_back({QStringLiteral("blank"), strings.say("templateBlank"), {}, {}});

    // Here and below, the three keyword lists must stand in the order of `spokenLanguages`,
    // because keywordsIn picks them by index. A list left out at the end would still compile and
    // give that language no keywords. The identity number is the one sensitive field here.
    all.push_back(
        {QStringLiteral("personal"),
         strings.say("templatePersonal"),
         inLanguage(
             {list({"personal", "me", "chinese name", "english name", "email", "phone", "birthday", "id number"}),
              list({"個人資料", "我的資料", "中文姓名", "英文姓名", "電子郵件", "電話", "手機", "生日", "身分證字號"}),
              list({"個人情報", "漢字氏名", "ローマ字氏名", "メールアドレス", "電話番号", "携帯", "生年月日",
                    "マイナンバー"})}),
         {field(strings.say("tfChineseName"), text), field(strings.say("tfEnglishName"), text),
          field(strings.say("tfEmail"), email), field(strings.say("tfPhone"), phone),
          field(strings.say("tfBirthday"), date), field(strings.say("tfIDNumber"), identifier, true)}});

    // Addresses are multi-line fields, while the postal code is an identifier, not a number.
    all.push_back(
        {QStringLiteral("home-address"),
         strings.say("templateHomeAddress"),
         inLanguage({list({"home", "address", "chinese address", "english address", "postal code"}),
                     list({"住家地址", "地址", "家裡", "中文地址", "英文地址", "戶籍地址", "郵遞區號"}),
                     list({"自宅住所", "住所", "自宅", "住所（和文）", "住所（英文）", "郵便番号"})}),
         {field(strings.say("tfChineseAddress"), multilineText), field(strings.say("tfEnglishAddress"), multilineText),
          field(strings.say("tfPostalCode"), identifier)}});

    // Shares the text "tfPhone" with the personal template, so a change to that text shows in
    // both.
    all.push_back(
        {QStringLiteral("company"),
         strings.say("templateCompany"),
         inLanguage(
             {list({"company", "chinese company name", "english company name", "tax id", "phone", "address"}),
              list({"公司", "公司資料", "統編", "統一編號", "公司中文名稱", "公司英文名稱", "公司電話", "公司地址"}),
              list({"会社", "会社情報", "会社名（和文）", "会社名（英文）", "法人番号", "電話番号", "住所"})}),
         {field(strings.say("tfCompanyChineseName"), text), field(strings.say("tfCompanyEnglishName"), text),
          field(strings.say("tfTaxID"), identifier), field(strings.say("tfPhone"), phone),
          field(strings.say("tfAddress"), multilineText)}});

    // The account number has its own field type and starts out sensitive; the bank code and
    // "SWIFT" are plain identifiers.
    all.push_back(
        {QStringLiteral("bank-account"),
         strings.say("templateBankAccount"),
         inLanguage({list({"bank", "remittance", "swift", "bank code", "account", "account name"}),
                     list({"銀行", "帳號", "匯款", "銀行代碼", "銀行帳號", "戶名", "國際匯款"}),
                     list({"銀行口座", "銀行名", "金融機関コード", "口座番号", "口座名義", "振込", "海外送金"})}),
         // "SWIFT" is the same word in every language.
         {field(strings.say("tfBankName"), text), field(strings.say("tfBankCode"), identifier),
          field(strings.say("tfAccount"), accountNumber, true), field(strings.say("tfAccountName"), text),
          field(QStringLiteral("SWIFT"), identifier)}});

    // The passport number starts out sensitive, and the two dates use the date type. The name
    // field reuses the text of the personal template.
    all.push_back(
        {QStringLiteral("passport"),
         strings.say("templatePassport"),
         inLanguage({list({"travel", "passport", "passport number", "english name", "date of issue", "expiration"}),
                     list({"護照", "證件", "出國", "護照號碼", "英文姓名", "發照日期", "到期日", "有效期限"}),
                     list({"パスポート", "旅券番号", "旅行", "ローマ字氏名", "発行年月日", "有効期限"})}),
         {field(strings.say("tfPassportNo"), identifier, true), field(strings.say("tfEnglishName"), text),
          field(strings.say("tfIssued"), date), field(strings.say("tfExpiration"), date)}});

    // The single field describes the photo's use; the template itself carries no image.
    all.push_back({QStringLiteral("id-photo"),
                   strings.say("templateIDPhoto"),
                   inLanguage({list({"id photo", "headshot", "used for"}), list({"證件照", "大頭照", "用途"}),
                               list({"証明写真", "用途"})}),
                   {field(strings.say("tfUsedFor"), text)}});
    return all;
}

} // namespace pelk
