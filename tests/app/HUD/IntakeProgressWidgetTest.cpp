/*
 * Checks what the panel shows while files are taken in: the sorted intake list with a cancel
 * button per row, the one-line summary, the drop overlay and the rows of waiting files. The
 * progress tests fill a registry of activities by hand, then call the static helpers or build
 * widgets over that same registry. Clicks are synthetic mouse events, judged by what is left in
 * the registry or by which callback ran. The widget tests attach the design context to the root
 * before creating children on it, and set geometry before grabbing pixels or clicking.
 */
#include "app/HUD/IntakeProgress.h"
#include "app/HUD/WaitingFileRow.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/QuietButton.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/ManualMainQueue.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pelk::intakeProgressWidgetTest {
namespace {

using Activity = AttachmentActivityRegistry::Activity;

// The registry is constructed from the queue, the clock and the strings, and members are
// initialized in declaration order, so it has to stay last.
struct Intakes {
    Strings strings{AppLanguage::english};
    test::ManualMainQueue queue;
    test::ManualClock clock;
    AttachmentActivities activities{queue, clock, strings};

    // A source path is what makes an activity an intake. With withSource false the activity gets a
    // second random id in place of the path, which stands for a decryption.
    Uuid add(const QString& name, std::int64_t completed, std::int64_t total, bool withSource = true)
    {
        const Uuid id = Uuid::random();
        Activity activity = AttachmentActivities::makeActivity(
            id, withSource ? std::nullopt : std::optional(Uuid::random()), name,
            withSource ? std::optional(std::filesystem::path("/tmp") / name.toStdString()) : std::nullopt, total,
            nullptr);
        // makeActivity is given the total but not the amount done, so that is filled in before the
        // insert and the registry sees the activity with its progress already set.
        activity.completed = completed;
        activities.insert(activity);
        return id;
    }
};

std::vector<QString> names(const std::vector<Activity>& intakes)
{
    std::vector<QString> out;
    for (const auto& activity : intakes)
        out.push_back(activity.name);
    return out;
}

TEST(IntakeProgressTest, OnlyActivitiesWithASourceAreIntakesInScalarOrderOfTheirNfcNames)
{
    Intakes f;
    EXPECT_FALSE(AttachmentActivities::hasIntake(f.activities.items()));
    // An activity without a source sits in the registry, yet neither hasIntake nor intakes may
    // count it.
    f.add(QStringLiteral("decrypting.png"), 0, 10, false);
    EXPECT_FALSE(AttachmentActivities::hasIntake(f.activities.items()));
    EXPECT_TRUE(IntakeProgress::intakes(f.activities.items()).empty());

    // Inserted in reverse name order, so the expected order below can only come from sorting.
    f.add(QStringLiteral("b.pdf"), 0, 10);
    f.add(QStringLiteral("a.png"), 0, 10);
    EXPECT_TRUE(AttachmentActivities::hasIntake(f.activities.items()));
    const auto intakes = IntakeProgress::intakes(f.activities.items());
    EXPECT_EQ(names(intakes), (std::vector<QString>{QStringLiteral("a.png"), QStringLiteral("b.pdf")}));
    // The label names the first intake and counts the rest: two give "+1", and one alone gets no
    // suffix.
    EXPECT_EQ(IntakeProgress::lineLabel(f.strings, intakes), QStringLiteral("a.png +1"));
    EXPECT_EQ(IntakeProgress::lineLabel(f.strings, {intakes.front()}), QStringLiteral("a.png"));
    // The others are counted as the language writes numbers.
    const std::vector<IntakeProgress::Activity> many(1235, intakes.front());
    // 1235 entries less the one that is named leave 1234, which is long enough for English to
    // group its digits.
    EXPECT_EQ(IntakeProgress::lineLabel(f.strings, many), QStringLiteral("a.png +1,234"));

    // A decomposed é composes to U+00E9, which comes after every ASCII
    // letter; uppercase comes before lowercase, whatever the locale says.
    Intakes g;
    // Compared without composing, the leading plain e (U+0065) would sort before f (U+0066), so
    // the last place expected below depends on the normalization.
    g.add(QString::fromUtf8("e\u0301t\u00e9.txt"), 0, 1);
    g.add(QStringLiteral("f.txt"), 0, 1);
    g.add(QStringLiteral("Z.txt"), 0, 1);
    // The name comes back in its decomposed spelling: the composed form decides the order and does
    // not replace the text.
    EXPECT_EQ(names(IntakeProgress::intakes(g.activities.items())),
              (std::vector<QString>{QStringLiteral("Z.txt"), QStringLiteral("f.txt"),
                                    QString::fromUtf8("e\u0301t\u00e9.txt")}));
}

TEST(IntakeProgressTest, TheLineSumsEveryIntake)
{
    struct Case {
        std::vector<std::pair<std::int64_t, std::int64_t>> progress;
        const char* shown;
    };
    // The amounts are summed before dividing: 50 + 150 of 100 + 300 is 200 of 400, or 50%. A total
    // of zero must give 0% and not a division by zero. The third case reaches 4,000,000,000 of
    // 8,000,000,000, which needs 64-bit sums.
    const std::vector<Case> cases = {
        {{{50, 100}, {150, 300}}, "50%"},
        {{{0, 0}}, "0%"},
        {{{3'000'000'000, 4'000'000'000}, {1'000'000'000, 4'000'000'000}}, "50%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Intakes f;
        int n = 0;
        for (const auto& [done, total] : c.progress)
            f.add(QStringLiteral("file%1").arg(n++), done, total);
        IntakeProgressLine line(f.activities, f.strings);
        EXPECT_EQ(line.progress(), QString::fromUtf8(c.shown));
    }
}

TEST(IntakeProgressWidgetTest, TheLineCancelsEveryIntakeInListOrderAndARowOnlyItsOwn)
{
    Intakes f;
    // The insertion order c, a, b differs from the name order, so the row indices used below rely
    // on the list sorting itself.
    const Uuid c = f.add(QStringLiteral("c.txt"), 1, 4);
    const Uuid a = f.add(QStringLiteral("a.txt"), 1, 4);
    const Uuid b = f.add(QStringLiteral("b.txt"), 1, 4);
    // Shares the registry with the three intakes, but must get no row and must survive both kinds
    // of cancelling.
    const Uuid decrypt = f.add(QStringLiteral("stored.png"), 1, 4, false);

    QWidget root;
    DesignContext::attach(&root);
    auto* list = new IntakeProgressList(f.activities, f.strings, &root);
    list->setGeometry(0, 0, 492, list->heightForWidth(492));
    root.resize(492, 200);
    root.show();
    // Three rows for four activities. This asserts, because the row accessors below index into the
    // list.
    ASSERT_EQ(list->rowCount(), 3u);
    EXPECT_EQ(list->rowName(0), QStringLiteral("a.txt"));
    EXPECT_EQ(list->rowProgress(2), QStringLiteral("25%"));
    test::saveScreenshot(test::grab(*list), QStringLiteral("intake-progress-list"));

    // Row 1 is b.txt in the sorted order a, b, c.
    QuietButton* cancelB = list->rowCancel(1);
    QTest::mouseClick(cancelB, Qt::LeftButton, {}, cancelB->rect().center());
    EXPECT_FALSE(f.activities.items().contains(b));
    EXPECT_TRUE(f.activities.items().contains(a));
    EXPECT_TRUE(f.activities.items().contains(c));
    // No event loop is running here, so deferred deletions are delivered by hand before the rows
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list->rowCount(), 2u);

    // Puts b.txt back under a new id, so the summary line again stands for three intakes: the
    // named one and "+2".
    f.add(QStringLiteral("b.txt"), 0, 4);
    auto* line = new IntakeProgressLine(f.activities, f.strings, &root);
    line->setGeometry(0, 100, 492, line->sizeHint().height());
    line->show();
    EXPECT_EQ(line->label(), QStringLiteral("a.txt +2"));
    test::saveScreenshot(test::grab(*line), QStringLiteral("intake-progress-line"));

    std::vector<QString> left;
    std::set<QString> before = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
    // Each change is compared with the names seen at the previous one, and a name that has
    // vanished is logged. Intakes are told apart by name here, so the names must be distinct.
    QObject::connect(&f.activities, &AttachmentActivities::itemsChanged, [&] {
        std::set<QString> now;
        for (const auto& [id, activity] : f.activities.items())
            if (activity.source)
                now.insert(activity.name);
        for (const QString& name : before)
            if (!now.contains(name))
                left.push_back(name);
        before = now;
    });
    QuietButton* cancelAll = line->cancelButton();
    QTest::mouseClick(cancelAll, Qt::LeftButton, {}, cancelAll->rect().center());
    EXPECT_EQ(left, (std::vector<QString>{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
    EXPECT_FALSE(AttachmentActivities::hasIntake(f.activities.items()));
    // A decryption is no intake: it stays.
    EXPECT_TRUE(f.activities.items().contains(decrypt));
}

TEST(IntakeProgressWidgetTest, TheDropOverlayLetsClicksThroughAndKeepsItsBorderTwoWide)
{
    const Strings strings{AppLanguage::english};
    QWidget root;
    DesignContext::attach(&root);
    root.resize(400, 200);
    int clicks = 0;
    auto* beneath = new QuietButton(QStringLiteral("beneath"), &root);
    beneath->setGeometry(0, 0, 400, 200);
    QObject::connect(beneath, &QAbstractButton::clicked, [&] { ++clicks; });
    auto* overlay = new DraftDropOverlay(strings, &root);
    overlay->setGeometry(0, 0, 400, 200);
    root.show();
    // The overlay was created later and covers the whole button, so it would be found first if it
    // took part in mouse hit testing.
    EXPECT_EQ(root.childAt(200, 100), beneath);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The panel is inset by 10 on every side: 400 by 200 becomes 380 by 180.
    EXPECT_EQ(overlay->panelRect(), QRectF(10, 10, 380, 180));
    const QImage image = test::grab(*overlay);
    test::saveScreenshot(image, QStringLiteral("draft-drop-overlay"));
    // The dashed border: somewhere along the top edge, rows 10 and 11 are
    // inked and row 13 is not.
    const QColor inside = image.pixelColor(200, 14);
    int inked = 0;
    // Scans 340 columns, from 30 to 369, staying 20 pixels away from the panel's left and right
    // edges. A column counts only when both rows differ from the background, so a border one pixel
    // thick would not pass.
    for (int x = 30; x < 370; ++x)
        if (!test::sameColour(image.pixelColor(x, 10), inside, 8)
            && !test::sameColour(image.pixelColor(x, 11), inside, 8))
            ++inked;
    EXPECT_GT(inked, 100);
    // A solid line would ink all 340 columns, so a smaller count proves that there are gaps.
    EXPECT_LT(inked, 340);
}

TEST(IntakeProgressWidgetTest, AWaitingFileShowsItsLongNameOnOneLineAndItsCrossRemovesOnlyIt)
{
    const Strings strings{AppLanguage::english};
    QWidget root;
    DesignContext::attach(&root);
    std::vector<std::string> removed;
    PendingAttachment first;
    first.fileName = "A rather long name of a scanned contract, second version, signed by both.pdf";
    first.byteSize = 2048;
    // The second file differs from the first by its name alone.
    PendingAttachment second = first;
    second.fileName = "b.png";
    const RowLook look = RowLook::of(&root);
    auto* one = new WaitingFileRow(
        strings, look, first, [&] { removed.push_back("first"); }, std::nullopt, &root);
    auto* two = new WaitingFileRow(
        strings, look, second, [&] { removed.push_back("second"); }, std::nullopt, &root);
    one->setGeometry(0, 0, 492, one->sizeHint().height());
    two->setGeometry(0, one->height(), 492, two->sizeHint().height());
    root.resize(492, 120);
    root.show();
    EXPECT_TRUE(one->detail().contains(strings.fileLabel(QString::fromStdString(first.kindLabel()), first.byteSize)));
    const QImage image = test::grab(*one);
    test::saveScreenshot(image, QStringLiteral("waiting-file-row"));
    // One line of name over one of detail: the row stays short.
    EXPECT_LT(one->height(), 60);
    // The middle of the row lies outside the cross, so a click there must remove nothing.
    QTest::mouseClick(one, Qt::LeftButton, {}, one->rect().center());
    EXPECT_TRUE(removed.empty());
    // removeRect is in the row's own coordinates, as mouseClick expects.
    QTest::mouseClick(two, Qt::LeftButton, {}, two->removeRect().center().toPoint());
    EXPECT_EQ(removed, (std::vector<std::string>{"second"}));
}

} // namespace
} // namespace pelk::intakeProgressWidgetTest
