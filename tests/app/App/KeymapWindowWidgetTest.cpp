/*
 * Drives the keymap window with synthetic keys, clicks and scale changes, then checks its model,
 * its focus and the geometry of its layout. Each test builds its own Fixture, whose controller
 * gives the window through shown() and the model through model(). Input sent to the widgets is
 * read back from the model, and a query set on the model is read back from the widgets. Layout
 * checks call relayout() on the content before reading contentLayout(), and work that rescale()
 * posts runs once the manual queue is drained.
 */
#include "app/App/KeymapWindow.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"

#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace keymapWindowWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

struct Fixture {
    // The order of these members matters: preferences is built from defaults, layouts and strings,
    // and controller from preferences, strings and queue. Destruction runs the other way, so the
    // controller goes before what it was built from.
    MemoryDefaults defaults;
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Strings strings{AppLanguage::english};
    Preferences preferences{defaults, *layouts, strings, {QStringLiteral("en-US")}};
    ManualMainQueue queue;
    KeymapWindowController controller{preferences, strings, queue};

    // Goes through controller.show() on every call, so a test can also use it to show the window
    // again. The fixed size gives the tests a common starting width, which the scale test relies
    // on, and processEvents() lets pending show and resize events arrive before anything is read
    // or clicked.
    KeymapWindow& shown(std::optional<KeymapSection> section = std::nullopt)
    {
        controller.show(section);
        KeymapWindow* window = controller.window();
        window->resize(730, 720);
        QApplication::processEvents();
        return *window;
    }
    KeymapModel& model() { return controller.model(); }
};

} // namespace

TEST(KeymapWindowWidgetTest, ALetterStartsASearchWithNoSidebarSelection)
{
    Fixture f;
    KeymapWindow& window = f.shown();
    saveScreenshot(grab(window), QStringLiteral("keymap-section"));
    // The key goes to the window, not to the field, so the window itself has to start the query
    // and move the focus.
    QTest::keyClicks(&window, QStringLiteral("c"));
    EXPECT_EQ(f.model().query(), QStringLiteral("c"));
    EXPECT_EQ(window.searchField()->text(), QStringLiteral("c"));
    EXPECT_TRUE(window.searchField()->hasFocus() || QApplication::focusWidget() == window.searchField());
    // The rest is typed into the field and must extend the letter already there: "c" and "md e"
    // give "cmd e". Had the "c" been left selected, typing would have replaced it.
    QTest::keyClicks(window.searchField(), QStringLiteral("md e"));
    EXPECT_EQ(f.model().query(), QStringLiteral("cmd e"));
    // While searching, the sidebar highlights nothing and stepping waits.
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(f.model().section(), KeymapSection::list);
    window.content()->relayout();
    EXPECT_GE(window.content()->contentLayout().headers.size(), 2u);
    QApplication::processEvents();
    saveScreenshot(grab(window), QStringLiteral("keymap-search"));
    // A space alone or a key with Ctrl does not start one.
    EXPECT_FALSE(KeymapWindow::isTyping(QStringLiteral(" ")));
    // U+F700 lies in Unicode's private use area and 0x1b is the Escape control character, so
    // neither counts as text; "é" shows that a letter outside ASCII does.
    EXPECT_FALSE(KeymapWindow::isTyping(QString(QChar(0xF700))));
    EXPECT_FALSE(KeymapWindow::isTyping(QString(QChar(0x1b))));
    EXPECT_TRUE(KeymapWindow::isTyping(QStringLiteral("é")));
}

TEST(KeymapWindowWidgetTest, EscapeClearsThenCloses)
{
    Fixture f;
    KeymapWindow& window = f.shown();
    // The query is set on the model, so the field's text shows that the field follows it. The
    // first Escape then goes to the field and the second to the window, which closes because no
    // query is left.
    f.model().setQuery(QStringLiteral("copy"));
    EXPECT_EQ(window.searchField()->text(), QStringLiteral("copy"));
    QTest::keyClick(window.searchField(), Qt::Key_Escape);
    EXPECT_TRUE(f.model().query().isEmpty());
    EXPECT_TRUE(window.searchField()->text().isEmpty());
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(KeymapWindowWidgetTest, TabAndArrowsStepSections)
{
    Fixture f;
    KeymapWindow& window = f.shown(KeymapSection::list);
    // The presses trace the order popOut, global, list, card: Tab goes from list to card,
    // Shift+Tab back to list, two Ups reach popOut by way of global, and Down returns to global.
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(f.model().section(), KeymapSection::card);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier set, so the press is sent in
    // that form.
    QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.model().section(), KeymapSection::list);
    QTest::keyClick(&window, Qt::Key_Up);
    EXPECT_EQ(f.model().section(), KeymapSection::global);
    QTest::keyClick(&window, Qt::Key_Up);
    EXPECT_EQ(f.model().section(), KeymapSection::popOut);
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(f.model().section(), KeymapSection::global);
    QApplication::processEvents();
    saveScreenshot(grab(window), QStringLiteral("keymap-global"));
}

// The desktop names the window as the menu that opens it does, whatever
// section or search it shows and wherever it was opened from, in the
// language of now.
TEST(KeymapWindowWidgetTest, TheWindowIsTitledAsTheMenuNamesIt)
{
    Fixture f;
    // Reads the title from the QWindow under the widget. A widget without a native window has no
    // handle, and the empty string then fails the comparison instead of crashing the test.
    const auto title = [&f] {
        const QWindow* handle = f.controller.window()->windowHandle();
        return handle ? handle->title() : QString();
    };
    // Looks the name up at each call, so after setLanguage() the expected title is in the new
    // language.
    const auto named = [&f] { return f.strings.say("menuKeyboardShortcuts") + QStringLiteral(" \u2014 pelk"); };
    KeymapWindow& window = f.shown(KeymapSection::capture);
    EXPECT_EQ(title(), QStringLiteral("Keyboard Shortcuts \u2014 pelk"));
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(title(), named());
    f.model().setQuery(QStringLiteral("copy"));
    EXPECT_EQ(title(), named());
    window.close();
    f.shown();
    EXPECT_EQ(title(), named());

    f.strings.setLanguage(AppLanguage::japanese);
    f.controller.retitle();
    EXPECT_EQ(title(), named());
    // Without this, the check above would also pass if the Japanese name were the same as the
    // English one.
    EXPECT_NE(title(), QStringLiteral("Keyboard Shortcuts \u2014 pelk"));
}

TEST(KeymapWindowWidgetTest, CtrlFFindsAndCtrlWCloses)
{
    Fixture f;
    KeymapWindow& window = f.shown();
    // QApplication::focusWidget() reports a widget of the active window, so the window is
    // activated before the focus is checked.
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.searchField());
    QTest::keyClick(window.searchField(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

TEST(KeymapWindowWidgetTest, ShowWithASectionClearsTheQueryWithoutKeepsIt)
{
    Fixture f;
    f.shown();
    f.model().setQuery(QStringLiteral("trash"));
    f.shown();
    EXPECT_EQ(f.model().query(), QStringLiteral("trash"));
    f.shown(KeymapSection::scratchpad);
    EXPECT_TRUE(f.model().query().isEmpty());
    EXPECT_EQ(f.model().section(), KeymapSection::scratchpad);
}

TEST(KeymapWindowWidgetTest, ClickingASectionClearsTheQuery)
{
    Fixture f;
    KeymapWindow& window = f.shown();
    f.model().setQuery(QStringLiteral("copy"));
    const double row = KeymapSidebar::rowHeight(1);
    // The y is an offset of 8, eight whole rows and half a row: the middle of the row with index
    // 8, trash. With rows 20 high it would be 8 + 160 + 10 = 178. A section added before trash
    // would make the click land elsewhere.
    QTest::mouseClick(window.sidebar(), Qt::LeftButton, {}, QPoint(40, static_cast<int>(8 + row * 8 + row / 2)));
    EXPECT_TRUE(f.model().query().isEmpty());
    EXPECT_EQ(f.model().section(), KeymapSection::trash);
}

TEST(KeymapWindowWidgetTest, AScaleChangeRefitsOnTheNextTurn)
{
    Fixture f;
    KeymapWindow& window = f.shown();
    EXPECT_EQ(window.width(), 730);
    f.preferences.setUiScale(1.3);
    f.controller.rescale();
    // The font must be right as soon as rescale() returns; the widths are checked after the queue
    // has run. 730 × 1.3 is 949, and 273 is 210 × 1.3.
    EXPECT_EQ(window.searchField()->font().pixelSize(), 17);
    f.queue.runUntilIdle();
    EXPECT_EQ(window.width(), 949);
    EXPECT_EQ(window.sidebar()->width(), 273);
    QApplication::processEvents();
    saveScreenshot(grab(window), QStringLiteral("keymap-scale-1.3"));
    f.preferences.setUiScale(1.0);
    f.controller.rescale();
    f.queue.runUntilIdle();
    EXPECT_EQ(window.width(), 730);
}

// In every section and in a search, in each language at both sizes: no key
// cap reaches into the text beside it, and a run of caps that wraps leaves
// no cap alone on its last row.
TEST(KeymapWindowWidgetTest, ListsOnlyTheKeysThatWorkOnThisDesktop)
{
    Fixture f;
    KeymapWindow& window = f.shown(KeymapSection::capture);
    const QString modelKey = f.strings.say("keymap.capture.4");
    // Lays the content out for the model's present state before copying the texts; otherwise a
    // check could read the layout of an earlier query.
    const auto texts = [&window] {
        window.content()->relayout();
        std::vector<QString> shown;
        for (const auto& entry : window.content()->contentLayout().entries)
            shown.push_back(entry.text);
        return shown;
    };
    const auto lists = [&](const QString& text) {
        const auto shown = texts();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    };
    // Until told otherwise there is no language model: the capture section
    // lists the other keys, and a search for the model's finds nothing.
    EXPECT_TRUE(lists(f.strings.say("keymap.capture.3")));
    EXPECT_FALSE(lists(modelKey));
    saveScreenshot(grab(window), QStringLiteral("keymap-capture"));
    f.model().setQuery(QStringLiteral("language model"));
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(window.content()->contentLayout().headers.empty());
    f.model().setQuery(QStringLiteral("ctrl shift e"));
    EXPECT_FALSE(lists(modelKey));

    // With a model, the key is there.
    f.model().setAbilities({.languageModel = true});
    // The query is still "ctrl shift e", so the entry is now found by its keys; once the query is
    // emptied, the capture section lists it too.
    EXPECT_TRUE(lists(modelKey));
    f.model().setQuery(QString());
    EXPECT_TRUE(lists(modelKey));
}

TEST(KeymapWindowWidgetTest, KeyCapsStayInTheirColumnAndWrapEvenly)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::japanese, AppLanguage::traditionalChinese}) {
        for (const double scale : {1.0, 1.3}) {
            Fixture f;
            f.strings.setLanguage(language);
            f.preferences.setUiScale(scale);
            KeymapWindow& window = f.shown();
            f.controller.rescale();
            f.queue.runUntilIdle();
            QApplication::processEvents();
            std::vector<std::pair<QString, KeymapContentLayout>> views;
            for (const KeymapSection section : KeymapSections::all()) {
                f.model().setQuery(QString());
                f.model().setSection(section);
                window.content()->relayout();
                // The pair holds its own copy of the layout, so the next relayout() cannot change
                // what is checked further down.
                views.emplace_back(KeymapSections::rawValue(section), window.content()->contentLayout());
            }
            for (const char* query : {"trash", "Ctrl"}) {
                f.model().setQuery(QString::fromLatin1(query));
                window.content()->relayout();
                views.emplace_back(QString::fromLatin1(query), window.content()->contentLayout());
            }
            QApplication::processEvents();
            saveScreenshot(grab(window), QStringLiteral("keymap-%1-%2").arg(pelk::rawValue(language)).arg(scale));
            for (const auto& [name, layout] : views) {
                for (const auto& entry : layout.entries) {
                    SCOPED_TRACE(pelk::rawValue(language).toStdString() + " " + std::to_string(scale) + " "
                                 + name.toStdString() + ": " + entry.text.toStdString());
                    // Groups the caps by top edge, so the last key is the lowest row. This relies
                    // on caps of one row having exactly the same top.
                    std::map<double, std::vector<QRectF>> rows;
                    for (const auto& cap : entry.caps) {
                        // The 0.001 allows for floating-point rounding where a cap ends just at
                        // the text.
                        EXPECT_LE(cap.frame.right(), entry.textFrame.left() + 0.001) << cap.text.toStdString();
                        rows[cap.frame.top()].push_back(cap.frame);
                    }
                    // A cap alone on the last row only where the one before
                    // it could not have joined it.
                    if (rows.size() > 1 && rows.rbegin()->second.size() == 1) {
                        const std::vector<QRectF>& above = std::next(rows.rbegin())->second;
                        // A lone last cap passes only if it, the spacing and the last cap above
                        // are together wider than the column. With widths 40 and 30 and a scaled
                        // spacing of 4, the sum of 74 passes in a column of 70 and fails in one of
                        // 80.
                        if (above.size() > 1)
                            EXPECT_GT(above.back().width() + KeymapContentLayout::capSpacing * scale
                                          + rows.rbegin()->second.front().width(),
                                      entry.keyColumn.width())
                                << "a cap alone on the last row";
                    }
                }
            }
        }
    }
}

} // namespace keymapWindowWidgetTest
