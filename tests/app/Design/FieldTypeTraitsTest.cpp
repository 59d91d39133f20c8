#include "app/Design/AppLanguage.h"
#include "app/Design/FieldTypeTraits.h"

#include <QTranslator>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fieldTypeTraitsTest {

using namespace pelk;

namespace {

// Whether the shipped catalogue of `language` itself holds a text for
// `key`: the English fallback would hide a key missing from one table.
bool catalogueHas(const LanguageFacts& language, const char* key)
{
    QTranslator table;
    if (!table.load(QStringLiteral("pelk_") + QLatin1String(language.suffix), QStringLiteral(":/i18n")))
        return false;
    return !table.translate("", key).isEmpty();
}

} // namespace

// A kind without a row, a row out of order or a key missing from one
// catalogue would show the wrong name or a raw id in the editor or a footer.
TEST(FieldTypeTraitsTest, EveryKindHasARowWhoseTextsEveryLanguageHas)
{
    std::set<std::string> names;
    for (FieldType type : allFieldTypes) {
        SCOPED_TRACE(std::string(rawValue(type)));
        const FieldTypeTraits& row = traits(type);
        EXPECT_EQ(row.type, type);
        EXPECT_TRUE(names.insert(row.nameKey).second) << "two kinds share a name";
        // An opening action for every kind with a link, and only for those.
        EXPECT_EQ(row.openActionKey != nullptr, row.link != FieldLinkKind::none);
        for (const LanguageFacts& language : spokenLanguageFacts) {
            SCOPED_TRACE(language.raw);
            EXPECT_TRUE(catalogueHas(language, row.nameKey));
            if (row.openActionKey) {
                EXPECT_TRUE(catalogueHas(language, row.openActionKey));
            }
        }
    }
}

TEST(FieldTypeTraitsTest, TheCycleVisitsEveryKindOnceAndStepsBackTheWayItCame)
{
    for (const int step : {1, -1}) {
        for (FieldType start : allFieldTypes) {
            SCOPED_TRACE(std::string(rawValue(start)) + " by " + std::to_string(step));
            std::set<FieldType> visited;
            FieldType at = start;
            for (std::size_t i = 0; i < allFieldTypes.size(); ++i) {
                EXPECT_TRUE(visited.insert(at).second) << "visited twice: " << rawValue(at);
                EXPECT_EQ(cycledFieldType(cycledFieldType(at, step), -step), at);
                at = cycledFieldType(at, step);
            }
            EXPECT_EQ(at, start);
            EXPECT_EQ(visited.size(), allFieldTypes.size());
        }
    }
    // Forward is the order of the kinds, wrapping from the last to the first.
    EXPECT_EQ(cycledFieldType(allFieldTypes.front(), 1), allFieldTypes[1]);
    EXPECT_EQ(cycledFieldType(allFieldTypes.back(), 1), allFieldTypes.front());
    EXPECT_EQ(cycledFieldType(allFieldTypes.front(), -1), allFieldTypes.back());
}

} // namespace fieldTypeTraitsTest
