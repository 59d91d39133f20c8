/*
 * Shows images, PDFs, texts and unreadable files in a PreviewWindow and judges the result largely
 * by the pixels it draws, grabbing the widget and searching the picture for known colours or dark
 * ink. The fixture holds a temporary folder, the strings and one window; tests write their files
 * into that folder and hand them to open(), which returns once contentReady has been emitted, so
 * that the grabs that follow see finished content. Windows built from a refused PDF module, the
 * frame arithmetic and the lease handling behind PreviewBridge are tested without open(), each
 * with its own set-up.
 */
#include "app/Design/Widgets/PreviewWindow.h"
#include "app/Design/Strings.h"
#include "app/Platform/PdfPages.h"
#include "app/Services/PreviewBridge.h"
#include "core/Attachments/AttachmentLease.h"
#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace previewWindowWidgetTest {

using namespace pelk;

namespace {

// The test colours lie far apart: each pair differs by at least 160 in one channel (blue and
// green: 220 against 60), so the tolerance in near() can't take one for another.
const QColor red(220, 30, 30);
const QColor blue(30, 60, 220);
const QColor green(20, 160, 60);

QString qtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The tolerance of 12 leaves room for small colour shifts between what a file was painted with and
// what the window shows.
bool near(QColor a, QColor b) { return test::sameColour(a, b, 12); }

class PreviewWindowWidgetTest : public ::testing::Test {
protected:
    // Loads `file` and waits until its content is in place.
    void open(const std::filesystem::path& file)
    {
        // The spy has to exist before setItems() and present(), since content may be ready before
        // present() returns and a later spy would miss that signal.
        QSignalSpy ready(&window, &PreviewWindow::contentReady);
        window.setItems({file});
        window.present();
        // QSignalSpy::wait() waits for a further emission, so calling it after the signal has
        // already come would run into the five-second timeout.
        if (ready.isEmpty()) {
            ASSERT_TRUE(ready.wait(5000));
        }
    }

    // A picture whose left half is red and right half blue.
    std::filesystem::path writePng() const
    {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(blue);
        // The temporary painter is destroyed at the end of this statement, so painting has ended
        // before the image is saved.
        QPainter(&image).fillRect(0, 0, 100, 100, red);
        const std::filesystem::path file = dir / "halves.png";
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can't be used in a
        // function that returns a value.
        EXPECT_TRUE(image.save(qtPath(file)));
        return file;
    }

    // The order of these members matters: window is constructed from strings, and destruction runs
    // in reverse, so the window goes before the strings and the folder with its files.
    test::TempDir dir;
    const Strings strings{AppLanguage::english};
    PreviewWindow window{strings};
};

TEST_F(PreviewWindowWidgetTest, ImageIsDecodedAndFittedIntoTheCentre)
{
    open(writePng());
    EXPECT_EQ(window.kind(), PreviewWindow::Kind::image);
    const QImage shot = test::grab(window);
    test::saveScreenshot(shot, QStringLiteral("PreviewWindow-image"));
    // With the picture centred, its red and blue halves meet at the window's centre. Each half is
    // 100 pixels wide, so a sample 40 pixels to either side lies well inside one colour.
    const QPoint centre = shot.rect().center();
    EXPECT_TRUE(near(shot.pixelColor(centre.x() - 40, centre.y()), red))
        << shot.pixelColor(centre.x() - 40, centre.y()).name().toStdString();
    EXPECT_TRUE(near(shot.pixelColor(centre.x() + 40, centre.y()), blue));
    // The picture keeps its size and proportions: 200 × 100 within the
    // margins.
    const QRect picture = test::boundingBox(shot, [](QColor c) { return near(c, red) || near(c, blue); });
    EXPECT_EQ(picture.size(), QSize(200, 100));
}

TEST_F(PreviewWindowWidgetTest, PdfShowsEveryPageFromTheFirst)
{
    const std::filesystem::path file = dir / "two pages.pdf";
    {
        // The painter is declared after the writer and so is destroyed first, which ends the
        // document; the file is complete only once this block has closed.
        QPdfWriter writer(qtPath(file));
        writer.setPageSize(QPageSize(QPageSize::A6));
        writer.setResolution(72);
        QPainter painter(&writer);
        const QRect page = painter.viewport();
        // Only the upper half of page 1 is painted. The white left below it is what the window is
        // checked for further down, and blue is kept for page 2 so that the pages can be told
        // apart.
        painter.fillRect(QRect(page.topLeft(), QSize(page.width(), page.height() / 2)), green);
        writer.newPage();
        painter.fillRect(page, blue);
    }
    open(file);
    EXPECT_EQ(window.kind(), PreviewWindow::Kind::pdf);
    const QImage shot = test::grab(window);
    test::saveScreenshot(shot, QStringLiteral("PreviewWindow-pdf"));
    // Page 1 starts at the top: green over white.
    const QRect greenBox = test::boundingBox(shot, [](QColor c) { return near(c, green); });
    ASSERT_FALSE(greenBox.isNull());
    // Green close to the window's top edge shows that the view begins at the start of page 1 and
    // not somewhere further down.
    EXPECT_LT(greenBox.top(), 30);
    EXPECT_TRUE(near(shot.pixelColor(greenBox.center().x(), greenBox.bottom() + 10), Qt::white));

    // Both pages are rendered, the second below the first.
    auto* scroll = window.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Grabbing the scroll area's inner widget gives the full height of the pages, including the
    // part that the window's own grab cuts off.
    const QImage pages = test::grab(*scroll->widget());
    test::saveScreenshot(pages, QStringLiteral("PreviewWindow-pdf-pages"));
    const QRect blueBox = test::boundingBox(pages, [](QColor c) { return near(c, blue); });
    ASSERT_FALSE(blueBox.isNull());
    // The two pages have the same size, so when they are stacked in order the blue of the second
    // starts past the middle of the whole.
    EXPECT_GT(blueBox.top(), pages.height() / 2);
}

// Without a module it can use, a PDF shows its file's card with the reason
// its pages are missing, never an empty window.
TEST_F(PreviewWindowWidgetTest, PdfWithoutItsModuleSaysWhyItShowsNoPages)
{
    const std::filesystem::path file = dir / "one page.pdf";
    {
        QPdfWriter writer(qtPath(file));
        QPainter painter(&writer);
        painter.fillRect(painter.viewport(), green);
    }
    // Each path must lead to a module that reports itself as not loaded; the loop asserts this
    // before it builds a window on it.
    const struct {
        const char* name;
        QString module;
    } cases[] = {
        {"missing", qtPath(dir / "absent" / "pdf-pages.so")},
        {"another build's", QCoreApplication::applicationDirPath() + QStringLiteral("/../pdf-modules/other-build.so")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the window that receives it, so that it outlives that window within each
        // round.
        const auto module = PdfModule::load(c.module);
        ASSERT_FALSE(module->isLoaded());
        PreviewWindow refused{strings, *module};
        QSignalSpy ready(&refused, &PreviewWindow::contentReady);
        refused.setItems({file});
        refused.present();
        // There is no waiting here, unlike in open(): the card must be ready by the time present()
        // returns.
        ASSERT_FALSE(ready.isEmpty());
        EXPECT_EQ(refused.kind(), PreviewWindow::Kind::other);
        EXPECT_EQ(refused.notice(), strings.say("previewPdfPagesUnavailable"));
        // Comparing with the English wording as well pins down the sentence itself, which the
        // comparison of two lookups above can't do.
        EXPECT_TRUE(refused.notice().startsWith(QStringLiteral("PDF pages can't be shown")));
        const QImage shot = test::grab(refused);
        test::saveScreenshot(shot, QStringLiteral("PreviewWindow-pdf-without-module"));
        // The sentence is drawn below the card's three lines, in the
        // window's lower part.
        const QRect ink = test::boundingBox(shot.copy(0, shot.height() * 2 / 3, shot.width(), shot.height() / 3),
                                            [](QColor colour) { return colour.lightness() < 100; });
        EXPECT_FALSE(ink.isNull());
        // The PDF's page is painted green across the painter's viewport, so green at the centre
        // would mean that a page was drawn after all.
        EXPECT_FALSE(near(shot.pixelColor(shot.rect().center()), green));
    }

    // Through the process's module the same file shows its pages, with no
    // sentence.
    open(file);
    EXPECT_EQ(window.kind(), PreviewWindow::Kind::pdf);
    EXPECT_TRUE(window.notice().isEmpty());
}

TEST_F(PreviewWindowWidgetTest, TextShowsTheStartOfTheFileOnly)
{
    const std::filesystem::path shortFile = dir / "note.txt";
    test::writeFile(shortFile, "Hello from the preview\nsecond line\n");
    open(shortFile);
    EXPECT_EQ(window.kind(), PreviewWindow::Kind::text);
    // The pointer is used again after the long file is opened, so this test also relies on the
    // window keeping the same text widget when its items change.
    auto* text = window.findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Hello from the preview\nsecond line\n"));
    EXPECT_TRUE(text->isReadOnly());
    const QImage shot = test::grab(window);
    test::saveScreenshot(shot, QStringLiteral("PreviewWindow-text"));
    const QRect ink = test::boundingBox(shot, [](QColor c) { return c.lightness() < 100; });
    ASSERT_FALSE(ink.isNull());
    EXPECT_LT(ink.top(), 40) << "the first line shows at the top";

    // A long file: exactly the limit shows, and a character cut by it is
    // left out rather than garbled.
    const std::filesystem::path longFile = dir / "long.txt";
    // The filler stops one byte short of the limit and the next character takes two bytes, so the
    // limit falls between them. The half character must be dropped, which leaves textLimit - 1
    // letters; a replacement character in its place would make the count textLimit.
    std::string bytes(static_cast<std::size_t>(PreviewWindow::textLimit) - 1, 'a');
    bytes += "\xC3\xA9 TAIL";
    test::writeFile(longFile, bytes);
    open(longFile);
    EXPECT_EQ(text->toPlainText().size(), PreviewWindow::textLimit - 1);
    EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("TAIL")));
}

TEST_F(PreviewWindowWidgetTest, OtherFilesAndUnreadableOnesShowTheFileCard)
{
    const std::filesystem::path binary = dir / "archive.bin";
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    test::writeFile(binary, std::string("\x00\x01\x02\xFF\xFE", 5));
    const std::filesystem::path brokenPdf = dir / "broken.pdf";
    // The extension and the opening bytes suggest a PDF but nothing readable follows, so the kind
    // has to come from the failed load and not from the name. The PNG below works the same way.
    test::writeFile(brokenPdf, "%PDF-1.4 not really");
    const std::filesystem::path brokenPng = dir / "broken.png";
    test::writeFile(brokenPng, "\x89PNG\r\n\x1a\n garbage");
    for (const auto& file : {binary, brokenPdf, brokenPng}) {
        SCOPED_TRACE(file.filename().string());
        open(file);
        EXPECT_EQ(window.kind(), PreviewWindow::Kind::other);
        const QImage shot = test::grab(window);
        test::saveScreenshot(shot,
                             QStringLiteral("PreviewWindow-other-") + QString::fromStdString(file.filename().string()));
        EXPECT_FALSE(test::boundingBox(shot, [](QColor c) { return c.lightness() < 100; }).isNull());
    }
}

TEST_F(PreviewWindowWidgetTest, NeverTakesTheKeyboardAndStaysWithinItsScreen)
{
    QWidget hud;
    hud.setGeometry(100, 100, 300, 200);
    hud.show();
    hud.activateWindow();
    QApplication::processEvents();
    // Read after the events have been processed, so that the activation has had its chance to
    // arrive. The test needs this to stay the same, whichever window it is.
    QWidget* active = QApplication::activeWindow();

    open(writePng());
    // A focus change caused by showing the preview may be delivered late; processing events first
    // lets it show up in the checks.
    QApplication::processEvents();
    EXPECT_TRUE(window.isShowing());
    EXPECT_EQ(QApplication::activeWindow(), active);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));

    const QRect screen = window.screen()->geometry();
    EXPECT_EQ(window.geometry().center(), screen.center());
}

TEST(PreviewWindowFrameTest, FitsWithinEightyPercentCentred)
{
    // The screen starts at x = 100, so a frame centred without regard to the screen's origin would
    // be noticed. Eighty percent of it is 800 × 640, the limit behind the cases below.
    const QRect screen(100, 0, 1000, 800);
    // With proportions kept, one factor scales both sides: 2000 × 400 shrinks by 0.4 to 800 × 160,
    // and 500 × 3000 by 640 / 3000 to 106.7, cut to 106, × 640. Without them each side is limited
    // by itself, so the width of 500 stays. An empty size still gives a frame of one pixel.
    struct Case {
        QSize preferred;
        bool keepProportions;
        QSize expected;
    } cases[] = {
        {{400, 300}, true, {400, 300}},  {{800, 640}, true, {800, 640}},   {{2000, 400}, true, {800, 160}},
        {{500, 3000}, true, {106, 640}}, {{500, 3000}, false, {500, 640}}, {{0, 0}, true, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preferred.width() << "x" << c.preferred.height());
        const QRect frame = PreviewWindow::frameFor(c.preferred, screen, c.keepProportions);
        EXPECT_EQ(frame.size(), c.expected);
        // QRect::center() is a whole pixel, so an odd size within an even one can't be centred
        // exactly; one pixel of difference is allowed.
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
    }
}

TEST_F(PreviewWindowWidgetTest, TogglingThroughTheBridgeReleasesBothLeasesOnce)
{
    const std::filesystem::path png = writePng();
    int releasedFirst = 0;
    int releasedSecond = 0;
    auto first =
        std::make_shared<AttachmentLease>(png, AttachmentPurpose::preview, [&](AttachmentLease&) { ++releasedFirst; });
    auto second =
        std::make_shared<AttachmentLease>(png, AttachmentPurpose::preview, [&](AttachmentLease&) { ++releasedSecond; });
    // Looks at the window without owning it: the factory hands ownership to the bridge. The checks
    // after the second present() rely on the bridge keeping the closed window alive.
    PreviewWindow* shown = nullptr;
    PreviewBridge bridge([&]() {
        auto made = std::make_unique<PreviewWindow>(strings);
        shown = made.get();
        return made;
    });

    // Moving the lease leaves the test without a reference of its own, so it is up to the bridge
    // how long the lease is held.
    bridge.present(std::move(first));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isShowing());
    EXPECT_EQ(releasedFirst, 0);

    // The preview key again, with another attachment: the preview closes and
    // neither copy is kept.
    bridge.present(std::move(second));
    EXPECT_FALSE(shown->isShowing());
    EXPECT_EQ(releasedFirst, 1);
    EXPECT_EQ(releasedSecond, 1);
    EXPECT_TRUE(bridge.items().empty());
    EXPECT_EQ(bridge.lease(), nullptr);

    // Dismissing when nothing is shown must not release anything again, so both counters stay at
    // 1.
    bridge.dismiss();
    EXPECT_EQ(releasedFirst, 1);
    EXPECT_EQ(releasedSecond, 1);
}

} // namespace

} // namespace previewWindowWidgetTest
