/*
 * Checks how a theme set on a root widget reaches the widgets inside it. Applying a theme gives
 * the root a context that child widgets find by looking upwards, and also sets the Qt palette that
 * standard controls draw with, so the tests read both. Under the system theme the context goes on
 * following the desktop's preference until a fixed theme is applied. The last test uses the Qt
 * palette alone and counts painted pixels to see how a selection looks with and without focus.
 */
#include "app/Design/Widgets/ApplyTheme.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/QtPalette.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/FixedAppearance.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace applyThemeWidgetTest {

using namespace pelk;
using pelk::test::FixedAppearance;

namespace {

// A window with a plain widget and a standard control inside it.
struct Window {
    // Has to stay the first member: the two children take its address while the struct is being
    // built. As their parent it also deletes them, so the plain pointers need no cleanup.
    QWidget root;
    QWidget* view = new QWidget(&root);
    QLineEdit* field = new QLineEdit(&root);
};

} // namespace

TEST(ApplyThemeWidgetTest, ADarkWindowHandsTheDarkPaletteDown)
{
    Window window;
    // The desktop prefers light, so a dark result can only come from the theme.
    const FixedAppearance desktop(/*prefersDark=*/false);
    applyTheme(&window.root, AppTheme::dark, desktop);
    window.field->setText(QStringLiteral("search"));
    window.field->setGeometry(8, 8, 160, 28);
    window.root.resize(176, 44);
    window.root.setAutoFillBackground(true);
    test::saveScreenshot(test::grab(window.root), QStringLiteral("apply-theme-dark-window-with-field"));

    const Palette& palette = DesignContext::paletteFor(window.view);
    EXPECT_EQ(palette.accent, rgba(0xFF6363));
    EXPECT_EQ(palette.bodyOpacity, 0.84);
    EXPECT_EQ(palette.barOpacity, 0.84);
    EXPECT_EQ(palette.shadowRadius, 24);
    EXPECT_EQ(palette.shadowY, 22);
    EXPECT_TRUE(DesignContext::of(window.view)->isDark());
    // Standard controls inside take the scheme too.
    EXPECT_EQ(window.field->palette().color(QPalette::Base), QColor(0x4A, 0x49, 0x4E));
    EXPECT_EQ(window.field->palette().color(QPalette::Text), toQColor(Palette::dark().value));
}

TEST(ApplyThemeWidgetTest, AWidgetWithNoRootAboveSeesTheLightPalette)
{
    QWidget loose;
    // Without a context above, the palette lookup still returns the light palette, while the
    // context lookup gives null. Code that asks for the context itself has to allow for that.
    const Palette& palette = DesignContext::paletteFor(&loose);
    EXPECT_EQ(palette.accent, rgba(0xE5484D));
    EXPECT_EQ(palette.bodyOpacity, 0.86);
    EXPECT_EQ(DesignContext::of(&loose), nullptr);
}

TEST(ApplyThemeWidgetTest, ThemesSetTheSchemeWhateverTheDesktopPrefers)
{
    // Each fixed theme is paired with a desktop of the opposite preference, so following the
    // desktop by mistake would fail the case. The system theme is tried with both.
    const struct {
        AppTheme theme;
        bool desktopDark;
        bool dark;
    } cases[] = {
        {AppTheme::system, false, false},
        {AppTheme::system, true, true},
        {AppTheme::light, true, false},
        {AppTheme::dark, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.theme).toStdString() + (c.desktopDark ? " on a dark desktop" : " on a light one"));
        Window window;
        const FixedAppearance desktop(c.desktopDark);
        applyTheme(&window.root, c.theme, desktop);
        EXPECT_EQ(DesignContext::of(window.view)->isDark(), c.dark);
        EXPECT_EQ(window.field->palette().color(QPalette::Base),
                  toQColor(c.dark ? Palette::dark().body : Palette::light().body));
    }
}

TEST(ApplyThemeWidgetTest, SystemFollowsTheDesktopUntilAnotherThemeReplacesIt)
{
    Window window;
    FixedAppearance desktop(/*prefersDark=*/false);
    applyTheme(&window.root, AppTheme::system, desktop);
    // Kept across the later calls, which works only because applying another theme updates this
    // context instead of replacing it.
    DesignContext* context = DesignContext::of(window.view);

    // No theme is applied again here: the change has to travel from the desktop to the context and
    // on to the field's palette by itself.
    desktop.setPrefersDark(true);
    EXPECT_TRUE(context->isDark());
    EXPECT_EQ(DesignContext::paletteFor(window.view).accent, Palette::dark().accent);
    EXPECT_EQ(window.field->palette().color(QPalette::Base), toQColor(Palette::dark().body));

    // A fixed theme ends the link: the desktop no longer counts.
    applyTheme(&window.root, AppTheme::light, desktop);
    EXPECT_FALSE(context->isDark());
    // The desktop is already dark, so it goes to light first; that makes the second call a real
    // change to dark, which a link still in place would pass on.
    desktop.setPrefersDark(false);
    desktop.setPrefersDark(true);
    EXPECT_FALSE(context->isDark());

    // Back to system: one context, following again.
    applyTheme(&window.root, AppTheme::system, desktop);
    // The desktop was left dark above, and applying the system theme picks that up at once,
    // without waiting for another change.
    EXPECT_TRUE(context->isDark());
    desktop.setPrefersDark(false);
    EXPECT_FALSE(context->isDark());
    // Three calls on the same root have to leave one context; a second one would make the lookup
    // from a child ambiguous.
    EXPECT_EQ(window.root.findChildren<DesignContext*>().size(), 1);
}

TEST(ApplyThemeWidgetTest, ARootThatOutlivesTheDesktopKeepsItsScheme)
{
    // The window is declared outside the block and so outlives the desktop. The context then has
    // nothing left to ask and has to keep the last scheme it was given, here dark.
    Window window;
    {
        FixedAppearance desktop(/*prefersDark=*/true);
        applyTheme(&window.root, AppTheme::system, desktop);
    }
    EXPECT_TRUE(DesignContext::of(window.view)->isDark());
}

// Two editors each holding a selection: only the one with the focus paints
// it in the accent; the other's is quiet, so that the one being typed in is
// the only one that looks so. In both palettes.
TEST(ApplyThemeWidgetTest, OnlyTheFocusedEditorShowsItsSelectionInTheAccent)
{
    for (const Palette* palette : {&Palette::light(), &Palette::dark()}) {
        QWidget root;
        // The palette is set directly, with no theme or context involved, so only the colours it
        // gives to focused and unfocused selections are under test.
        root.setPalette(qtPalette(*palette));
        auto* layout = new QHBoxLayout(&root);
        QPlainTextEdit* editors[] = {new QPlainTextEdit(QStringLiteral("MMMMMMMM"), &root),
                                     new QPlainTextEdit(QStringLiteral("MMMMMMMM"), &root)};
        for (QPlainTextEdit* editor : editors) {
            layout->addWidget(editor);
            editor->selectAll();
        }
        root.resize(400, 120);
        root.show();
        root.activateWindow();
        // A widget gets the keyboard focus only in an active window, so the focus calls below
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        // The second editor gets the focus first and then loses it, so it is checked after a real
        // loss of focus and not merely as one that never had it.
        editors[1]->setFocus();
        editors[0]->setFocus();
        QApplication::processEvents();
        const QColor accent = toQColor(palette->accent);
        // Counts the pixels within a tolerance of 6 of the accent, each match adding one. Only the
        // viewport is grabbed, so the editor's frame does not count.
        const auto accentPixels = [&](QPlainTextEdit* editor) {
            const QImage image = editor->viewport()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += test::sameColour(image.pixelColor(x, y), accent, 6);
            return count;
        };
        // The area of a selection depends on the font and the letters cover part of it, so a floor
        // is used here. The quiet editor must not show a single accent pixel.
        EXPECT_GT(accentPixels(editors[0]), 50);
        EXPECT_EQ(accentPixels(editors[1]), 0);
    }
}

} // namespace applyThemeWidgetTest
