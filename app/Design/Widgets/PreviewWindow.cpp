/*
 * Previews one file as a picture, PDF pages, text or a card with its icon and details. setItems
 * takes the first file, load sorts it by kind and fills one layer of a stack, and present makes
 * the window visible. Text and PDF are in place when load returns; a picture is decoded on a
 * worker thread and comes back through the event loop, with the card standing in meanwhile. A
 * generation number, raised on each load and on closing, marks late pictures as no longer wanted.
 * contentReady tells that the content, or the card in its place, is ready.
 */
#include "app/Design/Widgets/PreviewWindow.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/Platform/PdfPages.h"

#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QStyle>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pelk {

namespace {

// The layout keeps this margin around each layer, so a window sized for its content adds it twice:
// a 400 by 300 picture asks for 424 by 324.
constexpr int margin = 12;
constexpr int pageGap = 12;
constexpr int iconSize = 64;
// A PDF point is 1/72 inch; a logical pixel is 1/96.
constexpr double pixelsPerPoint = 96.0 / 72.0;
// These two are sizes of the whole window, margins included, unlike the picture and page sizes,
// which get the margins added.
const QSize textSize(640, 720);
const QSize otherSize(360, 240);

QString qtPath(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

} // namespace

// Images stacked top to bottom with a gap between them, each fitted to the
// widget's width (one image alone is fitted into the whole widget and
// centred). Pages get white paper behind them; pictures keep their alpha.
class PreviewImageStack : public QWidget {
public:
    PreviewImageStack(bool paper, QWidget* parent) : QWidget(parent), m_paper(paper) { }

    void setImages(std::vector<QImage> images)
    {
        m_images = std::move(images);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A PDF of one page has paper, so it goes the other way and fills the width, as pages of a
        // longer document do.
        if (m_images.size() == 1 && !m_paper) {
            const QSize size = PreviewWindow::fitted(m_images.front().size(), this->size());
            const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
            painter.drawImage(target, m_images.front());
            return;
        }
        int top = 0;
        for (const QImage& image : m_images) {
            // Scaled from the width, so proportions hold; an image without width, such as a null
            // one, takes no height instead of dividing by zero.
            const int height = image.width() > 0 ? image.height() * width() / image.width() : 0;
            const QRect target(0, top, width(), height);
            if (m_paper)
                painter.fillRect(target, Qt::white);
            painter.drawImage(target, image);
            top += height + pageGap;
        }
    }

private:
    const bool m_paper;
    std::vector<QImage> m_images;
};

// What shows for a file with no preview of its own: its icon, name, kind
// and size, centred.
class PreviewFileCard : public QWidget {
public:
    PreviewFileCard(const Strings& strings, QWidget* parent) : QWidget(parent), m_strings(strings) { }

    void setFile(const std::filesystem::path& file, const QString& notice)
    {
        m_notice = notice;
        const QFileInfo info(qtPath(file));
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        // Each step is a fallback for the one before: the theme's icon for the exact type, its
        // icon for the broader group, then the platform's icon for the file, and last the style's
        // plain file icon.
        m_icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        if (m_icon.isNull())
            m_icon = QFileIconProvider().icon(info);
        if (m_icon.isNull())
            m_icon = style()->standardIcon(QStyle::SP_FileIcon);
        m_name = info.fileName();
        m_kind = type.comment();
        m_size = m_strings.byteCount(info.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = DesignContext::paletteFor(this);
        QPainter painter(this);
        const QFont nameFont = Design::font(15, QFont::DemiBold);
        const QFont detailFont = Design::font(12, QFont::Normal);
        const int nameHeight = QFontMetrics(nameFont).height();
        const int detailHeight = QFontMetrics(detailFont).height();
        // Measured with the same width, font and wrapping as the drawing below uses, so the height
        // counted into the total is the height the notice takes.
        const QRect noticeBox = m_notice.isEmpty() ? QRect()
                                                   : QFontMetrics(detailFont)
                                                         .boundingRect(QRect(0, 0, width() - 2 * margin, height()),
                                                                       Qt::AlignHCenter | Qt::TextWordWrap, m_notice);
        // The whole block is centred by its total height. With a name line of 20 and detail lines
        // of 16 and no notice it is 64 + 12 + 20 + 32 = 128 high, so in a card 216 high it starts
        // at 44.
        const int total =
            iconSize + margin + nameHeight + 2 * detailHeight + (m_notice.isEmpty() ? 0 : margin + noticeBox.height());
        int top = (height() - total) / 2;
        m_icon.paint(&painter, QRect((width() - iconSize) / 2, top, iconSize, iconSize));
        top += iconSize + margin;
        // Each call draws at `top` and moves it down by the line's height, so the order of the
        // calls is the order on screen. Long text loses its middle, which keeps both the start of
        // a file name and its extension.
        const auto line = [&](const QFont& font, Rgba colour, const QString& text, int lineHeight) {
            painter.setFont(font);
            painter.setPen(toQColor(colour));
            const QRect box(margin, top, width() - 2 * margin, lineHeight);
            painter.drawText(box, Qt::AlignCenter, QFontMetrics(font).elidedText(text, Qt::ElideMiddle, box.width()));
            top += lineHeight;
        };
        line(nameFont, palette.value, m_name, nameHeight);
        line(detailFont, palette.muted, m_kind, detailHeight);
        line(detailFont, palette.muted, m_size, detailHeight);
        if (!m_notice.isEmpty()) {
            painter.setFont(detailFont);
            painter.setPen(toQColor(palette.value));
            painter.drawText(QRect(margin, top + margin, width() - 2 * margin, noticeBox.height()),
                             Qt::AlignHCenter | Qt::TextWordWrap, m_notice);
        }
    }

public:
    const QString& notice() const { return m_notice; }
    void clearNotice() { m_notice.clear(); }

private:
    const Strings& m_strings;
    QIcon m_icon;
    QString m_name;
    QString m_kind;
    QString m_size;
    QString m_notice;
};

PreviewWindow::PreviewWindow(const Strings& strings, const PdfModule& pdf, QWidget* parent)
    : PreviewWindow(strings, parent)
{
    // Just the address is kept, so the module must outlive the window.
    m_pdf = &pdf;
}

PreviewWindow::PreviewWindow(const Strings& strings, QWidget* parent)
    : QWidget(parent,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    , m_strings(strings)
{
    // Override-redirect and never focused: the HUD keeps the keyboard while
    // the preview shows in front of it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    m_layers = new QStackedLayout(this);
    m_layers->setContentsMargins(margin, margin, margin, margin);

    m_image = new PreviewImageStack(false, this);
    m_layers->addWidget(m_image);

    m_pagesScroll = new QScrollArea(this);
    m_pagesScroll->setFrameShape(QFrame::NoFrame);
    m_pagesScroll->setFocusPolicy(Qt::NoFocus);
    m_pagesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Kept on whatever the height of the pages, because showPdf takes the bar's width off the page
    // width before it knows whether the pages need scrolling.
    m_pagesScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pagesScroll->setAutoFillBackground(false);
    m_pagesScroll->viewport()->setAutoFillBackground(false);
    m_pages = new PreviewImageStack(true, m_pagesScroll);
    m_pages->setAutoFillBackground(false);
    m_pagesScroll->setWidget(m_pages);
    m_layers->addWidget(m_pagesScroll);

    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(Design::font(12, QFont::Normal, Design::FontDesign::monospaced));
    m_layers->addWidget(m_text);

    m_other = new PreviewFileCard(strings, this);
    m_layers->addWidget(m_other);
    m_layers->setCurrentWidget(m_other);
}

PreviewWindow::~PreviewWindow() = default;

// Resolved on each call, so the process-wide module is not asked for until a PDF turns up, and not
// at all when the constructor was given one.
const PdfModule& PreviewWindow::pdfModule() const { return m_pdf != nullptr ? *m_pdf : PdfModule::forProcess(); }

PreviewWindow::Kind PreviewWindow::kindOf(const std::filesystem::path& file)
{
    const QString path = qtPath(file);
    // The order of the tests decides for files that match more than one. PDF comes first because
    // an installed image plugin may claim it too. Images come before text because an SVG is also
    // XML, which counts as plain text: it shows as a picture if Qt can read it, else as its
    // source.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::pdf;
    if (!QImageReader::imageFormat(path).isEmpty())
        return Kind::image;
    // Types derived from plain text pass as well, so source code and markup show as text.
    if (type.inherits(QStringLiteral("text/plain")))
        return Kind::text;
    return Kind::other;
}

QRect PreviewWindow::frameFor(QSize preferred, const QRect& screen, bool keepProportions)
{
    // The share limits the size, while the centring below uses the full screen and its origin: a
    // 360 by 240 window within the limit lands at x 780, y 420 on a 1920 by 1080 screen at the
    // origin, and at x 2700 if that screen starts at x 1920.
    const QSize bounds(static_cast<int>(std::floor(screen.width() * screenShare)),
                       static_cast<int>(std::floor(screen.height() * screenShare)));
    const QSize wanted = preferred.expandedTo(QSize(1, 1));
    // With proportions kept, both sides shrink together; otherwise each is cut on its own, so a
    // long PDF loses height but keeps its width.
    const QSize size = keepProportions ? fitted(wanted, bounds) : wanted.boundedTo(bounds);
    return QRect(
        QPoint(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2),
        size);
}

QSize PreviewWindow::fitted(QSize size, QSize bounds)
{
    // Nothing is enlarged: a size that already fits comes back as it is, and so does an empty one,
    // which has no proportions to keep.
    if (size.isEmpty() || (size.width() <= bounds.width() && size.height() <= bounds.height()))
        return size;
    // 4000 by 3000 in 1600 by 900 becomes 1200 by 900. The lower limit is for extreme shapes:
    // 10000 by 1 in 1000 by 1000 would round to a height of 0 and is kept at 1.
    return size.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void PreviewWindow::setItems(const std::vector<std::filesystem::path>& files)
{
    if (files.empty()) {
        closePreview();
        return;
    }
    // Loading does not show the window; that waits for present. Files after the first are ignored.
    load(files.front());
}

bool PreviewWindow::isShowing() const { return isVisible(); }

void PreviewWindow::present()
{
    show();
    // Shown after the HUD panel, so raising puts the preview above it.
    raise();
}

void PreviewWindow::closePreview()
{
    hide();
    // A picture still being decoded now carries an old number, so it cannot fill the window again
    // after closing.
    ++m_generation;
    // Nothing of the file stays in memory once the preview ends.
    m_image->setImages({});
    m_pages->setImages({});
    m_text->clear();
    m_other->clearNotice();
    m_kind = Kind::other;
    m_layers->setCurrentWidget(m_other);
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(palette.body));
    painter.setPen(toQColor(palette.divider));
    // A one-pixel outline reaches one pixel beyond the rectangle's size at the right and bottom,
    // so without the adjustment those two edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PreviewWindow::load(const std::filesystem::path& file)
{
    // Raised for every kind, not just pictures: if a picture starts as 5 and a text file follows
    // as 6, the picture is dropped when it arrives instead of covering the text.
    ++m_generation;
    switch (kindOf(file)) {
    case Kind::image:
        // Ready once decoded.
        showImage(file);
        return;
    case Kind::pdf:
        // Without its module every PDF would open as no page at all: the
        // card says why instead (the log has the module's own reason).
        if (!pdfModule().isLoaded())
            showOther(file, m_strings.say("previewPdfPagesUnavailable"));
        else if (!showPdf(file))
            showOther(file);
        break;
    case Kind::text:
        if (!showText(file))
            showOther(file);
        break;
    case Kind::other:
        showOther(file);
        break;
    }
    // Reached by every kind but pictures, for which showImageDecoded emits the signal.
    Q_EMIT contentReady();
}

void PreviewWindow::showImage(const std::filesystem::path& file)
{
    // Until the image arrives the file's card shows, at the image's size
    // when the header tells it.
    const QSize size = QImageReader(qtPath(file)).size();
    // Must come before the placing below, since it gives the window the card's own size, which
    // then remains if the header tells no size.
    showOther(file);
    if (size.isValid())
        placeOnScreen(size + QSize(2 * margin, 2 * margin));

    // Copied now, because m_generation may have moved on by the time the worker is done.
    const std::uint64_t generation = m_generation;
    QPointer<PreviewWindow> self(this);
    // Decoding a large picture takes long enough to stall the HUD, so it
    // happens on a worker and the image comes back on the main thread.
    QThreadPool::globalInstance()->start([self, generation, file]() mutable {
        QImageReader reader(qtPath(file));
        reader.setAutoTransform(true);
        QImage image = reader.read();
        // Queued on the application object, which does not depend on the window still being there.
        // The worker just carries the guarded pointer along; it is tested on the main thread,
        // where the window lives, so the window cannot go away between test and call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), generation, image = std::move(image)]() {
                if (self)
                    self->showImageDecoded(generation, image);
            },
            Qt::QueuedConnection);
    });
}

void PreviewWindow::showImageDecoded(std::uint64_t generation, const QImage& image)
{
    if (generation != m_generation)
        return;
    if (image.isNull()) {
        // The card is already showing; it stays, at its own size.
        placeOnScreen(otherSize);
        Q_EMIT contentReady();
        return;
    }
    m_kind = Kind::image;
    m_image->setImages({image});
    m_layers->setCurrentWidget(m_image);
    // Placed again from the decoded picture, because the header's size ignores the orientation
    // that the reader applies: a 4000 by 3000 photo stored on its side arrives as 3000 by 4000.
    placeOnScreen(image.size() + QSize(2 * margin, 2 * margin));
    Q_EMIT contentReady();
}

bool PreviewWindow::showPdf(const std::filesystem::path& file)
{
    const PdfPages document = PdfPages::fromFile(qtPath(file), pdfModule());
    if (document.pageCount() < 1)
        return false;

    QSizeF natural;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        // Width is the maximum and height the sum, with a gap before each page but the first. Two
        // pages of 612 by 792 points come to 816 by 2124 pixels: 2 * 1056 + 12.
        natural.setWidth(std::max(natural.width(), points.width() * pixelsPerPoint));
        natural.setHeight(natural.height() + points.height() * pixelsPerPoint + (page > 0 ? pageGap : 0));
    }
    const int scrollBar = m_pagesScroll->verticalScrollBar()->sizeHint().width();
    // As wide as the widest page and as tall as all of them, each within the
    // screen's share; the pages scroll.
    placeOnScreen(QSize(static_cast<int>(std::ceil(natural.width())) + 2 * margin + scrollBar,
                        static_cast<int>(std::ceil(natural.height())) + 2 * margin),
                  false);
    // Read back after placing, as the screen may have allowed less width than asked for. The pages
    // are rendered at this width, so the window has to be placed first.
    const int pageWidth = std::max(1, width() - 2 * margin - scrollBar);

    std::vector<QImage> pages;
    int height = 0;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        // At a page width of 600, a page of 612 by 792 points gets a height of 776. A page without
        // width gets 0 here, raised to 1 below so that the requested image is never empty.
        const int pageHeight =
            points.width() > 0 ? static_cast<int>(std::lround(points.height() * pageWidth / points.width())) : 0;
        QImage image = document.render(page, QSize(pageWidth, std::max(1, pageHeight)));
        height += (page > 0 ? pageGap : 0) + std::max(1, pageHeight);
        pages.push_back(std::move(image));
    }
    // The scroll area leaves its widget's size alone, so this height sets how far the pages
    // scroll. It counts gaps between pages but none after the last.
    m_pages->setFixedSize(pageWidth, height);
    m_pages->setImages(std::move(pages));
    m_pagesScroll->verticalScrollBar()->setValue(0);
    m_kind = Kind::pdf;
    m_layers->setCurrentWidget(m_pagesScroll);
    return true;
}

bool PreviewWindow::showText(const std::filesystem::path& file)
{
    QFile input(qtPath(file));
    if (!input.open(QIODevice::ReadOnly))
        return false;
    // The limit counts bytes, not characters, and a longer file is cut there. An empty file is
    // still a success and shows as an empty page; false is returned just when the file cannot be
    // opened.
    const QByteArray bytes = input.read(textLimit);
    // A stateful decoder leaves out a character the limit cut in two
    // instead of showing a replacement mark for it.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);

    const Palette& palette = DesignContext::paletteFor(this);
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::Base, toQColor(palette.body));
    colours.setColor(QPalette::Text, toQColor(palette.value));
    m_text->setPalette(colours);
    // Qt lays out a paragraph of a million characters at word boundaries in
    // minutes, with the window frozen (a minified file is one line): a text
    // with a line that long wraps anywhere, which takes a second or two.
    constexpr qsizetype longestWordWrappedLine = 10000;
    qsizetype lineStart = 0, longestLine = 0;
    // Runs one step past the end so that a last line without a newline counts too: for "ab", a
    // newline and "cdef" it finds 2 and then, at the end, 4.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QLatin1Char('\n')) {
            longestLine = std::max(longestLine, i - lineStart);
            lineStart = i + 1;
        }
    }
    // Set before the text goes in, so that a long line is never laid out in the mode left by the
    // previous file. A line of exactly 10000 characters still wraps at words.
    m_text->setWordWrapMode(longestLine > longestWordWrappedLine ? QTextOption::WrapAnywhere
                                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setPlainText(text);
    m_text->moveCursor(QTextCursor::Start);
    m_kind = Kind::text;
    m_layers->setCurrentWidget(m_text);
    placeOnScreen(textSize);
    return true;
}

QString PreviewWindow::notice() const { return m_other->notice(); }

void PreviewWindow::showOther(const std::filesystem::path& file, const QString& notice)
{
    // Replaces the previous notice as well, so a reason given for one file does not linger on the
    // next file's card.
    m_other->setFile(file, notice);
    m_kind = Kind::other;
    m_layers->setCurrentWidget(m_other);
    placeOnScreen(otherSize);
}

void PreviewWindow::placeOnScreen(QSize preferred, bool keepProportions)
{
    const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    // The full screen counts, including what desktop panels cover. With no screen at all the
    // preferred size stands in for it, so the window gets that size's share, near the origin.
    const QRect area = on ? on->geometry() : QRect(QPoint(0, 0), preferred);
    setGeometry(frameFor(preferred, area, keepProportions));
}

} // namespace pelk
