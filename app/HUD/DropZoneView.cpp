/*
 * Shows dropped items as a dashed box of stacked lines. setContent() compares new content with the
 * last and has build() make fresh line widgets when they differ; stack() gives their order from
 * top to bottom, with running intakes after the capacity warning. No QLayout is involved:
 * heightForWidth() and place() walk the same stack with the same paddings and gaps, so the two
 * have to change together. Dropped text goes through one wrapping helper for both measuring and
 * painting, which keeps the reserved height equal to the drawn one. A remove control just calls
 * its action; the lines change when new content is set.
 */
#include "app/HUD/DropZoneView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/HUD/AttachmentThumbnail.h"
#include "app/HUD/IntakeProgress.h"
#include "app/HUD/RowPainting.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentThumbnails.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

// Measuring and painting both take their styles from these helpers, so a size changed here moves
// the heights and the drawn text together.
TextStyle metaStyle(RowLook look) { return look.style(10, TextWeight::regular, true); }
TextStyle titleStyle(RowLook look) { return look.style(13); }
RowText glyphText(RowLook look) { return RowPainting::removeGlyph(look); }

constexpr int textLineLimit = 5;

// The dropped text wrapped at `width`, its first five lines; line breaks
// in the text end lines as they do on screen.
struct WrappedText {
    QTextLayout layout;
    double height = 0;
    // Lines laid out, at most textLineLimit; text beyond them is not counted.
    int lines = 0;
};

// Fills a result the caller owns, because a QTextLayout can't be copied and paintEvent() still
// needs the finished layout for drawing.
void wrap(RowLook look, WrappedText& out, const QString& text, double width)
{
    out.layout.setText(RowPainting::withLineSeparators(text));
    out.layout.setFont(RowPainting::font(titleStyle(look)));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout.setTextOption(option);
    out.layout.beginLayout();
    double y = 0;
    int lines = 0;
    // Stopping at the limit means a sixth line is never created, so the layout holds just what is
    // drawn and the cut text gets no ellipsis.
    while (lines < textLineLimit) {
        QTextLine line = out.layout.createLine();
        if (!line.isValid())
            break;
        // Beside a thumbnail and a remove control the space left can be zero or negative; a width
        // of -20 becomes 1 here.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    out.layout.endLayout();
    // The floor of one title line keeps the meta below from moving up when the laid-out lines are
    // lower than that.
    out.height = std::max(y, RowPainting::lineHeight(titleStyle(look)));
    out.lines = lines;
}

} // namespace

// --- The remove control

DropRemoveControl::DropRemoveControl(const Strings& strings, const QString& keys, std::function<void()> action,
                                     HUDTooltip& tooltip, QWidget* parent)
    : IconButton(strings.say("accessibilityRemove"), std::move(action), parent), m_keys(keys)
{
    if (!keys.isEmpty())
        HUDHelp::attach(this, keys, tooltip);
    // Gives the control a usable size at once; its line sets the final geometry in resizeEvent().
    resize(sizeHint());
}

// The glyph with 6 of padding on each side, rounded up so that it isn't clipped: at scale 1 a
// glyph 9.2 wide gives 9.2 + 12 = 21.2, so 22.
QSize DropRemoveControl::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    const RowText glyph = glyphText(look);
    return QSize(int(std::ceil(RowPainting::textWidth(glyph) + 2 * look.scaled(6))),
                 int(std::ceil(RowPainting::lineHeight(glyph.style) + 2 * look.scaled(6))));
}

void DropRemoveControl::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The inset has to equal the padding in sizeHint(), or the glyph loses its room or its centre.
    RowPainting::paintRemoveGlyph(
        painter, look, QRectF(rect()).adjusted(look.scaled(6), look.scaled(6), -look.scaled(6), -look.scaled(6)),
        m_hovering, palette);
}

void DropRemoveControl::enterEvent(QEnterEvent* event)
{
    IconButton::enterEvent(event);
    // The flag is read in paintEvent() alone, so each change of it needs an update() to show.
    m_hovering = true;
    update();
}

void DropRemoveControl::leaveEvent(QEvent* event)
{
    IconButton::leaveEvent(event);
    m_hovering = false;
    update();
}

// --- A line

DropZoneLine::DropZoneLine(RowText note, QWidget* parent) : QWidget(parent), m_kind(Kind::note), m_note(std::move(note))
{
    // heightForWidth() measures a note as its whole text wrapped, so painting must neither limit
    // the lines nor elide them.
    m_note.lineLimit = 0;
    m_note.elide = TextElide::none;
    // Copied so that title() and the accessible name work for a note as they do for the other
    // kinds.
    m_title = m_note.text;
    setAccessibleName(m_title);
}

DropZoneLine::DropZoneLine(Kind kind, QString title, QString meta, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_title(std::move(title)), m_meta(std::move(meta))
{
    setAccessibleName(m_title);
}

// Keeps a plain pointer; addThumbnail() has already made the thumbnail a child of this line, which
// deletes it. The box is stored separately because textLeft() and the heights are computed from
// it.
void DropZoneLine::setThumbnail(AttachmentThumbnail* thumbnail, QSizeF box)
{
    m_thumbnail = thumbnail;
    m_thumbnailBox = box;
    updateGeometry();
}

void DropZoneLine::setRemoveControl(DropRemoveControl* control)
{
    m_remove = control;
    updateGeometry();
}

// Where the texts start: the left edge without a thumbnail, otherwise past its box and a gap of
// 14. At scale 1 a box 40 wide puts them at 54.
double DropZoneLine::textLeft() const
{
    const RowLook look = RowLook::of(this);
    return m_thumbnailBox.isEmpty() ? 0 : m_thumbnailBox.width() + look.scaled(14);
}

double DropZoneLine::textRight(double width) const
{
    const RowLook look = RowLook::of(this);
    return m_remove ? width - m_remove->sizeHint().width() - look.scaled(14) : width;
}

double DropZoneLine::titleHeight(double width) const
{
    const RowLook look = RowLook::of(this);
    if (m_kind != Kind::text)
        return RowPainting::lineHeight(titleStyle(look));
    WrappedText wrapped;
    wrap(look, wrapped, m_title, textRight(width) - textLeft());
    return wrapped.height;
}

// Wraps exactly as titleHeight() does and returns the count; kinds other than text report 1.
int DropZoneLine::shownTextLines(int width) const
{
    const RowLook look = RowLook::of(this);
    if (m_kind != Kind::text)
        return 1;
    WrappedText wrapped;
    wrap(look, wrapped, m_title, textRight(width) - textLeft());
    return wrapped.lines;
}

int DropZoneLine::heightForWidth(int width) const
{
    const RowLook look = RowLook::of(this);
    if (m_kind == Kind::note) {
        const QFontMetricsF metrics(RowPainting::font(m_note.style));
        // The rectangle is made 1e6 high so that only the width limits the wrapping, and at least
        // 1 wide for a zero width.
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, std::max(1, width), 1e6), Qt::TextWordWrap, m_note.text);
        return int(std::ceil(std::max(bounds.height(), RowPainting::lineHeight(m_note.style))));
    }
    const double texts = titleHeight(width) + look.scaled(3) + RowPainting::lineHeight(metaStyle(look));
    const double remove = m_remove ? m_remove->sizeHint().height() : 0;
    return int(std::ceil(std::max({texts, m_thumbnailBox.height(), remove})));
}

QSize DropZoneLine::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    // 460 is what the zone's own default width leaves for a line: 520 less twice 14 and twice 16.
    const int w = int(std::round(look.scaled(460)));
    return QSize(w, heightForWidth(w));
}

void DropZoneLine::resizeEvent(QResizeEvent*)
{
    // A file line is centred on its thumbnail; the text line stands at the top.
    const bool top = m_kind == Kind::text;
    if (m_thumbnail) {
        const double y = top ? 0 : (height() - m_thumbnailBox.height()) / 2;
        m_thumbnail->setGeometry(0, int(std::round(y)), int(std::round(m_thumbnailBox.width())),
                                 int(std::round(m_thumbnailBox.height())));
    }
    if (m_remove) {
        const QSize size = m_remove->sizeHint();
        // The control stands flush right at its size hint, the same width textRight() keeps free
        // of text.
        const int y = top ? 0 : (height() - size.height()) / 2;
        m_remove->setGeometry(width() - size.width(), y, size.width(), size.height());
    }
}

void DropZoneLine::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_kind == Kind::note) {
        RowPainting::paintText(painter, m_note, QRectF(rect()), palette);
        return;
    }
    const double left = textLeft();
    // Keeps the text rectangles from getting a negative width when the line is too narrow for its
    // thumbnail and control.
    const double right = std::max(left, textRight(width()));
    const RowText meta = RowLook::text(m_meta, metaStyle(look), &Palette::muted);
    const double metaH = RowPainting::lineHeight(meta.style);
    if (m_kind == Kind::file) {
        const RowText name = RowLook::text(m_title, titleStyle(look), &Palette::value);
        const double nameH = RowPainting::lineHeight(name.style);
        const double top = (height() - nameH - look.scaled(3) - metaH) / 2;
        RowPainting::paintText(painter, name, QRectF(left, top, right - left, nameH), palette);
        RowPainting::paintText(painter, meta, QRectF(left, top + nameH + look.scaled(3), right - left, metaH), palette);
        return;
    }
    WrappedText wrapped;
    wrap(look, wrapped, m_title, right - left);
    painter.save();
    painter.setPen(toQColor(palette.value));
    // Holds the glyphs within the measured area, away from the meta below and the control at the
    // right.
    painter.setClipRect(QRectF(left, 0, right - left, wrapped.height));
    wrapped.layout.draw(&painter, QPointF(left, 0));
    painter.restore();
    RowPainting::paintText(painter, meta, QRectF(left, wrapped.height + look.scaled(3), right - left, metaH), palette);
}

// --- The zone

DropZoneView::DropZoneView(const HUDContext& context, Actions actions, QWidget* parent)
    : QWidget(parent), m_context(context), m_actions(std::move(actions))
{
    // Made once and kept across build(), so running intakes don't lose their rows when the dropped
    // content changes.
    m_intakes = new IntakeProgressList(m_context.activities, m_context.strings, this);
}

// The zone less 14 at the sides and 12 above and below: at scale 1, 520 by 100 gives 492 by 76. A
// zone smaller than its padding gives an empty box, not a negative one.
QRectF DropZoneView::boxRect() const
{
    const RowLook look = RowLook::of(this);
    return QRectF(look.scaled(14), look.scaled(12), std::max(0.0, width() - 2 * look.scaled(14)),
                  std::max(0.0, height() - 2 * look.scaled(12)));
}

// Before the first call m_shown is empty and equals no content, so the first content is built even
// when it holds nothing.
void DropZoneView::setContent(const Content& content)
{
    if (m_shown == content)
        return;
    m_shown = content;
    build(content);
}

DropZoneLine* DropZoneView::fileLine(const DropScreenLogic::FileLine& line)
{
    const RowLook look = RowLook::of(this);
    auto* view =
        new DropZoneLine(DropZoneLine::Kind::file, QString::fromStdString(line.file.fileName), line.meta, this);
    const auto size = DropScreenLogic::thumbnailSize(line.isOnly);
    addThumbnail(*view, QSizeF(look.scaled(size.width), look.scaled(size.height)), ThumbnailSource{line.file});
    // The action and the file are captured by value: the click may replace the lines, and the
    // callback must not depend on the content they were made from.
    view->setRemoveControl(new DropRemoveControl(
        m_context.strings, line.namesRemoveKey ? DropScreenLogic::removeKeys : QString(),
        [remove = m_actions.removeFile, file = line.file] {
            if (remove)
                remove(file);
        },
        m_context.tooltip, view));
    return view;
}

void DropZoneView::addThumbnail(DropZoneLine& line, QSizeF box, const ThumbnailSource& source)
{
    const RowLook look = RowLook::of(this);
    auto* thumbnail = new AttachmentThumbnail(m_context.queue, m_context.thumbnailPool, &line);
    // The cast gives null when the store's thumbnails are of another type, and that null is handed
    // on.
    thumbnail->setThumbnails(std::dynamic_pointer_cast<AttachmentThumbnails>(m_context.store.thumbnails()));
    thumbnail->setThumbnailSize(box);
    thumbnail->setCornerRadius(look.scaled(4));
    thumbnail->setPlaceholderLabel(std::nullopt);
    thumbnail->setMissing(false);
    thumbnail->setContentMode(AttachmentThumbnail::ContentMode::fill);
    thumbnail->setSource(source);
    line.setThumbnail(thumbnail, box);
}

// Replaces all lines. The order of the push_back calls is the order on screen: warning, scratch
// file, files, count of further files, summary, text.
void DropZoneView::build(const Content& content)
{
    const RowLook look = RowLook::of(this);
    ++m_builds;
    for (DropZoneLine* line : m_lines) {
        // The old lines may hold the control whose click led here.
        line->hide();
        line->deleteLater();
    }
    // The old widgets live until the event loop deletes them, so they must leave the list now or
    // stack() would still place them.
    m_lines.clear();
    const auto note = [this, look](QString text, double size, bool mono, PaletteRole colour) {
        m_lines.push_back(new DropZoneLine(
            RowLook::text(std::move(text), look.style(size, TextWeight::regular, mono), colour), this));
    };
    if (content.capacityRemaining)
        note(m_context.strings.attachmentCapacityWarning(*content.capacityRemaining), 10, true, &Palette::warning);
    // The intakes stand between the warning and the rest (see stack()).
    const std::size_t afterWarning = m_lines.size();
    // No lines at all means nothing was dropped yet, which shows the hint in place of a list.
    if (!content.lines) {
        note(m_context.strings.say("dropFilesHere"), 13, false, &Palette::muted);
    } else {
        const DropScreenLogic::Lines& lines = *content.lines;
        if (lines.scratchFile) {
            // The scratch file's line gets no remove control, so its texts run to the right edge.
            auto* view = new DropZoneLine(DropZoneLine::Kind::file, QString::fromStdString(lines.scratchFile->fileName),
                                          m_context.strings.say("scratchTitle"), this);
            const auto size = DropScreenLogic::thumbnailSize(true);
            addThumbnail(*view, QSizeF(look.scaled(size.width), look.scaled(size.height)),
                         ThumbnailSource{*lines.scratchFile});
            m_lines.push_back(view);
        }
        for (const DropScreenLogic::FileLine& line : lines.files)
            m_lines.push_back(fileLine(line));
        if (lines.moreFiles)
            note(m_context.strings.say("moreFiles", Strings::Count{*lines.moreFiles}), 10, true, &Palette::muted);
        if (lines.summary)
            note(*lines.summary, 10, true, &Palette::muted);
        if (lines.text) {
            auto* view =
                new DropZoneLine(DropZoneLine::Kind::text, lines.text->text,
                                 m_context.strings.say("droppedText", Strings::Count{lines.text->characters}), this);
            view->setRemoveControl(new DropRemoveControl(
                m_context.strings, lines.text->namesRemoveKey ? DropScreenLogic::removeKeys : QString(),
                [remove = m_actions.removeText] {
                    if (remove)
                        remove();
                },
                m_context.tooltip, view));
            m_lines.push_back(view);
        }
    }
    // Either 0 or 1, as only the capacity warning can come before this point.
    m_warningLines = afterWarning;
    // A child made after its parent became visible stays hidden until it is shown.
    for (DropZoneLine* line : m_lines)
        line->show();
    updateGeometry();
    // Needed besides updateGeometry(): if the zone keeps its size, no resizeEvent() follows to
    // place the new lines.
    place();
}

// The visible widgets from top to bottom. With a warning, two files and one running intake:
// warning, intakes, file, file. Intakes without rows are left out, so they take up no gap.
std::vector<QWidget*> DropZoneView::stack() const
{
    std::vector<QWidget*> out;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i == m_warningLines && m_intakes && m_intakes->rowCount() > 0)
            out.push_back(m_intakes);
        out.push_back(m_lines[i]);
    }
    return out;
}

// Adds up the stack with the paddings place() uses. At scale 1, width 520 leaves 460 for the
// lines; heights 20 and 30 then give 50 + 9 + 32 + 24 = 115.
int DropZoneView::heightForWidth(int width) const
{
    const RowLook look = RowLook::of(this);
    const int inner = std::max(0, int(std::round(width - 2 * look.scaled(14) - 2 * look.scaled(16))));
    double h = 0;
    const std::vector<QWidget*> views = stack();
    for (QWidget* view : views)
        h += view->heightForWidth(inner);
    // Gaps stand between widgets only, so one widget, or none, adds no gap.
    if (views.size() > 1)
        h += look.scaled(9) * double(views.size() - 1);
    return int(std::ceil(h + 2 * look.scaled(16) + 2 * look.scaled(12)));
}

QSize DropZoneView::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    const int w = int(std::round(look.scaled(520)));
    return QSize(w, heightForWidth(w));
}

void DropZoneView::place()
{
    const RowLook look = RowLook::of(this);
    const QRectF box = boxRect();
    const int x = int(std::round(box.left() + look.scaled(16)));
    const int inner = std::max(0, int(std::round(box.width() - 2 * look.scaled(16))));
    double y = box.top() + look.scaled(16);
    // The intakes stay shown at no height while none runs, so that the
    // first one asks for a layout.
    if (m_intakes && m_intakes->rowCount() == 0)
        m_intakes->setGeometry(x, int(std::round(y)), inner, 0);
    // Asks each widget for its height again at the inner width, which is the figure
    // heightForWidth() summed.
    for (QWidget* view : stack()) {
        const int h = view->heightForWidth(inner);
        view->setGeometry(x, int(std::round(y)), inner, h);
        y += h + look.scaled(9);
    }
}

void DropZoneView::resizeEvent(QResizeEvent*) { place(); }

// Without a layout on this widget, Qt posts a LayoutRequest here when a visible child calls
// updateGeometry(); handling it takes the layout's part.
bool DropZoneView::event(QEvent* event)
{
    // A line or the intakes changed their height.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void DropZoneView::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const double radius = look.scaled(10);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, toQColor(palette.dropZoneFill));
    // The border stays 1 wide at every scale while its dashes scale.
    RowPainting::paintDashedBorder(painter, box, radius, 1, look.scaled(4), look.scaled(4),
                                   toQColor(palette.dropZoneBorder));
}

} // namespace pelk
