#include "app/Model/CardTemplate.h"

#include "app/Design/AppLanguage.h"
#include "app/Design/Strings.h"

#include <array>

namespace pelk {

namespace {

// A template's search keywords in each language the application speaks,
// in the order of `spokenLanguages`.
using Keywords = std::array<QStringList, spokenLanguages.size()>;

// The keywords in the language in force first, then those of the language
// its row names to follow them.
QStringList inLanguage(const Keywords& words)
{
    const LanguageFacts& language = languageFacts(legacyStrings().language());
    return words[spokenIndex(language.language)] + words[spokenIndex(language.keywordsAfter)];
}

QStringList list(std::initializer_list<const char*> words)
{
    QStringList out;
    out.reserve(qsizetype(words.size()));
    for (const char* word : words)
        out.append(QString::fromUtf8(word));
    return out;
}

} // namespace

std::vector<CardTemplate> CardTemplate::all()
{
    using enum FieldType;
    const auto field = [](QString name, FieldType type, bool isSensitive = false) {
        return TemplateField{std::move(name), type, isSensitive};
    };
    std::vector<CardTemplate> all;
    all.reserve(7);

    all.push_back({QStringLiteral("blank"), legacyStrings().say("templateBlank"), {}, {}});

    all.push_back({QStringLiteral("personal"),
                   legacyStrings().say("templatePersonal"),
                   inLanguage({list({"personal", "me", "chinese name", "english name", "email", "phone", "birthday",
                                  "id number"}),
                            list({"個人資料", "我的資料", "中文姓名", "英文姓名", "電子郵件", "電話", "手機", "生日",
                                  "身分證字號"}),
                            list({"個人情報", "漢字氏名", "ローマ字氏名", "メールアドレス", "電話番号", "携帯",
                                  "生年月日", "マイナンバー"})}),
                   {field(legacyStrings().say("tfChineseName"), text), field(legacyStrings().say("tfEnglishName"), text),
                    field(legacyStrings().say("tfEmail"), email), field(legacyStrings().say("tfPhone"), phone),
                    field(legacyStrings().say("tfBirthday"), date), field(legacyStrings().say("tfIDNumber"), identifier, true)}});

    all.push_back({QStringLiteral("home-address"),
                   legacyStrings().say("templateHomeAddress"),
                   inLanguage({list({"home", "address", "chinese address", "english address", "postal code"}),
                            list({"住家地址", "地址", "家裡", "中文地址", "英文地址", "戶籍地址", "郵遞區號"}),
                            list({"自宅住所", "住所", "自宅", "住所（和文）", "住所（英文）", "郵便番号"})}),
                   {field(legacyStrings().say("tfChineseAddress"), multilineText),
                    field(legacyStrings().say("tfEnglishAddress"), multilineText),
                    field(legacyStrings().say("tfPostalCode"), identifier)}});

    all.push_back({QStringLiteral("company"),
                   legacyStrings().say("templateCompany"),
                   inLanguage({list({"company", "chinese company name", "english company name", "tax id", "phone",
                                  "address"}),
                            list({"公司", "公司資料", "統編", "統一編號", "公司中文名稱", "公司英文名稱", "公司電話",
                                  "公司地址"}),
                            list({"会社", "会社情報", "会社名（和文）", "会社名（英文）", "法人番号", "電話番号",
                                  "住所"})}),
                   {field(legacyStrings().say("tfCompanyChineseName"), text),
                    field(legacyStrings().say("tfCompanyEnglishName"), text), field(legacyStrings().say("tfTaxID"), identifier),
                    field(legacyStrings().say("tfPhone"), phone), field(legacyStrings().say("tfAddress"), multilineText)}});

    all.push_back({QStringLiteral("bank-account"),
                   legacyStrings().say("templateBankAccount"),
                   inLanguage({list({"bank", "remittance", "swift", "bank code", "account", "account name"}),
                            list({"銀行", "帳號", "匯款", "銀行代碼", "銀行帳號", "戶名", "國際匯款"}),
                            list({"銀行口座", "銀行名", "金融機関コード", "口座番号", "口座名義", "振込",
                                  "海外送金"})}),
                   // "SWIFT" is the same word in every language.
                   {field(legacyStrings().say("tfBankName"), text), field(legacyStrings().say("tfBankCode"), identifier),
                    field(legacyStrings().say("tfAccount"), accountNumber, true), field(legacyStrings().say("tfAccountName"), text),
                    field(QStringLiteral("SWIFT"), identifier)}});

    all.push_back({QStringLiteral("passport"),
                   legacyStrings().say("templatePassport"),
                   inLanguage({list({"travel", "passport", "passport number", "english name", "date of issue",
                                  "expiration"}),
                            list({"護照", "證件", "出國", "護照號碼", "英文姓名", "發照日期", "到期日", "有效期限"}),
                            list({"パスポート", "旅券番号", "旅行", "ローマ字氏名", "発行年月日", "有効期限"})}),
                   {field(legacyStrings().say("tfPassportNo"), identifier, true), field(legacyStrings().say("tfEnglishName"), text),
                    field(legacyStrings().say("tfIssued"), date), field(legacyStrings().say("tfExpiration"), date)}});

    all.push_back({QStringLiteral("id-photo"),
                   legacyStrings().say("templateIDPhoto"),
                   inLanguage({list({"id photo", "headshot", "used for"}), list({"證件照", "大頭照", "用途"}),
                            list({"証明写真", "用途"})}),
                   {field(legacyStrings().say("tfUsedFor"), text)}});
    return all;
}

} // namespace pelk
