#include "app/Design/Widgets/PreviewWindow.h"

#include "app/Design/Strings.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/XClient.h"
#include "tests/doubles/app/XClients.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace pelk::previewWindowX11Test {
namespace {

// The preview window on a real X server, as the HUD uses it: shown above the
// HUD's own override-redirect panel while another of our windows keeps the
// keyboard.
class PreviewWindowX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no private X server (Xvfb)";
        ASSERT_TRUE(x.connected());
        std::ofstream(dir / "notes.txt") << "first line\nsecond line\n";

        typing.setGeometry(20, 20, 200, 80);
        typing.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&typing));
        x.focus(id(typing));
        ASSERT_TRUE(QTest::qWaitFor([this] { return typing.isActiveWindow(); }, 10000));

        panel.setGeometry(120, 0, 400, 300);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    // The X window as it is now: Qt may replace an override-redirect
    // widget's X window, and the widget's own cached id does not follow.
    static std::uint32_t id(const QWidget& widget)
    {
        return widget.windowHandle() ? static_cast<std::uint32_t>(widget.windowHandle()->winId()) : 0;
    }

    // Index in the stacking order, bottom first; -1 when not a top window.
    std::ptrdiff_t level(const QWidget& widget) const
    {
        const auto order = x.stackingOrder();
        const auto found = std::find(order.begin(), order.end(), id(widget));
        return found == order.end() ? -1 : found - order.begin();
    }

    void present()
    {
        preview.setItems({dir / "notes.txt"});
        preview.present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        // Whatever focus change the showing brings has arrived by now.
        ASSERT_TRUE(test::catchUpWithServer());
    }

    test::TempDir dir;
    test::XClient x;
    QWidget typing;
    // The HUD panel stands in: override-redirect, shown before the preview.
    QWidget panel{nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint};
    const Strings strings{AppLanguage::english};
    PreviewWindow preview{strings};
};

TEST_F(PreviewWindowX11Test, ShowsAboveThePanelCentredWithoutTakingTheKeyboard)
{
    present();

    EXPECT_TRUE(x.isOverrideRedirect(id(preview)));
    EXPECT_TRUE(x.isOverrideRedirect(id(panel)));
    EXPECT_GT(level(preview), level(panel));

    const QSize screen = x.screenSize();
    const QRect frame = x.frame(id(preview));
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_LE(frame.width(), screen.width() * 0.8);
    EXPECT_LE(frame.height(), screen.height() * 0.8);
    EXPECT_LE(std::abs(frame.center().x() - (screen.width() - 1) / 2), 1);
    EXPECT_LE(std::abs(frame.center().y() - (screen.height() - 1) / 2), 1);

    EXPECT_EQ(x.focusedWindow(), id(typing));
    EXPECT_TRUE(typing.isActiveWindow());
    EXPECT_FALSE(preview.isActiveWindow());
}

TEST_F(PreviewWindowX11Test, PresentingAgainRaisesItAboveAPanelShownSince)
{
    present();
    // The HUD closes and opens again while the preview stays.
    panel.hide();
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return level(panel) > level(preview); }, 5000));

    preview.present();
    EXPECT_TRUE(QTest::qWaitFor([this] { return level(preview) > level(panel); }, 5000));

    EXPECT_EQ(x.focusedWindow(), id(typing));
}

TEST_F(PreviewWindowX11Test, ClosingLeavesTheKeyboardWhereItWas)
{
    present();
    preview.closePreview();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !preview.isVisible(); }, 5000));
    ASSERT_TRUE(test::catchUpWithServer());
    EXPECT_EQ(x.focusedWindow(), id(typing));
    EXPECT_TRUE(typing.isActiveWindow());
}

} // namespace
} // namespace pelk::previewWindowX11Test
