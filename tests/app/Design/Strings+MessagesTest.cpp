// The builders that compose several keys, and the problem report.
#include "app/Design/Strings.h"
#include "tests/app/Design/LanguageFixture.h"

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Model/StashCard.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Log.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/TransferSpace.h"
#include "core/Portable/PortableAttachmentFailure.h"
#include "core/Vault/VaultMigration.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace stringsMessagesTest {

using namespace pelk;

namespace {

using StringsMessagesTest = test::LanguageFixture;

// Builds a card with the given number of bare fields, PNG attachments and PDF attachments. The
// content type is what sets the two kinds of attachment apart here, so the PDFs stand for what
// countsText counts as files. A count of zero adds nothing, which gives the tests an empty card
// from (0, 0, 0).
StashCard cardWith(int fields, int images, int others)
{
    StashCard card;
    for (int i = 0; i < fields; ++i)
        card.fields.push_back(StashField{.name = "Field " + std::to_string(i)});
    for (int i = 0; i < images; ++i)
        card.attachments.push_back(StashAttachment{.fileName = "photo.png", .contentType = ContentType::png()});
    for (int i = 0; i < others; ++i)
        card.attachments.push_back(StashAttachment{.fileName = "scan.pdf", .contentType = ContentType::pdf()});
    return card;
}

// Makes `count` entries that all carry the reason "damaged", named file0.pdf, file1.pdf and so on.
// Since numbering starts at zero, the eighth name in a list is file7.pdf, the one the tests expect
// last.
std::vector<UnavailableAttachment> unavailable(int count)
{
    std::vector<UnavailableAttachment> list;
    for (int i = 0; i < count; ++i)
        list.push_back({Uuid::random(), "file" + std::to_string(i) + ".pdf", UnavailableAttachment::Reason::damaged});
    return list;
}

} // namespace

// The field count is shown even at zero, while a zero count of images or files drops its part
// together with the separator. So (0, 1, 0) reads "0 fields · 1 image", and (1, 0, 2) goes
// straight from fields to files. Singular and plural are chosen for each part on its own.
TEST_F(StringsMessagesTest, CountsText)
{
    const struct {
        int fields, images, others;
        const char* expected;
    } cases[] = {
        {3, 2, 1, "3 fields \u00B7 2 images \u00B7 1 file"},
        {3, 2, 0, "3 fields \u00B7 2 images"},
        {1, 0, 2, "1 field \u00B7 2 files"},
        {3, 0, 0, "3 fields"},
        {0, 0, 0, "0 fields"},
        {0, 1, 0, "0 fields \u00B7 1 image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(countsText(strings, cardWith(c.fields, c.images, c.others)), QString::fromUtf8(c.expected));
    }
    // countsText takes its words from the object passed in, so switching the language is enough to
    // change them. The order of the parts and the dot between them stay the same.
    strings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(countsText(strings, cardWith(3, 2, 1)), QString::fromUtf8("フィールド 3 件 · 画像 2 枚 · ファイル 1 件"));
}

// At most eight files are named. Ten entries give a heading with the full count, eight bullets and
// a closing line for the 10 - 8 = 2 left over, which makes ten lines in all.
TEST_F(StringsMessagesTest, RestoreUnavailableNamesEightAndCountsTheRest)
{
    const QStringList ten = strings.restoreUnavailable(unavailable(10)).split(u'\n');
    ASSERT_EQ(ten.size(), 10);
    EXPECT_EQ(ten.first(), strings.say("restoreUnavailable.3", 10));
    EXPECT_EQ(ten[1], QString::fromUtf8("\u2022 file0.pdf \u2014 damaged"));
    EXPECT_EQ(ten[8], QString::fromUtf8("\u2022 file7.pdf \u2014 damaged"));
    EXPECT_EQ(ten.last(), strings.say("restoreUnavailable.2", 2));

    // Exactly eight entries is the boundary: heading plus eight bullets is nine lines, and the
    // last is a file name, because no closing line appears when nothing is left over.
    const QStringList eight = strings.restoreUnavailable(unavailable(8)).split(u'\n');
    ASSERT_EQ(eight.size(), 9);
    EXPECT_EQ(eight.first(), strings.say("restoreUnavailable.3", 8));
    EXPECT_EQ(eight.last(), QString::fromUtf8("\u2022 file7.pdf \u2014 damaged"));

    using Reason = UnavailableAttachment::Reason;
    // One entry for each reason tested, so that each is matched with its own text. The first has
    // an empty file name, for which the bullet shows the text of the bare key "restoreUnavailable"
    // instead of a blank.
    const std::vector<UnavailableAttachment> reasons = {
        {Uuid::random(), "", Reason::missing},
        {Uuid::random(), "a", Reason::damaged},
        {Uuid::random(), "b", Reason::missingWhenBackedUp},
        {Uuid::random(), "c", Reason::damagedWhenBackedUp},
    };
    // Both places are filled by a single arg() call with two strings, so a percent sign inside the
    // first could not be taken for a place marker of the second.
    const QString line = QStringLiteral("\u2022 %1 \u2014 %2");
    EXPECT_EQ(strings.restoreUnavailable(reasons),
              QStringList({strings.say("restoreUnavailable.3", 4),
                           line.arg(strings.say("restoreUnavailable"), strings.say("unavailableReason.missing")),
                           line.arg(u"a", strings.say("unavailableReason.damaged")),
                           line.arg(u"b", strings.say("unavailableReason.missingWhenBackedUp")),
                           line.arg(u"c", strings.say("unavailableReason.damagedWhenBackedUp"))})
                  .join(u'\n'));
}

// Unlike the restore message, this one has no closing line for the names left out: ten failures
// give one heading and eight bullets, nine lines. The heading therefore has to state the total of
// 10. The bullets hold the bare file name, without the failure's reason text.
TEST_F(StringsMessagesTest, PortableLossListsEightNamesAndSaysTheTotal)
{
    std::vector<PortableAttachmentFailure> failures;
    for (int i = 0; i < 10; ++i)
        failures.emplace_back(Uuid::random(), "file" + std::to_string(i) + ".png", "sealed blob is damaged");
    const QStringList lines = strings.portableLossMessage(failures).split(u'\n');
    ASSERT_EQ(lines.size(), 9);
    // This literal is English, so the test relies on English being in force when it starts.
    EXPECT_EQ(lines.first(), "Attachments that couldn't be carried over: 10");
    EXPECT_EQ(lines[1], QString::fromUtf8("\u2022 file0.png"));
    EXPECT_EQ(lines.last(), QString::fromUtf8("\u2022 file7.png"));
}

// Each argument adds its own line when it applies: the first flag the bare key, the second flag
// key .2, and a positive count key .3 with that number. The closing question comes last in every
// case, and stands alone when nothing else applies.
TEST_F(StringsMessagesTest, QuitUnsavedMessageAndIntake)
{
    const QString last = strings.say("quitUnsavedMessage.4");
    EXPECT_EQ(strings.quitUnsavedMessage(false, false, 0), last);
    // A negative count is treated like zero and adds no line.
    EXPECT_EQ(strings.quitUnsavedMessage(false, false, -1), last);
    EXPECT_EQ(strings.quitUnsavedMessage(true, true, 2),
              QStringList({strings.say("quitUnsavedMessage"), strings.say("quitUnsavedMessage.2"),
                           strings.say("quitUnsavedMessage.3", 2), last})
                  .join(u'\n'));
    EXPECT_EQ(strings.quitUnsavedMessage(false, true, 1),
              strings.say("quitUnsavedMessage.2") + u'\n' + strings.say("quitUnsavedMessage.3", 1) + u'\n' + last);

    // The number in brackets is the length of the list, and the names follow in the order given,
    // joined by commas.
    EXPECT_EQ(strings.interruptedIntake({QStringLiteral("a.pdf"), QStringLiteral("b.png")}),
              "These files weren't added (2): a.pdf, b.png");
}

// Three wordings are covered: a single file that was saved, several files all saved, and a partial
// result. In the partial one the noun follows the total and not the number saved, hence "0 of 1
// file".
TEST_F(StringsMessagesTest, SavedFiles)
{
    const struct {
        std::int64_t saved, total;
        const char* expected;
    } cases[] = {
        {1, 1, "Saved the file to Downloads"},
        {3, 3, "Saved all 3 files to Downloads"},
        {2, 3, "Saved 2 of 3 files to Downloads"},
        {0, 1, "Saved 0 of 1 file to Downloads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(strings.savedFiles(c.saved, c.total, QStringLiteral("Downloads")), c.expected);
    }
    strings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(strings.savedFiles(3, 3, QStringLiteral("Downloads")),
              QString::fromUtf8("ファイル 3 件すべてを Downloads に保存しました"));
    // The Japanese sentence names the total before the saved count, although the call passes saved
    // first. A translation may reorder the numbers, so the order of the arguments must not be
    // changed to suit one language.
    EXPECT_EQ(strings.savedFiles(2, 3, QStringLiteral("Downloads")),
              QString::fromUtf8("ファイル 3 件中 2 件を Downloads に保存しました"));
}

// With a delay the footer is the whole catalog text. Without one it is the same text minus its
// first clause, the one that mentions the seconds. This only works while every translation puts
// that clause first and parts its clauses in the way hintClauses expects, so the test goes through
// the languages one by one.
TEST_F(StringsMessagesTest, SensitiveFieldFooterDropsTheClearingClauseWithoutADelay)
{
    for (AppLanguage language : spokenLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        strings.setLanguage(language);
        const QString full = strings.say("cardFooterOnSensitiveField", 30);
        EXPECT_EQ(strings.cardFooterOnSensitiveField(30), full);
        QStringList clauses = hintClauses(full);
        // Two clauses are the least that make the check meaningful: after removeFirst() something
        // must remain to compare. The assertion ends the test before an empty list could be
        // touched.
        ASSERT_GE(clauses.size(), 2);
        EXPECT_TRUE(clauses.first().contains(u"30"));
        clauses.removeFirst();
        EXPECT_EQ(strings.cardFooterOnSensitiveField(std::nullopt), clauses.join(QStringLiteral(" \u00B7 ")));
    }
}

// Without a preserved path, the stage picks the first paragraph, the flag for earlier steps picks
// .6 (true) or .7 (false), and the last part names the backup: .8 after a failed copy, otherwise
// .9 followed by the support line. With a preserved path neither the stage nor that flag shows in
// the text. The final flag then picks the opening and the sentence nested inside .5, and the
// support line is there even for copyFailed.
TEST_F(StringsMessagesTest, VaultMigrationErrorParagraphs)
{
    using Stage = VaultMigrationError::Stage;
    const std::filesystem::path backup = "/data/pelk/pre-migration/copy-1";
    const std::filesystem::path preserved = "/data/pelk-restore-kept";
    const QString support = strings.say("supportLine", Strings::supportAddress());
    const QString backupText = QString::fromStdString(backup.string());
    const QString preservedText = QString::fromStdString(preserved.string());
    const struct {
        const char* what;
        VaultMigrationError error;
        QStringList paragraphs;
    } cases[] = {
        {"copy failed, first step",
         VaultMigrationError(backup, GenericError("disk"), Stage::copyFailed, false),
         {strings.say("vaultMigrationError.copyFailed"), strings.say("vaultMigrationError.7"),
          strings.say("vaultMigrationError.8", backupText)}},
        {"rolled back after earlier steps",
         VaultMigrationError(backup, GenericError("sql"), Stage::stepRolledBack, true),
         {strings.say("vaultMigrationError.stepRolledBack"), strings.say("vaultMigrationError.6"),
          strings.say("vaultMigrationError.9", backupText), support}},
        {"receipt failed",
         VaultMigrationError(backup, GenericError("sql"), Stage::receiptFailed, false),
         {strings.say("vaultMigrationError.receiptFailed"), strings.say("vaultMigrationError.7"),
          strings.say("vaultMigrationError.9", backupText), support}},
        {"restore kept, with the original drawer",
         VaultMigrationError(backup, GenericError("disk"), Stage::copyFailed, false, preserved, true),
         {strings.say("vaultMigrationError"),
          strings.say("vaultMigrationError.5", preservedText, strings.say("vaultMigrationError.3", backupText)),
          support}},
        {"restore kept, no original drawer",
         VaultMigrationError(backup, GenericError("sql"), Stage::receiptFailed, true, preserved, false),
         {strings.say("vaultMigrationError.2"),
          strings.say("vaultMigrationError.5", preservedText, strings.say("vaultMigrationError.4", backupText)),
          support}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(strings.vaultMigrationError(c.error), c.paragraphs.join(QStringLiteral("\n\n")));
    }
    // The expected paragraphs are built from the same `support` string, so a translation without a
    // place for the address would still match them. This checks that the address really appears.
    EXPECT_TRUE(support.contains(Strings::supportAddress()));
}

TEST_F(StringsMessagesTest, AttachmentErrorsByKindInOrder)
{
    const struct {
        const char* what;
        Error error;
        QString expected;
    } cases[] = {
        {"space", TransferSpaceError::insufficient(5000000000, 1500000),
         strings.say("attachmentError.insufficient", "5.0 GB", "1.5 MB")},
        {"too large", ChunkedBlobError::tooLarge(), strings.say("attachmentTooLarge")},
        {"invalid blob", ChunkedBlobError::invalid(), strings.say("attachmentError.invalid")},
        {"closed", AttachmentStoreError::closed(), strings.say("attachmentError.closed")},
        {"source grew", AttachmentStoreError::sourceGrew(), strings.say("attachmentError.sourceGrew")},
        {"cancelled", BackupError::cancelled(), strings.say("attachmentError.cancelled")},
        {"unsafe name", PortableError::invalid("name"), strings.say("attachmentError")},
        // The kind of the error itself counts, not that of its cause.
        {"space caused by a cancellation",
         Error(TransferSpaceError::insufficient(2000, 1000), BackupError::cancelled()),
         strings.say("attachmentError.insufficient", "2.0 kB", "1.0 kB")},
        {"missing key", AttachmentStoreError::missingKey(Uuid()),
         strings.say("attachmentError.2", AttachmentStoreError::missingKey(Uuid()).description())},
        {"newer portable data", PortableError::newer("format 9"),
         strings.say("attachmentError.2", PortableError::newer("format 9").description())},
        {"other backup error", BackupError::attachmentsKeptChanging(),
         strings.say("attachmentError.2", BackupError::attachmentsKeptChanging().description())},
        {"anything else", GenericError("the disk caught fire"),
         "Something went wrong with the attachment: the disk caught fire"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(strings.attachmentError(c.error), c.expected);
    }
}

// A file the intake could not read is explained in words with what to do;
// the C library's text goes to the log only.
TEST_F(StringsMessagesTest, FileFailuresOfAnAttachmentSayWhatToDo)
{
    // Each errno leads to a catalog key that tells the user what is wrong, and a code without its
    // own entry, here ELOOP, gets fileProblem.other. A FileError reaches the same keys as a POSIX
    // error. The second case has the ENOENT only as the cause of a generic error, so the causes
    // are searched as well, unlike the outer kinds in the test above.
    const struct {
        const char* what;
        Error error;
        const char* problem;
    } cases[] = {
        {"gone", posixError(ENOENT, "open", "/home/u/scan.pdf"), "fileProblem.missing"},
        {"gone, below another error", Error(GenericError("reading failed"), PosixError(ENOENT, "open")),
         "fileProblem.missing"},
        {"not allowed", posixError(EACCES, "open", "/home/u/scan.pdf"), "fileProblem.denied"},
        {"no permission as a file error", FileError(FileError::Code::fileReadNoPermission), "fileProblem.denied"},
        {"disk full", posixError(ENOSPC, "write"), "fileProblem.full"},
        {"read-only disk", posixError(EROFS, "open"), "fileProblem.readOnly"},
        {"disk gone", posixError(EIO, "read"), "fileProblem.disk"},
        {"anything else of the file system", posixError(ELOOP, "open"), "fileProblem.other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Capturing covers just the one call, because the log is compared as a whole. Google Test
        // allows one stderr capture at a time, so it has to be collected before the next round
        // starts.
        testing::internal::CaptureStderr();
        const QString text = strings.attachmentError(c.error);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, strings.say("attachmentError.2", strings.say(c.problem)));
        EXPECT_FALSE(text.contains(QStringLiteral("POSIX"))) << text.toStdString();
        // The log keeps the technical detail that the message leaves out: the error with its
        // causes, on one line. An exact match also means that the call writes nothing else to
        // stderr.
        EXPECT_EQ(logged, "pelk: attachment work failed — " + describedWithCauses(c.error) + "\n");
    }
    // An error that has nothing to do with files yields no value rather than fileProblem.other, so
    // callers can tell it apart and use the error's own description.
    EXPECT_EQ(strings.fileProblem(GenericError("not a file")), std::nullopt);
    // Read before the switch, since say() answers in the language in force at the time of the
    // call.
    const QString english = strings.say("fileProblem.missing");
    strings.setLanguage(AppLanguage::traditionalChinese);
    EXPECT_NE(strings.say("fileProblem.missing"), english);
    strings.setLanguage(AppLanguage::english);
}

// A missing version or build is shown as a question mark, and a null QString counts as missing
// just like nullopt.
TEST_F(StringsMessagesTest, VersionText)
{
    EXPECT_EQ(Strings::versionText(std::nullopt, std::nullopt), "? (?)");
    EXPECT_EQ(Strings::versionText(QStringLiteral("1.2.3"), std::nullopt), "1.2.3 (?)");
    EXPECT_EQ(Strings::versionText(std::nullopt, QStringLiteral("7")), "? (7)");
    EXPECT_EQ(Strings::versionText(QString(), QStringLiteral("7")), "? (7)");
    EXPECT_EQ(Strings::versionText(QStringLiteral("0.1.0"), QStringLiteral("1")), "0.1.0 (1)");
    // The running program must know both of its values: three numeric parts, then a build in
    // brackets. The pattern bars a question mark there, so the placeholder "? (?)" would fail.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+ \\([^?)]+\\)$")).match(Strings::appVersion()).hasMatch())
        << Strings::appVersion().toStdString();

    // Takes the leading numeric parts, at most three, and fills up with zeros. Parts are read as
    // numbers, so 22.04 becomes 22.4.0. Reading stops at the first part that is no number, which
    // turns 10.x into 10.0.0, and text without a leading number gives no value.
    const struct {
        const char* version;
        std::optional<QString> expected;
    } triples[] = {
        {"12", "12.0.0"},     {"22.04", "22.4.0"}, {"6.18.44-fc-v1607", "6.18.44"},
        {"1.2.3.4", "1.2.3"}, {"10.x", "10.0.0"},  {"unknown", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : triples) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(Strings::versionTriple(QString::fromUtf8(c.version)), c.expected);
    }
}

// The mail link and the plain text must carry the same report in each language. Subject and body
// are taken from the decoded link and then used to build the expected plain text, so the two
// cannot drift apart unnoticed.
TEST_F(StringsMessagesTest, ProblemReportMailAndText)
{
    for (AppLanguage language : spokenLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        strings.setLanguage(language);
        const std::optional<QUrl> mail = strings.reportProblemMail();
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->scheme(), "mailto");
        EXPECT_EQ(mail->path(), Strings::supportAddress());

        // Read back as a mail client would, from the encoded link.
        const QUrlQuery query(QUrl(mail->toString(QUrl::FullyEncoded)));
        const QString subject = query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
        const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        EXPECT_EQ(subject, strings.say("reportProblemSubject", Strings::appVersion()));
        EXPECT_TRUE(body.contains(Strings::appVersion()));
        // A line break has to survive the encoding, or the report would arrive as one run of text.
        EXPECT_TRUE(body.contains(u'\n'));
        // Without the multiline option the dollar sign matches at the end of the body, not of each
        // line, so the three-part number must be the last thing in it.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d+\\.\\d+\\.\\d+$")).match(body).hasMatch())
            << body.toStdString();

        // The plain text holds what the link holds: the address, the subject on the next line, an
        // empty line and then the body.
        EXPECT_EQ(strings.reportProblemText(),
                  Strings::supportAddress() + u'\n' + subject + QStringLiteral("\n\n") + body);
    }
}

} // namespace stringsMessagesTest
