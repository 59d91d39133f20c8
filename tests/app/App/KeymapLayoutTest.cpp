/*
 * Checks the geometry of the keymap and settings windows: rows of key caps, the keymap's entries
 * and headers, window sizes and positions, and the usable area beside panels.
 * KeymapContentLayout::build takes the function that measures text as an argument, so the tests
 * pass one with fixed character sizes and get the same frames whatever fonts are installed. The
 * window functions take and return plain numbers and rectangles, so no window is opened.
 */
#include "app/App/KeymapLayout.h"
#include "app/App/KeymapWindow.h"
#include "app/App/SettingsWindow.h"
#include "app/App/WindowPlacement.h"
#include "app/Design/Strings.h"

#include <gtest/gtest.h>

namespace keymapLayoutTest {

using namespace pelk;

namespace {

// Every character 7 points wide, every line 16 high.
QSizeF measure(const QString& text, double size, bool bold)
{
    (void)size;
    (void)bold;
    // Size and weight are ignored, so "Alt+Space" with its 9 characters measures 63 by 16 in any
    // style.
    return {7.0 * static_cast<double>(text.size()), 16};
}

// hud is the text of the panel's hot key, and an empty string means that none is assigned. The
// other hot key is fixed.
Keymap::Display display(const Strings& strings, const char* hud = "Alt+Space")
{
    return Keymap::displayRule(strings, QString::fromUtf8(hud), QStringLiteral("Alt+Shift+Space"));
}

KeymapContentLayout sectionLayout(const Strings& strings, KeymapSection section, const char* hud = "Alt+Space")
{
    // Passes false where the tests of search results pass true.
    return KeymapContentLayout::build(strings, {{section, Keymap::entries(section)}}, false, 520, 1,
                                      display(strings, hud), measure);
}

} // namespace

TEST(FlowRowTest, ArrangesItemsIntoRowsThatFit)
{
    EXPECT_TRUE(FlowRow::arrange(100, {}, 4).empty());
    EXPECT_EQ(FlowRow::size({}, 4), QSizeF(0, 0));

    const std::vector<QSizeF> sizes{{40, 10}, {40, 12}, {40, 10}, {150, 20}};
    // Two items of 40 with a gap of 4 take 84; a third would need 128, more than the 100 allowed,
    // so it starts the next row. A row is as high as its tallest item, here 12.
    const auto rows = FlowRow::arrange(100, sizes, 4);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].items, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(rows[0].width, 84);
    EXPECT_EQ(rows[0].height, 12);
    EXPECT_EQ(rows[1].items, (std::vector<std::size_t>{2}));
    EXPECT_EQ(rows[2].items, (std::vector<std::size_t>{3})) << "too wide: a row of its own, not shrunk";
    EXPECT_EQ(rows[2].width, 150);
    // The width is that of the widest row, even beyond the 100 allowed; the height is three rows
    // and two gaps, 50.
    EXPECT_EQ(FlowRow::size(rows, 4), QSizeF(150, 12 + 10 + 20 + 2 * 4));

    // From the origin (10, 5) the second item starts at x = 10 + 40 + 4 = 54, the second row at y
    // = 5 + 12 + 4 = 21 and the third at 21 + 10 + 4 = 35. Frames are indexed by item, not by row.
    const auto frames = FlowRow::place(rows, sizes, QPointF(10, 5), 4);
    EXPECT_EQ(frames[1], QRectF(54, 5, 40, 12));
    EXPECT_EQ(frames[2], QRectF(10, 5 + 12 + 4, 40, 10));
    EXPECT_EQ(frames[3].top(), 5 + 12 + 4 + 10 + 4);
}

TEST(KeymapContentLayoutTest, LegendOnlyWhenAnEntryIsOffScreen)
{
    const Strings strings{AppLanguage::english};
    EXPECT_TRUE(sectionLayout(strings, KeymapSection::anywhere).legend.has_value());
    EXPECT_FALSE(sectionLayout(strings, KeymapSection::capture).legend.has_value());
    const auto anywhere = sectionLayout(strings, KeymapSection::anywhere);
    for (const auto& entry : anywhere.entries)
        EXPECT_TRUE(entry.onlyHere);
}

TEST(KeymapContentLayoutTest, NoMatchesShowsAlone)
{
    const Strings strings{AppLanguage::english};
    // No groups with the search flag set is a search that found nothing, so the message stands
    // without legend, headers or entries.
    const auto layout = KeymapContentLayout::build(strings, {}, true, 520, 1, display(strings), measure);
    EXPECT_TRUE(layout.noMatches.has_value());
    EXPECT_FALSE(layout.legend.has_value());
    EXPECT_TRUE(layout.entries.empty());
    EXPECT_TRUE(layout.headers.empty());
}

TEST(KeymapContentLayoutTest, AnEmptyHotKeyShowsUnassigned)
{
    const Strings strings{AppLanguage::english};
    // The first entry shows the hot key under test and the second the fixed one from display(),
    // which must stay assigned.
    const auto layout = sectionLayout(strings, KeymapSection::global, "");
    ASSERT_EQ(layout.entries.size(), 2u);
    EXPECT_TRUE(layout.entries[0].unassigned);
    EXPECT_TRUE(layout.entries[0].caps.empty());
    EXPECT_FALSE(layout.entries[1].unassigned);
}

TEST(KeymapContentLayoutTest, CapsWiderThanTheColumnWrap)
{
    const Strings strings{AppLanguage::english};
    // The six edit keys of "anywhere" do not fit in 128 points.
    const auto layout = sectionLayout(strings, KeymapSection::anywhere);
    const auto& edits = layout.entries.back();
    ASSERT_EQ(edits.caps.size(), 6u);
    // A last cap lower than the first proves the wrap; the 0.001 below allows for rounding in the
    // sums.
    double firstTop = edits.caps.front().frame.top();
    double lastTop = edits.caps.back().frame.top();
    EXPECT_GT(lastTop, firstTop);
    for (const auto& cap : edits.caps)
        EXPECT_LE(cap.frame.right(), edits.keyColumn.right() + 0.001);
    EXPECT_FALSE(edits.dividerY.has_value() && layout.entries.front().dividerY.has_value());
    EXPECT_FALSE(layout.entries.front().dividerY.has_value()) << "no divider above the first entry";
}

TEST(KeymapContentLayoutTest, SearchHeadersSit4AndThen22Below)
{
    const Strings strings{AppLanguage::english};
    const auto groups = Keymap::search(strings, QStringLiteral("cmd e"), display(strings));
    // The spacing below is measured between two groups, so the query has to match in at least two
    // sections.
    ASSERT_GE(groups.size(), 2u);
    const auto layout = KeymapContentLayout::build(strings, groups, true, 520, 1, display(strings), measure);
    ASSERT_EQ(layout.headers.size(), groups.size());
    ASSERT_EQ(layout.boxes.size(), groups.size());
    EXPECT_DOUBLE_EQ(layout.headers[0].frame.top(), 12 + 4);
    // Measured from the bottom of the box above, since the height of that box depends on its
    // entries.
    EXPECT_DOUBLE_EQ(layout.headers[1].frame.top(), layout.boxes[0].bottom() + 22);
}

TEST(WindowGeometryTest, KeymapWindowFit)
{
    const QRect screen(0, 0, 1440, 900);
    // Hidden, or shorter than preferred: 720 × s high; 730 × s wide.
    EXPECT_EQ(KeymapWindowController::fit(QRect(100, 50, 10, 10), false, screen, 1), QRect(100, 50, 730, 720));
    // Already visible and higher than 720, so the window keeps its 800.
    EXPECT_EQ(KeymapWindowController::fit(QRect(100, 50, 730, 800), true, screen, 1).height(), 800);
    // A short screen caps the height at its usable height less 24.
    EXPECT_EQ(KeymapWindowController::fit(QRect(0, 0, 10, 10), false, QRect(0, 0, 1440, 600), 1).height(), 576);
    // Off the right edge: moved in with 12 to spare.
    const QRect moved = KeymapWindowController::fit(QRect(1200, 100, 10, 10), false, screen, 1);
    // QRect::right() is left + width - 1, hence the + 1. A window 730 wide moves from x = 1200 to
    // 1440 - 12 - 730 = 698.
    EXPECT_EQ(moved.right() + 1, 1440 - 12);
    EXPECT_EQ(KeymapWindowController::fit(QRect(0, 0, 10, 10), false, screen, 1.3).width(), 949);
}

TEST(WindowGeometryTest, SettingsWindowHeightAndNudge)
{
    // The preferred height is 660 times the scale, 858 at 1.3. A given usable height caps it at
    // that height less the third argument and 24, and 320 is the floor: 300 - 30 - 24 = 246
    // becomes 320. Without a usable height there is no cap.
    EXPECT_DOUBLE_EQ(SettingsWindowController::height(1, 1000.0, 30), 660);
    EXPECT_DOUBLE_EQ(SettingsWindowController::height(1.3, 1200.0, 30), 858);
    EXPECT_DOUBLE_EQ(SettingsWindowController::height(1, 300.0, 30), 320) << "never below 320";
    EXPECT_DOUBLE_EQ(SettingsWindowController::height(1.3, std::nullopt, 0), 858);
    EXPECT_DOUBLE_EQ(SettingsWindowController::height(1, 600.0, 30), 600 - 30 - 24);

    const QRect screen(0, 0, 1440, 900);
    const QRect inside(100, 100, 644, 660);
    EXPECT_EQ(WindowPlacement::nudge(inside, screen), inside);
    // Overhangs the left edge by 50 and the foot by 400 + 660 - 900 = 160. Both are moved in to 12
    // from the edge, which puts the top at 900 - 12 - 660 = 228.
    const QRect off(-50, 400, 644, 660);
    const QRect nudged = WindowPlacement::nudge(off, screen);
    EXPECT_EQ(nudged.left(), 12);
    EXPECT_EQ(nudged.bottom() + 1, 900 - 12);
    EXPECT_EQ(nudged.size(), off.size());
}

// At a fractional scale Qt rounds the usable area to whole points: a panel
// 30 device pixels high at the foot of a 768-pixel screen at 1.3 leaves
// 738 pixels, 567.7 points, given as 568, whose last point reaches a pixel
// into the panel. Windows are kept a point clear of each panel's edge.
TEST(WindowGeometryTest, TheUsableAreaStaysClearOfPanelsAtAFractionalScale)
{
    // The height is that of the 768-pixel screen at 1.3: 590.8 points, rounded to 591.
    const QRect screen(0, 0, 788, 591);
    const struct {
        const char* name;
        QRect available;
        double ratio;
        QRect expected;
    } cases[] = {
        {"panel at the foot", QRect(0, 0, 788, 568), 1.3, QRect(0, 0, 788, 567)},
        {"panel at the top and on the left", QRect(40, 25, 748, 566), 1.3, QRect(41, 26, 747, 565)},
        {"no panel", screen, 1.3, screen},
        {"a whole scale", QRect(0, 0, 788, 568), 1, QRect(0, 0, 788, 568)},
        {"twice", QRect(0, 0, 788, 568), 2, QRect(0, 0, 788, 568)},
        {"no screen", QRect(), 1.3, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An edge moves in by a point where it falls short of the screen's edge and the ratio is
        // not whole. With panels at the top and left, x goes from 40 to 41 and y from 25 to 26,
        // while the right and bottom edges stay.
        EXPECT_EQ(WindowPlacement::withinPanels(c.available, screen, c.ratio), c.expected);
    }
}

TEST(KeymapContentLayoutTest, ANoteFollowsTheTextOfItsHotKey)
{
    const Strings strings{AppLanguage::english};
    const QString note = QStringLiteral("Alt+Space is not available: choose another in Settings");
    // Notes are looked up by a hot key's token, and an empty optional means no note. The type is
    // the same as that of display(), so swapping the two arguments of build would still compile.
    const Keymap::Display notes = [&note](const QString& token) -> std::optional<QString> {
        return token == QLatin1String("$hud") ? std::optional(note) : std::nullopt;
    };
    const auto groups = std::vector<KeymapGroup>{{KeymapSection::global, Keymap::entries(KeymapSection::global)}};
    const auto plain = KeymapContentLayout::build(strings, groups, false, 520, 1, display(strings), measure);
    const auto noted = KeymapContentLayout::build(strings, groups, false, 520, 1, display(strings), measure, {}, notes);
    ASSERT_EQ(plain.entries.size(), noted.entries.size());
    std::size_t notedEntries = 0;
    for (std::size_t i = 0; i < plain.entries.size(); ++i) {
        // Entries with equal text are passed over, so the count after the loop is what proves that
        // one entry, and no more, took the note.
        if (noted.entries[i].text == plain.entries[i].text)
            continue;
        ++notedEntries;
        EXPECT_EQ(noted.entries[i].text, plain.entries[i].text + QStringLiteral(" \u00B7 ") + note);
        EXPECT_GT(noted.entries[i].textFrame.height(), plain.entries[i].textFrame.height()) << "wrapped";
    }
    EXPECT_EQ(notedEntries, 1u) << "the panel's hot key only";
}

} // namespace keymapLayoutTest
