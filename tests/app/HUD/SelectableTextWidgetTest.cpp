/*
 * Exercises the selectable text view with simulated mouse events and direct calls: what a drag, a
 * click and a content update do to the selection, and how sizes are measured and cached. A
 * recorder supplies the view's callbacks and notes their order, so each gesture is judged by the
 * calls it caused. Views that share a group share one selection, and copied text leaves a view
 * through its callback. The last test compares measured line breaks with those of Qt's own font
 * metrics.
 */
#include "app/HUD/SelectableText.h"

#include "tests/app/support/WidgetTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace selectableTextWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Collects the callbacks in the order they fire. They hold a pointer to this object, so it must
// stay in place while a view can still call them.
struct Recorder {
    std::vector<std::string> calls;
    SelectableText::Content content(const QString& text)
    {
        SelectableText::Content c;
        c.text = text;
        c.font = QFont(QStringLiteral("DejaVu Sans"), 10);
        c.colour = Qt::black;
        c.onPress = [this] { calls.push_back("press"); };
        c.onClick = [this] { calls.push_back("click"); };
        c.onCopy = [this](const QString& copied) { calls.push_back("copy:" + copied.toStdString()); };
        return c;
    }
};

// Gives the x just after the first `characters` characters, measured in the same font that
// Recorder::content sets; with another font the drags would end on the wrong character. For 7
// characters of "hunter2 is the value" it is the right edge of "hunter2".
int xOf(const SelectableText& view, int characters)
{
    return int(QFontMetricsF(QFont(QStringLiteral("DejaVu Sans"), 10)).horizontalAdvance(view.text().left(characters)));
}

} // namespace

TEST(SelectableTextWidgetTest, DraggingCopiesThePartAndAClickIsAClick)
{
    SelectableTextGroup group;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* text = new SelectableText(group, &window);
    layout->addWidget(field);
    layout->addWidget(text);
    Recorder r;
    text->setContent(r.content(QStringLiteral("hunter2 is the value")));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setText(QStringLiteral("query"));
    field->setFocus();
    // A focused field with its cursor in the middle of "query" shows whether a drag on the text
    // next to it takes the focus or moves the cursor.
    field->setCursorPosition(2);

    const int y = text->height() / 2;
    drag(*text, QPoint(1, y), QPoint(xOf(*text, 7), y));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"press", "copy:hunter2"}));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 2);
    saveScreenshot(grab(window), QStringLiteral("SelectableText-selected"));

    r.calls.clear();
    // Press and release at one point select nothing, so the click callback follows the press and
    // no copy is made.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(xOf(*text, 3), y));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"press", "click"}));

    // Through `source`, the matching part of the full value.
    SelectableText::Content content = r.content(QStringLiteral("a b"));
    // The shown text and the full value have the same length here, so a range in one fits the
    // other: {0, 3} covers "a b" on screen and yields "a\nb" for the copy.
    content.source = [](SelectableText::Range range) { return QStringLiteral("a\nb").mid(range.start, range.length); };
    text->setContent(content);
    r.calls.clear();
    text->selectRange({0, 3});
    text->copySelection();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"copy:a\nb"}));
}

TEST(SelectableTextWidgetTest, OneSelectionAcrossTheApplication)
{
    SelectableTextGroup group;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new SelectableText(group, &window);
    auto* second = new SelectableText(group, &window);
    layout->addWidget(first);
    layout->addWidget(second);
    Recorder r;
    first->setContent(r.content(QStringLiteral("first row")));
    second->setContent(r.content(QStringLiteral("second row")));
    window.resize(300, 80);
    window.show();
    drag(*first, QPoint(1, 5), QPoint(xOf(*first, 5), 5));
    EXPECT_EQ(first->selection(), (SelectableText::Range{0, 5}));
    // Only the press has happened when the first view is checked: it loses its selection as soon
    // as the second is pressed, before any drag or release there.
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(2, 5));
    EXPECT_EQ(first->selection().length, 0);
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(2, 5));
}

TEST(SelectableTextWidgetTest, UpdatesClearTheSelectionUnlessKept)
{
    SelectableTextGroup group;
    SelectableText text(group);
    Recorder r;
    text.setContent(r.content(QStringLiteral("value")));
    text.selectRange({1, 3});
    // Even the same text clears the selection, because keepsSelection was not set.
    text.setContent(r.content(QStringLiteral("value")));
    EXPECT_EQ(text.selection().length, 0);

    SelectableText::Content kept = r.content(QStringLiteral("value"));
    kept.keepsSelection = true;
    text.setContent(kept);
    text.selectRange({1, 3});
    text.setContent(kept);
    EXPECT_EQ(text.selection(), (SelectableText::Range{1, 3}));
    // A range belongs to the text it was made on, so new text drops the selection although
    // keepsSelection is still set.
    kept.text = QStringLiteral("other");
    text.setContent(kept);
    EXPECT_EQ(text.selection().length, 0);

    // During a press neither the text nor the selection changes.
    text.resize(200, 20);
    QTest::mousePress(&text, Qt::LeftButton, {}, QPoint(1, 5));
    text.setContent(r.content(QStringLiteral("replaced")));
    EXPECT_EQ(text.text(), QStringLiteral("other"));
    QTest::mouseRelease(&text, Qt::LeftButton, {}, QPoint(1, 5));
}

TEST(SelectableTextWidgetTest, SizesAreMeasuredOnceAndTheCacheDroppedWhole)
{
    SelectableTextGroup group;
    SelectableText text(group);
    Recorder r;
    SelectableText::Content content = r.content(QStringLiteral("a long value that wraps at word boundaries here"));
    text.setContent(content);
    // Without a width the text is measured unwrapped. At 80 the same text must wrap, which makes
    // it narrower and taller.
    const QSize natural = text.fittingSize(std::nullopt);
    const QSize narrow = text.fittingSize(80);
    EXPECT_LE(narrow.width(), 80);
    EXPECT_GT(narrow.height(), natural.height());
    // The width given is a limit and not a demand: with 1000 on offer the text still takes only
    // its natural width.
    EXPECT_EQ(text.fittingSize(1000).width(), natural.width());

    content.lineLimit = 1;
    text.setContent(content);
    // With a limit of one line, the narrow width no longer adds lines, so the height falls back to
    // that of the unwrapped text.
    EXPECT_EQ(text.fittingSize(80).height(), natural.height());
    text.resize(text.fittingSize(80));
    saveScreenshot(grab(text), QStringLiteral("SelectableText-one-line"));

    content.text.clear();
    text.setContent(content);
    // Empty text still has a height, so a view whose value was cleared does not collapse to
    // nothing.
    EXPECT_GT(text.fittingSize(std::nullopt).height(), 0);

    SelectableText::Measure& measure = text.measure();
    // A separate cache starts at zero, so its counts are not mixed with the sizes that the view
    // measured above.
    SelectableText::Measure fresh;
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    // 33 different texts at the same font and width make 33 entries, each laid out once.
    for (int i = 0; i < 33; ++i)
        fresh.size(QString::number(i), font, 100, std::nullopt);
    EXPECT_EQ(fresh.count(), 33U);
    // "5" is among the 33 already measured, so it is answered from the cache and neither the
    // entries nor the layouts grow.
    fresh.size(QStringLiteral("5"), font, 100, std::nullopt);
    EXPECT_EQ(fresh.count(), 33U);
    EXPECT_EQ(fresh.layouts(), 33);
    // A new text on top of 33 entries empties the cache first. Only the new entry is left, hence a
    // count of 1, while the layouts go on to 34.
    fresh.size(QStringLiteral("new"), font, 100, std::nullopt);
    EXPECT_EQ(fresh.count(), 1U);
    EXPECT_EQ(fresh.layouts(), 34);
    EXPECT_GT(measure.count(), 0U);
}

TEST(SelectableTextWidgetTest, NothingReachesTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    SelectableTextGroup group;
    SelectableText text(group);
    Recorder r;
    text.setContent(r.content(QStringLiteral("secret")));
    text.resize(200, 20);
    text.show();
    // The drag runs past the end of the word, so the selection stops at the last character and the
    // callback receives all of "secret". The clipboard must still hold what was put there before.
    drag(text, QPoint(1, 5), QPoint(150, 5));
    EXPECT_EQ(r.calls.back(), "copy:secret");
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    EXPECT_EQ(text.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(text.contextMenuPolicy(), Qt::PreventContextMenu);
}

// A value of several lines (an address) is laid out on the lines the row
// was sized for: QTextLayout drew a line feed as nothing, and "Example
// Road\nSample District" read "Example RoadSample District".
TEST(SelectableTextWidgetTest, ALineBreakInTheValueBreaksTheLineAsTheRowWasSizedFor)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const QFontMetricsF metrics(font);
    SelectableText::Measure measure;
    // The same words on one line serve as the measure for the two-line cases: one line's height,
    // and the width when nothing breaks.
    const QSizeF oneLine = measure.size(QStringLiteral("Example Road Sample District"), font, 1000, std::nullopt);
    for (const QString& text :
         {QStringLiteral("Example Road\nSample District"), QStringLiteral("Example Road\r\nSample District")}) {
        SCOPED_TRACE(text.toStdString());
        const QSizeF size = measure.size(text, font, 1000, std::nullopt);
        // Exactly two lines also for "\r\n": the pair counts as one break and adds no empty line
        // between the parts.
        EXPECT_DOUBLE_EQ(size.height(), 2 * oneLine.height());
        // The width is that of the longer line. "Sample District" is 15 of the 28 characters, a
        // little over half, so 0.7 leaves room for uneven letters yet fails if the break is
        // ignored.
        EXPECT_LT(size.width(), oneLine.width() * 0.7);
        // The row's height, which QFontMetrics works out, has the same lines.
        EXPECT_NEAR(metrics.boundingRect(QRectF(0, 0, 1000, 1e6), Qt::TextWordWrap, text).height(),
                    2 * metrics.lineSpacing(), 1.0);
    }
}

} // namespace selectableTextWidgetTest
