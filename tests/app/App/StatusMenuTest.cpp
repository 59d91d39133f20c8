/*
 * Checks the tray menu as plain rows, before any QMenu exists, and the drawing of the tray icon.
 * The menu tests turn strings and an attention record into rows and compare their texts, kinds and
 * actions, since order is part of what the user sees. The icon tests read single pixels of images
 * and the ends of the blink range.
 */
#include "app/App/StatusIcon.h"
#include "app/App/StatusMenu.h"

#include "app/Design/Strings.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>

namespace statusMenuTest {

using namespace pelk;

namespace {

// Keeps the actions in row order and drops separators and subtitles, so an expected list need not
// say where those stand.
std::vector<StatusAction> actions(const std::vector<StatusMenuRow>& rows)
{
    std::vector<StatusAction> result;
    for (const auto& row : rows)
        if (row.kind == StatusMenuRow::Kind::action)
            result.push_back(row.action);
    return result;
}

} // namespace

TEST(StatusMenuTest, WithoutAttentionTheOpenRowComesFirst)
{
    const Strings strings{AppLanguage::english};
    const auto rows = StatusMenu::rows(strings, {}, false);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().action, StatusAction::openHUD);
    EXPECT_EQ(rows[1].kind, StatusMenuRow::Kind::subtitle);
    EXPECT_EQ(actions(rows),
              (std::vector<StatusAction>{StatusAction::openHUD, StatusAction::openScratchpad, StatusAction::lockNow,
                                         StatusAction::openKeymap, StatusAction::openSettings, StatusAction::quit}));
    EXPECT_FALSE(StatusAttention{}.any());
}

TEST(StatusMenuTest, AllFiveAttentionSourcesComeFirstInOrderThenOneSeparator)
{
    const Strings strings{AppLanguage::english};
    StatusAttention attention;
    // All five sources are set at once, because their order relative to each other shows only when
    // every one has a row.
    attention.backupMessage = QStringLiteral("Back up soon");
    attention.syncPasswordChangedElsewhere = true;
    attention.restoreNotice = SyncServiceRestoreNotice{QStringLiteral("Desk"), std::nullopt};
    attention.overwrittenValues = true;
    attention.pendingVersion = QStringLiteral("2.1");
    ASSERT_TRUE(attention.any());
    const auto rows = StatusMenu::rows(strings, attention, true);
    const QString ellipsis(QChar(0x2026));
    EXPECT_EQ(rows[0].text, QStringLiteral("Back up soon") + ellipsis);
    EXPECT_EQ(rows[1].text, strings.say("syncAdoptTitle") + ellipsis);
    EXPECT_EQ(rows[3].text, strings.say("syncOverwrittenNotice") + ellipsis);
    EXPECT_EQ(rows[4].text, strings.say("menuUpdateAvailable", QStringLiteral("2.1")) + ellipsis);
    // Five attention rows fill 0 to 4, so the separator must be at 5 and the usual first row at 6.
    // Row 2, the restore notice, has its text checked in a test of its own.
    EXPECT_EQ(rows[5].kind, StatusMenuRow::Kind::separator);
    EXPECT_EQ(rows[6].action, StatusAction::openHUD);
    const auto all = actions(rows);
    // The first five actions are compared apart from the rest, because the update check appears
    // twice here: once as an attention row and once among the fixed rows.
    EXPECT_EQ(std::vector<StatusAction>(all.begin(), all.begin() + 5),
              (std::vector<StatusAction>{StatusAction::openBackupSettings, StatusAction::adoptSyncPassword,
                                         StatusAction::showSyncRestore, StatusAction::showOverwritten,
                                         StatusAction::checkForUpdates}));
    // With an updater the fixed rows carry the update check too.
    EXPECT_NE(std::find(all.begin() + 5, all.end(), StatusAction::checkForUpdates), all.end());
}

// A backup problem's sentence in the tray ends in the row's "…" alone,
// never ".…" or "。…".
TEST(StatusMenuTest, ABackupSentenceGivesUpItsFullStopForTheEllipsis)
{
    struct Case {
        AppLanguage language;
        const char* expected;
    };
    for (const Case& c : {Case{AppLanguage::english, "The last backup failed\u2026"},
                          Case{AppLanguage::japanese, "前回のバックアップに失敗しました\u2026"},
                          Case{AppLanguage::traditionalChinese, "上次備份失敗\u2026"}}) {
        const Strings strings{c.language};
        StatusAttention attention;
        // The sentence comes from the translations themselves, so a changed ending in one language
        // is caught here.
        attention.backupMessage = strings.say("backupAttentionFailed");
        EXPECT_EQ(StatusMenu::rows(strings, attention, false).front().text, QString::fromUtf8(c.expected));
    }
}

TEST(StatusMenuTest, RestoreNoticeWithAndWithoutDate)
{
    const Strings strings{AppLanguage::english};
    StatusAttention attention;
    attention.restoreNotice = SyncServiceRestoreNotice{QStringLiteral("Desk"), std::nullopt};
    EXPECT_EQ(StatusMenu::rows(strings, attention, false)[0].text,
              strings.syncRestoredTitle(QStringLiteral("Desk"), std::nullopt) + QChar(0x2026));
    const Date date{1.7e9};
    // Only the date changes between the two checks, so the same notice must go from the title
    // without a moment to the one with it.
    attention.restoreNotice->backupCreated = date;
    EXPECT_EQ(StatusMenu::rows(strings, attention, false)[0].text,
              strings.syncRestoredTitle(QStringLiteral("Desk"), StatusMenu::moment(date)) + QChar(0x2026));
    // This pins the length of the moment, not its text.
    EXPECT_EQ(StatusMenu::moment(date).size(), 16);
}

TEST(StatusMenuTest, TitledLeavesOutAnEmptyShortcut)
{
    const Strings strings{AppLanguage::english};
    EXPECT_EQ(StatusMenu::titled(strings, QStringLiteral("Open pelk"), {}), QStringLiteral("Open pelk"));
    EXPECT_EQ(StatusMenu::titled(strings, QStringLiteral("Open pelk"), QStringLiteral("Alt+Space")),
              QStringLiteral("Open pelk  (Alt+Space)"));
}

TEST(StatusMenuTest, TitledSaysAChordThatIsNotRegisteredIsNotAvailable)
{
    const Strings strings{AppLanguage::english};
    // The false marks the chord as not registered. A plain string, as in the test above, counts as
    // registered and is shown with no remark.
    const ShortcutText taken{QStringLiteral("Alt+Space"), false};
    EXPECT_EQ(StatusMenu::titled(strings, QStringLiteral("Open pelk"), taken),
              QStringLiteral("Open pelk  (") + strings.say("menuShortcutUnavailable", taken.chord) + u')');
}

TEST(StatusIconTest, BadgedAddsADotWithAClearRing)
{
    // A fully opaque source shows where the ring cuts.
    QImage source(18, 18, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::black);
    const QImage badged = StatusIcon::badged(source, 1);
    // 18 × 0.4 is 7.2, which gives 7. The dot sticks out of the icon by one less than its width,
    // so the badged image is 18 + 6 = 24 wide and the dot covers columns 17 to 23.
    const int d = 7; // 18 × 0.4, rounded
    ASSERT_EQ(badged.size(), QSize(18 + d - 1, 18));
    // Column 24 - 3 - 1 = 20 in row 3 is the middle of the dot.
    EXPECT_EQ(qAlpha(badged.pixel(badged.width() - d / 2 - 1, d / 2)), 255) << "the dot";
    // Column 24 - 7 - 1 = 16 lies just left of the dot and still inside the 18 columns of the
    // black source, so it can be clear only if the ring was cut out of the icon.
    EXPECT_EQ(qAlpha(badged.pixel(badged.width() - d - 1, d / 2)), 0) << "the ring";
    EXPECT_EQ(qAlpha(badged.pixel(2, 15)), 255) << "the icon away from the dot";
    // Column 23 is outside the icon's own columns, and row 16 is far below the dot, so the added
    // strip must stay transparent there.
    EXPECT_EQ(qAlpha(badged.pixel(badged.width() - 1, 16)), 0) << "beside the icon, below the dot";
}

TEST(StatusIconTest, TemplatesAreInkedInOneColour)
{
    const QImage inked = StatusIcon::inked(StatusIcon::templateImage(36, false), StatusIcon::inkColour());
    int opaque = 0;
    for (int y = 0; y < inked.height(); ++y)
        for (int x = 0; x < inked.width(); ++x) {
            const QRgb pixel = inked.pixel(x, y);
            // Partly transparent edge pixels are left out; only full ones are held to the exact
            // ink colour.
            if (qAlpha(pixel) == 255) {
                ++opaque;
                EXPECT_EQ(QColor(pixel).rgb(), StatusIcon::inkColour().rgb());
            }
        }
    // Without this an empty image would pass, as the loop would have compared nothing.
    EXPECT_GT(opaque, 0);
    EXPECT_NE(StatusIcon::templateImage(18, true), StatusIcon::templateImage(18, false));
}

TEST(StatusIconTest, BlinkIntervalsSpanSixToFourteenSeconds)
{
    EXPECT_DOUBLE_EQ(StatusIcon::blinkInterval(0), 6);
    // Halfway through the draws lies halfway between 6 and 14, which is 10.
    EXPECT_DOUBLE_EQ(StatusIcon::blinkInterval(StatusIcon::blinkDrawLimit / 2), 10);
    EXPECT_DOUBLE_EQ(StatusIcon::blinkInterval(StatusIcon::blinkDrawLimit), 14);
    // About three quarters of the limit must still fall short of the top, so the interval does not
    // reach 14 early.
    EXPECT_LT(StatusIcon::blinkInterval(StatusIcon::blinkDrawLimit / 4 * 3), 14);
}

} // namespace statusMenuTest
