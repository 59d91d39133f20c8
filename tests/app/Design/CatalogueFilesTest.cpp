// The shipped text tables against the sources: every key the application
// says has an English text, every language has every English text, the
// texts take the arguments English takes, and lrelease reads them without a
// complaint. A missing key would show users its raw id.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "app/Design/AppLanguage.h"
#include "tests/app/Design/CatalogueTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace catalogueFilesTest {

namespace {

const QString sourceDir = QStringLiteral(PELK_SOURCE_DIR);
const QString translations = sourceDir + QStringLiteral("/app/Design/translations");

using pelk::test::Message;
using pelk::test::readTable;
using pelk::test::Table;

QString tsPath(const char* language)
{
    return translations + QStringLiteral("/pelk_") + QLatin1String(language) + QStringLiteral(".ts");
}

// The argument numbers a text uses (1 for the first), "%%" skipped.
std::set<int> argumentsUsed(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%(?:%|(?:(\\d+)\\$)?(?:@|lld))"));
    std::set<int> used;
    int sequential = 0;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) {
        if (m.captured(0) == u"%%")
            continue;
        used.insert(m.hasCaptured(1) ? m.captured(1).toInt() : ++sequential);
    }
    return used;
}

// Every string-literal key handed to say( in the application's sources.
std::set<QString> keysSaid()
{
    static const QRegularExpression call(QStringLiteral("\\bsay\\(\\s*\"([^\"\\\\]*)\""));
    std::set<QString> keys;
    QDirIterator it(sourceDir + QStringLiteral("/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : call.globalMatch(text))
            keys.insert(m.captured(1));
    }
    return keys;
}

QString joined(const std::set<QString>& items)
{
    QStringList list(items.begin(), items.end());
    return list.join(QStringLiteral(", "));
}

} // namespace

TEST(CatalogueFilesTest, EveryKeyTheApplicationSaysHasAnEnglishText)
{
    QString problem;
    const Table english = readTable(tsPath("en"), problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const std::set<QString> keys = keysSaid();
    ASSERT_TRUE(keys.count(QStringLiteral("fields"))) << "the scan of app/ found no say(\"fields\")";
    std::set<QString> missing;
    for (const QString& key : keys) {
        const auto found = english.find(key);
        if (found == english.end() || found->second.texts.join(QString()).isEmpty())
            missing.insert(key);
    }
    EXPECT_TRUE(missing.empty()) << "keys without an English text: " << joined(missing).toStdString();
}

TEST(CatalogueFilesTest, EveryLanguageTranslatesEveryEnglishTextWithItsArguments)
{
    QString problem;
    const Table english = readTable(tsPath("en"), problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    for (const pelk::LanguageFacts& spoken : pelk::spokenLanguageFacts) {
        const char* language = spoken.suffix;
        SCOPED_TRACE(language);
        const Table table = readTable(tsPath(language), problem);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        const qsizetype forms = QLatin1String(language) == QLatin1String("en") ? 2 : 1;
        std::set<QString> missing;
        for (const auto& [id, source] : english) {
            SCOPED_TRACE(id.toStdString());
            const auto found = table.find(id);
            if (found == table.end()) {
                missing.insert(id);
                continue;
            }
            const Message& message = found->second;
            EXPECT_TRUE(message.finished);
            EXPECT_EQ(message.numerus, source.numerus);
            EXPECT_EQ(message.texts.size(), message.numerus ? forms : 1);
            const std::set<int> expected = argumentsUsed(source.texts.value(0));
            for (const QString& text : message.texts) {
                SCOPED_TRACE(text.toStdString());
                EXPECT_FALSE(text.isEmpty());
                EXPECT_EQ(argumentsUsed(text), expected);
            }
        }
        EXPECT_TRUE(missing.empty()) << "not translated: " << joined(missing).toStdString();
        EXPECT_EQ(table.size(), english.size()) << "ids English does not have";
    }
}

// The program's name is written as it is written in English, lower case
// even where a sentence starts with it: scripts without capitals have no
// sentence start to give it one.
TEST(CatalogueFilesTest, EveryLanguageWritesTheNameInLowerCase)
{
    for (const pelk::LanguageFacts& spoken : pelk::spokenLanguageFacts) {
        SCOPED_TRACE(spoken.suffix);
        QString problem;
        const Table table = readTable(tsPath(spoken.suffix), problem);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        for (const auto& [id, message] : table)
            for (const QString& text : message.texts)
                EXPECT_FALSE(text.contains(QStringLiteral("Pelk"))) << id.toStdString() << ": " << text.toStdString();
    }
}

// The scratchpad (the window for jotting) and Scratch (the place in the
// panel that items are put in) are two things: a language names each one
// way, and never one by the other's name, or "Open Scratchpad" reads as
// opening Scratch. The scratch card's own title is the one text of Scratch
// that English (and Japanese after it) calls "Scratchpad"; Chinese names it
// as Scratch, which the rule for Scratch holds it to.
TEST(CatalogueFilesTest, TheScratchpadAndScratchKeepTheirOwnNames)
{
    struct Terms {
        const char* language;
        const char* scratchpad;
        const char* scratch;
    };
    // Japanese writes Scratch inside the scratchpad's name: there a text of
    // Scratch must not carry the longer name.
    const Terms terms[] = {
        {"ja", "スクラッチパッド", "スクラッチ"},
        {"zh_TW", "便條紙", "暫存"},
    };
    QString problem;
    const Table english = readTable(tsPath("en"), problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    for (const Terms& t : terms) {
        SCOPED_TRACE(t.language);
        const Table table = readTable(tsPath(t.language), problem);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        const QString scratchpad = QString::fromUtf8(t.scratchpad), scratch = QString::fromUtf8(t.scratch);
        for (const auto& [id, source] : english) {
            const auto found = table.find(id);
            if (found == table.end())
                continue;
            const QString said = source.texts.value(0);
            const bool cardTitle = id == QStringLiteral("scratchTitle");
            const bool namesPad = said.contains(QStringLiteral("scratchpad"), Qt::CaseInsensitive) && !cardTitle;
            const bool namesScratch = said.contains(QStringLiteral("scratch"), Qt::CaseInsensitive) && !namesPad
                                      && !(cardTitle && QLatin1String(t.language) == QLatin1String("ja"));
            for (const QString& text : found->second.texts) {
                SCOPED_TRACE(id.toStdString() + ": " + text.toStdString());
                QString rest = text;
                rest.remove(scratchpad);
                if (namesPad) {
                    EXPECT_TRUE(text.contains(scratchpad));
                    EXPECT_FALSE(rest.contains(scratch));
                }
                if (namesScratch) {
                    EXPECT_FALSE(text.contains(scratchpad));
                }
            }
        }
    }
}

TEST(CatalogueFilesTest, LreleaseCompilesEveryTableWithoutAComplaint)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // "Updating ..." and "Generated N translation(s) (N finished and 0
    // unfinished)" are all lrelease says of a clean table.
    static const QRegularExpression clean(QStringLiteral(
        "^(Updating '.*'\\.\\.\\.|\\s*Generated (\\d+) translation\\(s\\) \\(\\2 finished and 0 unfinished\\))$"));
    for (const pelk::LanguageFacts& spoken : pelk::spokenLanguageFacts) {
        const char* language = spoken.suffix;
        SCOPED_TRACE(language);
        QProcess lrelease;
        lrelease.setProcessChannelMode(QProcess::MergedChannels);
        lrelease.start(QStringLiteral(PELK_LRELEASE),
                       {QStringLiteral("-idbased"), QStringLiteral("-nounfinished"), tsPath(language),
                        QStringLiteral("-qm"), out.filePath(QStringLiteral("table.qm"))});
        ASSERT_TRUE(lrelease.waitForFinished(60000));
        const QString output = QString::fromUtf8(lrelease.readAll());
        EXPECT_EQ(lrelease.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lrelease.exitCode(), 0) << output.toStdString();
        for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
            SCOPED_TRACE(line.toStdString());
            EXPECT_TRUE(clean.match(line).hasMatch());
        }
    }
}

} // namespace catalogueFilesTest
