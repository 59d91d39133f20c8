// Every shipped text of every language as this desktop shows it: keys are
// named as its menus name them ("Ctrl+Backspace"), never by a macOS key
// symbol, and no word of the Mac's desktop reaches the user.
#include "app/Design/AppLanguage.h"
#include "app/HUD/KeyHint.h"

#include "tests/app/Design/CatalogueTable.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace pelk::catalogueWordsWidgetTest {
namespace {

const QString translations = QStringLiteral(PELK_SOURCE_DIR "/app/Design/translations/pelk_");

// The texts the footers, the band and the scratchpad's windows draw as key
// hints (KeyHint::typeset, which draws them as written); every other text is
// shown in labels, menus, tooltips and running text.
const std::set<QString>& keyHintTexts()
{
    static const std::set<QString> ids{
        "allCardsFooter",
        "armedToTrash",
        "captureFooter",
        "captureFooterEmpty",
        "captureFooterOnDevice",
        "captureFooterScratch",
        "cardFooterEmpty",
        "cardFooterFields",
        "cardFooterOnFile",
        "cardFooterOnOpenableField",
        "dropFooter.2",
        "editFooter",
        "editFooterOnField",
        "editFooterOnFile",
        "editFooterOnValue",
        "favoriteMoveHint",
        "popOutFooter",
        "revealHint",
        "scratchEditFooter",
        "scratchFooterOnFile",
        "scratchFooterOnText",
        "scratchpadClearArmed",
        "scratchpadCleared",
        "scratchpadFooter",
        "scratchpadFooterShort",
        "searchFooterNoMatches",
        "searchFooterOnCard",
        "searchFooterOnExternalFile",
        "searchFooterOnField",
        "searchFooterOnFile",
        "searchFooterOnOpenableField",
        "searchFooterOnScratchFile",
        "searchFooterOnScratchText",
        "sensitiveCopyHint",
        "shortcutHintUnavailable",
        "trashFooter",
    };
    return ids;
}

TEST(CatalogueWordsTest, NoTextShowsAMacKeyGlyphOrMacDesktopWords)
{
    // The key symbols: ⌘ ⌥ ⌃ ⇧ ⌫ ⌦ ⎋ ⇥ ␣, which this desktop writes Ctrl+,
    // Alt+, Super+, Shift+, Backspace, Delete, Esc, Tab and Space.
    static const QRegularExpression mac(
        QStringLiteral("[\u2318\u2325\u2303\u21E7\u232B\u2326\u238B\u21E5\u2423]|"
                       "keychain|Finder|menu bar|\\bDock\\b|キーチェーン|メニューバー|鑰匙圈|選單列|功能表列"),
        QRegularExpression::CaseInsensitiveOption);
    std::size_t hints = 0;
    for (const LanguageFacts& spoken : spokenLanguageFacts) {
        const char* language = spoken.suffix;
        QString problem;
        const test::Table table =
            test::readTable(translations + QLatin1String(language) + QStringLiteral(".ts"), problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        for (const auto& [id, message] : table) {
            const bool hint = keyHintTexts().contains(id);
            hints += hint;
            // Each plural form on its own.
            for (const QString& text : message.texts) {
                const QString shown = hint ? KeyHint::typeset(text, 11.5, false, 1).text() : text;
                EXPECT_EQ(shown, text) << language << " " << id.toStdString() << ": a hint is drawn as written";
                const QRegularExpressionMatch match = mac.match(shown);
                EXPECT_FALSE(match.hasMatch()) << language << " " << id.toStdString() << ": \"" << shown.toStdString()
                                               << "\" shows \"" << match.captured().toStdString() << "\"";
            }
        }
    }
    // Every hint above is read in each language.
    EXPECT_EQ(hints, spokenLanguageFacts.size() * keyHintTexts().size());
}

} // namespace
} // namespace pelk::catalogueWordsWidgetTest
