/*
 * Checks the panel's footer at two levels: the layout it computes from content, width and scale,
 * and the widget that paints this layout and answers the mouse. Hints are cut clause by clause
 * until they fit, a message takes the place of hints and action, and the trailing hint stays
 * throughout. The widget tests compute the same layout again from the footer's own content and
 * width to find where to click. Chords land in a list kept by the fixture, so a test can tell
 * which one was performed.
 */
#include "app/HUD/FooterView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/DesignTesting.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace footerViewWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Three clauses give three candidate lines, numbered from 0 for the whole line to 2 for the first
// clause alone.
const QString threeClauses = QStringLiteral("↩ copy · Ctrl+K open · Ctrl+D favourite");

// A footer in a window of its own, with a palette, at `width` and the
// interface scale `scale`.
struct FooterFixture {
    explicit FooterFixture(int width = 520, double scale = 1.0)
    {
        // The scale is set before the first content arrives, so the footer is measured at that
        // scale from the start.
        DesignContext::attach(&footer)->setScale(scale);
        footer.setPerformShortcut([this](const ShortcutChord& chord) { performed.push_back(chord); });
        footer.resize(width, 40);
    }
    // Declared before the footer, which is constructed from it.
    Strings strings{AppLanguage::english};
    FooterView footer{strings};
    std::vector<ShortcutChord> performed;
};

} // namespace

TEST(FooterViewWidgetTest, CandidateLinesShortenClauseByClause)
{
    // Each step drops the last clause of the one before, so the first clause survives longest and
    // the most important hint belongs there.
    EXPECT_EQ(FooterView::steps(threeClauses),
              (QStringList{QStringLiteral("↩ copy · Ctrl+K open · Ctrl+D favourite"),
                           QStringLiteral("↩ copy · Ctrl+K open"), QStringLiteral("↩ copy")}));
    // A line without a separator is its own single candidate, and its outer spaces stay.
    EXPECT_EQ(FooterView::steps(QStringLiteral(" ↩ copy ")), QStringList{QStringLiteral(" ↩ copy ")});
    // An empty text still gives one candidate, so code that takes the first one always finds it.
    EXPECT_EQ(FooterView::steps(QString()), QStringList{QString()});
    // The clauses are trimmed and joined again, which turns the double space after the dot into a
    // single one.
    EXPECT_EQ(FooterView::steps(QStringLiteral("a ·  a")), (QStringList{QStringLiteral("a · a"), QStringLiteral("a")}));
}

TEST(FooterViewWidgetTest, TheLongestFittingCandidateShows)
{
    const Strings strings{AppLanguage::english};
    const double s = 1.0;
    // Measured here and not written as numbers, so the case limits hold for whatever font is
    // installed.
    const double full = layoutHintLine(FooterView::steps(threeClauses)[0], s, true).width;
    const double two = layoutHintLine(FooterView::steps(threeClauses)[1], s, true).width;
    const double trailing = layoutHintLine(QStringLiteral("esc"), s, true).width;
    // The width left for the hints is the footer's less its paddings, the
    // trailing hint and one spacing.
    auto widthFor = [&](double hints) { return hints + 36 + trailing + 8 + 1; };
    // Candidate 3 is one past the last of the three lines. It means that not even the first clause
    // fits at its natural width, so the line is compressed.
    const struct {
        const char* name;
        double width;
        int candidate;
        bool compressed;
    } cases[] = {
        {"all fit", widthFor(full), 0, false},
        {"two fit", widthFor(full) - 2, 1, false},
        {"one fits", widthFor(two) - 2, 2, false},
        {"none fits", 60, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FooterLayout layout =
            FooterView::layout(strings, FooterContent{threeClauses, QStringLiteral("esc"), {}, {}}, c.width, s, true);
        EXPECT_EQ(layout.candidate, c.candidate);
        EXPECT_EQ(layout.compressed, c.compressed);
        EXPECT_FALSE(layout.actionRect);
        // The trailing hint never shrinks.
        EXPECT_DOUBLE_EQ(layout.trailingLine.width, trailing);
    }
}

// A message wider than the room beside the trailing hints wraps onto more
// lines, each within the room, and the footer grows to hold them: nothing
// of it is cut, in any language, at either size. A short one stays one line.
TEST(FooterViewWidgetTest, AMessageWiderThanItsRoomWrapsWhole)
{
    // Japanese and Chinese are written without spaces between words, so wrapping can't rely on
    // spaces to find a break.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese}) {
        for (const double scale : {1.0, 1.3}) {
            Strings strings{language};
            const QString message = strings.say("couldNotOpenFile.noOpener");
            SCOPED_TRACE(message.toStdString() + " " + std::to_string(scale));
            const double width = std::ceil(520 * scale);
            // The same footer with hints in place of the message gives the one-line height to
            // compare with.
            const FooterLayout one = FooterView::layout(
                strings, FooterContent{threeClauses, QStringLiteral("esc"), {}, {}}, width, scale, true);
            const FooterLayout layout = FooterView::layout(
                strings, FooterContent{threeClauses, QStringLiteral("esc"), message, {}}, width, scale, true);
            // Without at least two lines, the checks below would say nothing about wrapping.
            ASSERT_GE(layout.messageLines.size(), 2u);
            QString joined;
            for (const TypesetText& line : layout.messageLines) {
                // The 0.01 allows for rounding in the summed text widths.
                EXPECT_LE(line.width(), layout.leftArea.width() + 0.01) << line.text().toStdString();
                joined += line.text();
            }
            // A copy, because QString::remove changes the string it is called on. Spaces are taken
            // out of both sides since one may vanish where a line breaks, and what remains must
            // match to the last character.
            QString whole = message;
            EXPECT_EQ(joined.remove(u' '), whole.remove(u' '));
            EXPECT_GT(layout.height, one.height);
            EXPECT_LE(layout.messageRect.bottom(), layout.height);
            EXPECT_GE(layout.messageRect.top(), 0);

            const FooterLayout brief = FooterView::layout(
                strings, FooterContent{threeClauses, QStringLiteral("esc"), strings.say("couldNotOpenFile"), {}}, width,
                scale, true);
            // The shorter message fits beside the same trailing hint, so the extra height above
            // comes from the wrapping and not from having a message.
            EXPECT_EQ(brief.messageLines.size(), 1u);
            EXPECT_LT(brief.height, layout.height);
        }
    }
}

TEST(FooterViewWidgetTest, AMessageHidesTheHintsAndTheAction)
{
    const Strings strings{AppLanguage::english};
    // The content offers an action as well, but the message wins: the button and the bar both go,
    // and the trailing hint stays.
    const FooterLayout withMessage = FooterView::layout(
        strings, FooterContent{threeClauses, QStringLiteral("esc"), QStringLiteral("Deleted"), QStringLiteral("Undo")},
        520, 1, true);
    EXPECT_TRUE(withMessage.message);
    EXPECT_FALSE(withMessage.actionRect);
    EXPECT_FALSE(withMessage.bar);
    EXPECT_EQ(withMessage.trailingText, QStringLiteral("esc"));

    const FooterLayout withAction = FooterView::layout(
        strings, FooterContent{threeClauses, QStringLiteral("esc"), {}, QStringLiteral("Save")}, 520, 1, true);
    ASSERT_TRUE(withAction.actionRect);
    ASSERT_TRUE(withAction.bar);
    EXPECT_DOUBLE_EQ(withAction.bar->width(), 1);
    EXPECT_DOUBLE_EQ(withAction.bar->height(), 14);
    // Beside an action the trailing hint is spelled out with a word after the key, while the
    // layouts without one show the bare key.
    EXPECT_EQ(withAction.trailingText, QStringLiteral("esc ") + strings.say("escClose"));
    // From left to right come the hints, the action, the bar and the trailing hint, and none of
    // them may overlap.
    EXPECT_LT(withAction.actionRect->right(), withAction.bar->left());
    EXPECT_LT(withAction.bar->right(), withAction.trailingOrigin.x());
    EXPECT_LE(withAction.leftArea.right(), withAction.actionRect->left());

    const FooterLayout neither =
        FooterView::layout(strings, FooterContent{threeClauses, QStringLiteral("esc"), {}, {}}, 520, 1, true);
    EXPECT_FALSE(neither.message);
    EXPECT_FALSE(neither.actionRect);
    EXPECT_EQ(neither.trailingText, QStringLiteral("esc"));
    // The trailing hint ends at the right padding, at 520 - 18 = 502.
    EXPECT_DOUBLE_EQ(neither.trailingOrigin.x() + neither.trailingLine.width, 520 - 18);
}

// The footer keeps its last measure; every input of it measures it again:
// a footer changed one input at a time draws as one made for the last step,
// and chords become clickable as soon as they can be performed.
TEST(FooterViewWidgetTest, AFooterChangedStepByStepDrawsAndActsAsANewOne)
{
    FooterFixture f;
    struct Step {
        const char* name;
        std::optional<QString> message;
        int width;
    };
    // Neighbouring steps change either the width or the message, not both, so a missed update of
    // one can't be hidden by the other.
    const Step steps[] = {
        {"hints", {}, 520},
        {"narrow", {}, 200},
        {"a message", QStringLiteral("Saved"), 200},
        {"wide", QStringLiteral("Saved"), 520},
        {"hints again", {}, 520},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        f.footer.setContent(threeClauses, QStringLiteral("esc"), step.message);
        // The height is asked for after the content is set, because a message may wrap at 200 and
        // need more room than at 520.
        f.footer.resize(step.width, f.footer.heightForWidth(step.width));
        // Built directly at this step, so it can't carry over a measure from an earlier one.
        FooterFixture fresh(step.width);
        fresh.footer.setContent(threeClauses, QStringLiteral("esc"), step.message);
        fresh.footer.resize(step.width, fresh.footer.heightForWidth(step.width));
        EXPECT_EQ(grab(f.footer), grab(fresh.footer));
    }

    const PerformShortcut perform = [&f](const ShortcutChord& chord) { f.performed.push_back(chord); };
    // The content is set while no chord can be performed, and the handler comes back afterwards. A
    // footer that kept its measure from in between would leave the hint unclickable.
    f.footer.setPerformShortcut({});
    f.footer.setContent(QStringLiteral("↩ copy"), QStringLiteral("esc"));
    f.footer.setPerformShortcut(perform);
    ASSERT_TRUE(showForPointer(f.footer));
    // Computed from the footer's current state, so the click lands where the widget has painted
    // the clause.
    const FooterLayout layout =
        FooterView::layout(f.strings, f.footer.content(), f.footer.width(), DesignContext::scaleFor(&f.footer), true);
    // Clause rectangles are relative to their line, so the line's origin is added to get a point
    // in the footer.
    QTest::mouseClick(&f.footer, Qt::LeftButton, {},
                      (layout.trailingLine.clauses[0].rect.center() + layout.trailingOrigin).toPoint());
    ASSERT_EQ(f.performed.size(), 1U);
    EXPECT_EQ(f.performed[0], ShortcutChord::parse(u"esc"));
}

TEST(FooterViewWidgetTest, ClickingAClauseThatStartsWithAChordPerformsIt)
{
    FooterFixture f;
    // One clause starts with a chord, one has its chord behind a word, and one starts with arrows
    // that don't parse as a single chord.
    f.footer.setContent(QStringLiteral("↩ copy · press Ctrl+K · ↑↓ move"), QStringLiteral("esc"));
    ASSERT_TRUE(showForPointer(f.footer));
    const FooterLayout layout =
        FooterView::layout(f.strings, f.footer.content(), f.footer.width(), DesignContext::scaleFor(&f.footer), true);
    // If the line had been shortened, the clauses clicked below wouldn't exist.
    ASSERT_EQ(layout.leadingLine.clauses.size(), 3U);
    auto centreOf = [&](std::size_t i) {
        return (layout.leadingLine.clauses[i].rect.center() + layout.leadingOrigin).toPoint();
    };
    movePointer(f.footer, centreOf(0));
    // Hovering reports the clause's index, and a clause that can't be clicked reports none, so the
    // highlight and the click agree.
    EXPECT_EQ(f.footer.hoveredLeadingClause(), std::optional<std::size_t>(0));
    saveScreenshot(grab(f.footer), QStringLiteral("FooterView-hovered"));
    QTest::mouseClick(&f.footer, Qt::LeftButton, {}, centreOf(0));
    ASSERT_EQ(f.performed.size(), 1U);
    EXPECT_EQ(f.performed[0], ShortcutChord::parse(u"↩"));

    // Words first, or a chord the parser rejects: nothing.
    for (std::size_t i : {1U, 2U}) {
        // The pointer moves first, so that the earlier hover on clause 0 has to be cleared.
        movePointer(f.footer, centreOf(i));
        EXPECT_FALSE(f.footer.hoveredLeadingClause());
        QTest::mouseClick(&f.footer, Qt::LeftButton, {}, centreOf(i));
    }
    EXPECT_EQ(f.performed.size(), 1U);

    // The trailing "esc" is a chord too.
    const QPoint esc = (layout.trailingLine.clauses[0].rect.center() + layout.trailingOrigin).toPoint();
    QTest::mouseClick(&f.footer, Qt::LeftButton, {}, esc);
    ASSERT_EQ(f.performed.size(), 2U);
    EXPECT_EQ(f.performed[1], ShortcutChord::parse(u"esc"));
}

TEST(FooterViewWidgetTest, TheActionButtonPerformsOnce)
{
    FooterFixture f;
    int performed = 0;
    f.footer.setContent(threeClauses, QStringLiteral("esc"), {},
                        FooterAction{QStringLiteral("Save"), QStringLiteral("Ctrl+S save"), [&] { ++performed; }});
    QWidget* button = f.footer.actionButton();
    // The footer isn't shown in this test, and a child of a hidden window isn't visible.
    // isVisibleTo asks whether the button would show along with its footer.
    ASSERT_TRUE(button->isVisible() || button->isVisibleTo(&f.footer));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(performed, 1);
    const FooterLayout layout =
        FooterView::layout(f.strings, f.footer.content(), f.footer.width(), DesignContext::scaleFor(&f.footer), true);
    // The bar lies beside the button and belongs to neither it nor a hint, so a click there leaves
    // the count at 1.
    QTest::mouseClick(&f.footer, Qt::LeftButton, {}, layout.bar->center().toPoint());
    EXPECT_EQ(performed, 1);
    saveScreenshot(grab(f.footer), QStringLiteral("FooterView-action"));
}

// Saves pictures for a person to look at and has no expectations of its own.
TEST(FooterViewWidgetTest, Screenshots)
{
    for (const double scale : {1.0, 1.3}) {
        for (const bool dark : {false, true}) {
            FooterFixture f(int(520 * scale), scale);
            DesignContext::attach(&f.footer)->setDark(dark);
            // Theme and scale go into the file name, as in FooterView-hints-dark-1.3, so the four
            // combinations don't overwrite each other.
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? "dark" : "light").arg(scale);
            f.footer.setContent(threeClauses, QStringLiteral("esc"));
            saveScreenshot(grab(f.footer), QStringLiteral("FooterView-hints-") + suffix);
            // This text is wider than one line of the footer, so the picture shows a wrapped
            // message.
            f.footer.setContent(threeClauses, QStringLiteral("esc"),
                                QStringLiteral("A long message that goes on and on until it cannot fit on the one line "
                                               "of the footer any more"));
            saveScreenshot(grab(f.footer), QStringLiteral("FooterView-message-") + suffix);
            f.footer.resize(int(200 * scale), f.footer.height());
            // Leaving out the message clears the one set before, so the narrow picture shows
            // shortened hints.
            f.footer.setContent(threeClauses, QStringLiteral("esc"));
            saveScreenshot(grab(f.footer), QStringLiteral("FooterView-narrow-") + suffix);
        }
    }
}

} // namespace footerViewWidgetTest
