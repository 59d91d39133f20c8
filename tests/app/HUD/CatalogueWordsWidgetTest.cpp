// Every shipped text of every language as this desktop shows it: keys are
// named as its menus name them ("Ctrl+Backspace"), never by a macOS key
// symbol, and no word of the Mac's desktop reaches the user. The literals
// of the application's sources are read too: none names a Mac thing, and
// none is handed to a label, a title, a tooltip or a dialog without going
// through the catalogues.
#include "app/Design/AppLanguage.h"
#include "app/HUD/KeyHint.h"

#include "tests/app/Design/CatalogueTable.h"
#include "tests/app/Design/SourceLiterals.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace pelk::catalogueWordsWidgetTest {
namespace {

const QString translations = QStringLiteral(PELK_SOURCE_DIR "/app/Design/translations/pelk_");

// The Mac's key symbols (⌘ ⌥ ⌃ ⇧ ⌫ ⌦ ⎋ ⇥ ␣, which this desktop writes Ctrl+,
// Alt+, Super+, Shift+, Backspace, Delete, Esc, Tab and Space), its key
// names and the names of its desktop's parts and services.
const QRegularExpression& macWords()
{
    static const QRegularExpression words(
        QStringLiteral(
            "[\u2318\u2325\u2303\u21E7\u232B\u2326\u238B\u21E5\u2423]|"
            "\\bcmd\\b|\\b(command|option|opt)(\\s*[+-]|\\s+key)|"
            "\\bmacs?\\b|macos|mac os|\\bos x\\b|\\bapple|icloud|touch id|spotlight|quick look|file provider|"
            "keychain|\\bfinder\\b|menu bar|\\bdock\\b|キーチェーン|メニューバー|鑰匙圈|選單列|功能表列"),
        QRegularExpression::CaseInsensitiveOption);
    return words;
}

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
    const QRegularExpression& mac = macWords();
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

// The calls that put their text arguments in front of the user: Qt's own
// labels, buttons, menus, titles, tooltips and dialogs, and pelk's helpers
// that pass a text on to them. Reports and log lines (the sync
// diagnostics and its events, crash reports, standard error) are written
// in English on purpose, for whoever helps with them, and reach none of
// these.
const std::set<QString>& showingCalls()
{
    // clang-format off
    static const std::set<QString> calls{
        // Qt's setters and adders
        "setText", "setWindowTitle", "setToolTip", "setStatusTip", "setWhatsThis", "setPlaceholderText",
        "setAccessibleName", "setAccessibleDescription", "setInformativeText", "setDetailedText", "setLabelText",
        "setTitle", "setTabText", "setItemText", "setButtonText", "addTab", "insertTab", "addItem", "addItems",
        "insertItem", "addAction", "addMenu", "addButton", "addSection", "showMessage", "setWindowIconText",
        // Qt's dialogs, and its widgets made with a text
        "information", "warning", "critical", "question", "about", "getText", "getItem", "getOpenFileName",
        "getSaveFileName", "getExistingDirectory", "QLabel", "QPushButton", "QToolButton", "QCheckBox",
        "QRadioButton", "QAction", "QGroupBox", "QMenu", "QMessageBox", "QProgressDialog", "QInputDialog",
        "QFileDialog",
        // pelk's own
        "ElidingLabel", "WrappingCheckBox", "secondaryLine", "section", "labelled", "toggle", "flash", "setLabel",
        "setHeader", "setPlaceholder", "makeSheet", "tell", "confirm", "askPassword", "askNewPassword",
        "askBackupPassword",
    };
    // clang-format on
    return calls;
}

// Calls that only make a string of the literal: the call holding them
// decides where it goes.
bool makesAString(const QString& callee)
{
    static const std::set<QString> makers{"QStringLiteral", "QLatin1String", "QLatin1StringView",
                                          "QString",        "QStringView",   "fromUtf8",
                                          "fromLatin1",     "fromStdString", "arg"};
    return makers.contains(callee);
}

// A literal that a rule below would take for a shown text or a Mac thing,
// but that never reaches the user: where it is, the literal (a pattern),
// and why it may stay.
struct Allowed {
    const char* file;
    const char* literal;
    const char* why;
};

const std::vector<Allowed>& allowedLiterals()
{
    static const std::vector<Allowed> allowed{
        {"app/Services/Keymap.cpp", "cmd", "a word a search of the key map matches; typed by the user, never shown"},
        {"app/Services/RecentFiles.cpp", "com\\.apple\\..*", "content type identifiers, compared and never shown"},
        {"app/HUD/HUDPanel.cpp", "pelk HUD",
         "the frameless panel draws no title; it names the window to window rules and the end-to-end scripts"},
        {"app/Platform/Linux/QtDropPanels.cpp", "pelk drop",
         "the frameless drop strips draw no title; it names the windows to window rules"},
        {"app/HUD/Roles/DroppedItems+Rtf.cpp", "mac",
         "the RTF control word for the Macintosh character set, read from a dropped document and never shown"},
        {"app/Design/Widgets/QtSampleArtist.cpp", "Company registration",
         "the sample PDF's own title, data of the sample card it belongs to like the text drawn on its page"},
    };
    return allowed;
}

// Where a literal is allowed: the index of its entry, or -1.
int allowedAt(const test::SourceLiteral& literal)
{
    const std::vector<Allowed>& allowed = allowedLiterals();
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromUtf8(allowed[i].literal)));
        if (literal.file == QLatin1String(allowed[i].file) && pattern.match(literal.text).hasMatch())
            return int(i);
    }
    return -1;
}

// The literal as the user would read it: escapes and placeholders left out.
QString readable(const QString& text)
{
    static const QRegularExpression marks(
        QStringLiteral("\\\\(u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|x[0-9A-Fa-f]+|[0-7]{1,3}|.)|%(\\d+|@|lld|%)"));
    return QString(text).remove(marks);
}

// The literal with its \u and \U escapes written out, so that a key symbol
// written as an escape reads as the symbol it stands for.
QString unescaped(const QString& text)
{
    static const QRegularExpression escape(QStringLiteral("\\\\(u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8})"));
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        const char32_t code = char32_t(match.captured(1).mid(1).toUInt(nullptr, 16));
        result += QString::fromUcs4(&code, 1);
        from = match.capturedEnd();
    }
    return result + text.mid(from);
}

// A literal handed to a call that shows text, through nothing but calls
// that make a string of it.
bool shown(const test::SourceLiteral& literal)
{
    for (const QString& callee : literal.callees) {
        if (!makesAString(callee))
            return showingCalls().contains(callee);
    }
    return false;
}

std::string where(const test::SourceLiteral& literal)
{
    return (literal.file + u':' + QString::number(literal.line) + QStringLiteral(": \"") + literal.text + u'"')
        .toStdString();
}

class AppLiteralsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString problem;
        ids = test::readTable(translations + QStringLiteral("en.ts"), problem);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        literals = test::sourceLiterals(QStringLiteral(PELK_SOURCE_DIR), QStringLiteral("app"));
        // The scan finds the texts it is meant to judge.
        const auto found = [this](const char* file, const char* text) {
            return std::any_of(literals.begin(), literals.end(), [&](const test::SourceLiteral& l) {
                return l.file == QLatin1String(file) && l.text == QLatin1String(text);
            });
        };
        ASSERT_TRUE(found("app/Settings/SettingsView+Tabs.cpp", "settingsTopEdgeToggle"));
        ASSERT_TRUE(found("app/HUD/HUDPanel.cpp", "pelk HUD"));
    }

    test::Table ids;
    std::vector<test::SourceLiteral> literals;
};

TEST_F(AppLiteralsTest, NoLiteralNamesAMacThing)
{
    for (const test::SourceLiteral& literal : literals) {
        // A catalogue's id is never shown; its texts are read above.
        if (ids.contains(literal.text))
            continue;
        const QRegularExpressionMatch match = macWords().match(readable(unescaped(literal.text)));
        if (!match.hasMatch())
            continue;
        EXPECT_GE(allowedAt(literal), 0) << where(literal) << " names \"" << match.captured().toStdString() << "\"";
    }
}

// Every shown text comes from the catalogues, in the language in force; a
// literal may only be a catalogue's id or the program's name, which every
// language writes alike.
TEST_F(AppLiteralsTest, NoLiteralReachesTheUserPastTheCatalogues)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    static const QRegularExpression name(QStringLiteral("\\bpelk\\b"));
    for (const test::SourceLiteral& literal : literals) {
        if (!shown(literal) || ids.contains(literal.text) || !readable(literal.text).remove(name).contains(letter))
            continue;
        EXPECT_GE(allowedAt(literal), 0) << where(literal) << " is shown untranslated ("
                                         << literal.callees.join(QStringLiteral(" in ")).toStdString() << ")";
    }
}

TEST_F(AppLiteralsTest, EveryAllowedLiteralIsStillThere)
{
    std::set<int> found;
    for (const test::SourceLiteral& literal : literals)
        found.insert(allowedAt(literal));
    for (std::size_t i = 0; i < allowedLiterals().size(); ++i)
        EXPECT_TRUE(found.contains(int(i))) << allowedLiterals()[i].file << ": " << allowedLiterals()[i].literal;
}

} // namespace
} // namespace pelk::catalogueWordsWidgetTest
