/*
 * Checks where the application icon comes from: a picture in the icon theme when the lookup finds
 * one, a painted icon otherwise. Each test makes a temporary folder the sole theme search path,
 * asks for the icon, then tells the two sources apart by the icon's name and by pixels read back
 * from it. The search paths and theme name belong to the whole process, so a scoped guard holds
 * them for the test and puts them back.
 */
#include "app/Design/Palette.h"
#include "app/Design/Widgets/AppIcon.h"
#include "app/Design/Widgets/Colors.h"

#include "tests/doubles/TestSupport.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace appIconWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Points the icon lookup at `folders` for the test's length.
class ThemeFolders {
public:
    // Both old values are read before the body overwrites them, so the destructor can restore them
    // even when an ASSERT leaves the test early.
    explicit ThemeFolders(const QStringList& folders) : m_paths(QIcon::themeSearchPaths()), m_theme(QIcon::themeName())
    {
        QIcon::setThemeSearchPaths(folders);
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    ~ThemeFolders()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
    }
    ThemeFolders(const ThemeFolders&) = delete;
    ThemeFolders& operator=(const ThemeFolders&) = delete;

private:
    QStringList m_paths;
    QString m_theme;
};

bool near(QColor a, QColor b)
{
    // A difference of 7 in a channel passes and 8 fails. Alpha is not compared.
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

} // namespace

TEST(AppIconTest, TheInstalledThemeIconWins)
{
    // The installed layout: hicolor/<n>x<n>/apps/pelk.png, here one plain
    // green picture that the painted icon never shows.
    TempDir folder;
    const std::filesystem::path hicolor = folder / "hicolor";
    std::filesystem::create_directories(hicolor / "32x32/apps");
    // Qt takes a folder for an icon theme by its index.theme, and looks for pictures in the
    // directories listed there.
    writeFile(hicolor / "index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(QColor(0, 200, 0));
    ASSERT_TRUE(green.save(QString::fromStdString((hicolor / "32x32/apps/pelk.png").string())));
    // Declared after the folder, so destroyed first: the search paths are back before the folder
    // object goes.
    ThemeFolders theme({QString::fromStdString(folder.path().string())});

    const QIcon icon = AppIcon::icon();
    EXPECT_EQ(icon.name(), QStringLiteral("pelk"));
    const QImage shown = icon.pixmap(32, 32).toImage();
    EXPECT_TRUE(near(shown.pixelColor(16, 16), QColor(0, 200, 0)));
}

TEST(AppIconTest, WithoutAThemeIconThePaintedOneStandsIn)
{
    TempDir empty;
    ThemeFolders theme({QString::fromStdString(empty.path().string())});

    const QIcon icon = AppIcon::icon();
    ASSERT_FALSE(icon.isNull());
    // An icon that was not made from a theme has no name, which shows that the lookup fell through
    // to the painted one.
    EXPECT_TRUE(icon.name().isEmpty());
    for (int pixels : {16, 48, 256}) {
        SCOPED_TRACE(pixels);
        const QImage shown = icon.pixmap(pixels, pixels).toImage();
        // A pixmap may come back smaller than asked for, and the sample points below are worked
        // out from the full size.
        ASSERT_EQ(shown.width(), pixels);
        // The accent plate, inside a clear margin; the mark in white on it.
        EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);
        // An eighth in from the left at half height: (2, 8) at 16 pixels, (32, 128) at 256.
        EXPECT_TRUE(near(shown.pixelColor(pixels / 8, pixels / 2), toQColor(Palette::light().accent)));
    }
}

} // namespace appIconWidgetTest
