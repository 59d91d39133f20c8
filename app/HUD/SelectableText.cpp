/*
 * Shows text that can be selected with the mouse and is copied when the button is released. One
 * Layout class breaks the lines for measuring, painting and hit testing alike, so the three agree.
 * Sizes come from a cache that belongs to Measure, while laid() keeps the layout for the current
 * width until one of its inputs changes. The selection is the pair m_anchor and m_position, both
 * offsets into the shown text. A press clears the selection of the text last pressed in the same
 * group.
 */
#include "app/HUD/SelectableText.h"

#include "app/HUD/RowPainting.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace pelk {

namespace {

// Stands for no width limit while staying a finite number that QTextLine accepts.
constexpr double unbounded = 1e7;

struct Line {
    QTextLayout* layout; // the full text's, or the elided last line's
    int lineIndex;
    int offset; // where the line's text starts in the shown text
    double y;
};

// The text laid out at `width`: wrapped at word boundaries, or cut to
// `lineLimit` lines with the last one ended by an ellipsis.
class Layout {
public:
    // Lines are made one by one in m_full; a last line that has to be cut goes into a separate
    // layout, m_elided. A missing, zero or negative limit means no limit.
    Layout(const QString& text, const QFont& font, double width, std::optional<int> lineLimit)
        : m_full(RowPainting::withLineSeparators(text), font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        m_full.setTextOption(option);
        const QFontMetricsF metrics(font);
        m_lineHeight = metrics.lineSpacing();
        const double lineWidth = std::max(1.0, width);
        double y = 0;
        int start = 0;
        m_full.beginLayout();
        while (true) {
            // With a limit of 3 this is reached after two lines. If the rest fits, it is laid out
            // below as an ordinary line; otherwise m_full keeps two lines and the third is the
            // elided one. With a limit of 1, m_full may thus have no lines at all.
            if (lineLimit && *lineLimit > 0 && m_lines == *lineLimit - 1) {
                // The last line allowed: what does not fit on it is cut.
                const QString rest = m_full.text().mid(start);
                const QString elided = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
                if (elided != rest) {
                    m_elided = std::make_unique<QTextLayout>(elided, font);
                    m_elided->beginLayout();
                    QTextLine line = m_elided->createLine();
                    // The string was already cut to fit, so it must not wrap a second time.
                    line.setLineWidth(unbounded);
                    line.setPosition(QPointF(0, y));
                    m_elided->endLayout();
                    m_elidedOffset = start;
                    break;
                }
            }
            if (lineLimit && *lineLimit > 0 && m_lines >= *lineLimit)
                break;
            QTextLine line = m_full.createLine();
            if (!line.isValid())
                break;
            // Setting the width is what breaks the line, so its height and text length can be read
            // only afterwards.
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
            start = line.textStart() + line.textLength();
            ++m_lines;
        }
        m_full.endLayout();
    }

    // Gives the widest line's natural width, not the width asked for, and the bottom of the last
    // line. The elided line is the lowest, so it is looked at last.
    QSizeF size() const
    {
        double width = 0;
        double height = 0;
        for (int i = 0; i < m_lines; ++i) {
            const QTextLine line = m_full.lineAt(i);
            width = std::max(width, line.naturalTextWidth());
            height = line.y() + line.height();
        }
        if (m_elided) {
            const QTextLine line = m_elided->lineAt(0);
            width = std::max(width, line.naturalTextWidth());
            height = line.y() + line.height();
        }
        return QSizeF(width, height);
    }

    double lineHeight() const { return m_lineHeight; }

    void draw(QPainter& painter, int selStart, int selEnd, const QColor& highlight) const
    {
        QList<QTextLayout::FormatRange> ranges;
        if (selEnd > selStart) {
            QTextLayout::FormatRange range;
            range.start = selStart;
            range.length = selEnd - selStart;
            range.format.setBackground(highlight);
            ranges.append(range);
        }
        m_full.draw(&painter, QPointF(0, 0), ranges);
        if (m_elided) {
            QList<QTextLayout::FormatRange> shifted;
            for (QTextLayout::FormatRange range : ranges) {
                // The selection counts from the start of the whole text, the elided layout from
                // its own. With an offset of 40, a selection from 35 to 50 becomes 0 to 10 here,
                // and the part before 40 is highlighted by m_full.
                const int start = std::max(0, range.start - m_elidedOffset);
                const int end = std::min(int(m_elided->text().size()), range.start + range.length - m_elidedOffset);
                if (end > start) {
                    range.start = start;
                    range.length = end - start;
                    shifted.append(range);
                }
            }
            m_elided->draw(&painter, QPointF(0, 0), shifted);
        }
    }

    // A point above the text falls on the first line, and one below it on the last, so a drag that
    // leaves the widget still gives a position.
    int positionAt(QPointF point, int textLength) const
    {
        if (m_lines == 0 && !m_elided)
            return 0;
        for (int i = 0; i < m_lines; ++i) {
            const QTextLine line = m_full.lineAt(i);
            if (point.y() < line.y() + line.height() || (i == m_lines - 1 && !m_elided))
                return line.xToCursor(point.x());
        }
        // Reached only with an elided line, since otherwise the loop returns at its last line. The
        // ellipsis counts as a character: with an offset of 40 and 20 elided characters, a point
        // past the end gives 60.
        const int at = m_elided->lineAt(0).xToCursor(point.x()) + m_elidedOffset;
        return std::min(at, textLength);
    }

private:
    QTextLayout m_full;
    std::unique_ptr<QTextLayout> m_elided;
    int m_elidedOffset = 0;
    int m_lines = 0;
    double m_lineHeight = 0;
};

} // namespace

// A layout together with the inputs it was made from. Layout can be neither copied nor moved, so
// laid() builds it in place, with its initializers in the order of these fields.
struct SelectableText::Laid {
    QString text;
    QFont font;
    std::optional<int> lineLimit;
    int width = 0;
    Layout layout;
};

// Defined after Laid, so that the type is complete where m_laid is destroyed.
SelectableText::~SelectableText() = default;

// Colour is not compared, because it is applied only when painting. The reference holds until a
// call finds changed inputs and replaces the layout.
const SelectableText::Laid& SelectableText::laid() const
{
    if (!m_laid || m_laid->text != m_content.text || m_laid->font != m_content.font
        || m_laid->lineLimit != m_content.lineLimit || m_laid->width != width())
        m_laid.reset(new Laid{m_content.text, m_content.font, m_content.lineLimit, width(),
                              Layout(m_content.text, m_content.font, width(), m_content.lineLimit)});
    return *m_laid;
}

void SelectableTextGroup::pressed(SelectableText& text)
{
    if (m_last && m_last != &text)
        m_last->clearSelection();
    m_last = &text;
}

QSizeF SelectableText::Measure::size(const QString& text, const QFont& font, double width, std::optional<int> lineLimit)
{
    // No limit is stored as -1, which Layout treats the same way.
    Key key{text, font, width, lineLimit.value_or(-1)};
    if (const auto found = m_sizes.find(key); found != m_sizes.end())
        return found->second;
    // The cache is emptied as a whole once it has grown past the limit, which bounds it without
    // tracking which entries are in use.
    if (m_sizes.size() > limit)
        m_sizes.clear();
    ++m_layouts;
    const QSizeF size = Layout(text, font, width, lineLimit).size();
    m_sizes.emplace(std::move(key), size);
    return size;
}

SelectableText::SelectableText(SelectableTextGroup& group, QWidget* parent) : QWidget(parent), m_group(&group)
{
    // Pressing the text leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SelectableText::setContent(Content content)
{
    // Compared before the move below replaces the old content.
    const bool keep = content.text == m_content.text && content.keepsSelection;
    const bool resized =
        content.text != m_content.text || content.font != m_content.font || content.lineLimit != m_content.lineLimit;
    const bool recoloured = content.colour != m_content.colour || content.fadeFrom != m_content.fadeFrom;
    const QString previous = m_content.text;
    m_content = std::move(content);
    // Noted before the selection may be reset, so that a highlight that disappears still causes a
    // repaint.
    const bool selected = m_anchor != m_position;
    // The offsets of the running press belong to the old string. Colours, callbacks and the rest
    // of the new content are taken over even so.
    if (m_tracking) {
        // The string and the selection stay as they are during a press.
        m_content.text = previous;
    } else if (!keep) {
        m_anchor = m_position = 0;
    }
    // A list refills its rows on every change of the state: only what
    // changed is laid out or drawn again.
    if (resized)
        updateGeometry();
    if (resized || recoloured || (selected && m_anchor == m_position))
        update();
}

// A drag to the left puts the position before the anchor: anchor 9 and position 4 give start 4,
// length 5.
SelectableText::Range SelectableText::selection() const
{
    const int start = std::min(m_anchor, m_position);
    return Range{start, std::abs(m_position - m_anchor)};
}

void SelectableText::clearSelection()
{
    if (m_anchor == 0 && m_position == 0)
        return;
    m_anchor = m_position = 0;
    update();
}

// Both ends are kept inside the text: start 8 with length 5 in a text of 10 selects 8 to 10.
void SelectableText::selectRange(Range range)
{
    m_anchor = std::clamp(range.start, 0, int(m_content.text.size()));
    m_position = std::clamp(range.start + range.length, 0, int(m_content.text.size()));
    update();
}

// When a source is set, it decides which string stands for the shown range.
QString SelectableText::textToCopy(Range range) const
{
    if (m_content.source)
        return m_content.source(range);
    return m_content.text.mid(range.start, range.length);
}

void SelectableText::copySelection()
{
    const Range range = selection();
    if (range.length > 0 && m_content.onCopy)
        m_content.onCopy(textToCopy(range));
}

// Measures once without wrapping for the natural width, then again at the width really used for
// the height. A natural width of 300 offered 200 wraps at 200; offered 400 it stays 300. Even an
// empty text is at least one line high.
QSize SelectableText::fittingSize(std::optional<double> width)
{
    const QSizeF natural = m_measure.size(m_content.text, m_content.font, unbounded, m_content.lineLimit);
    const double w = width ? std::min(*width, natural.width()) : natural.width();
    const double lineHeight = QFontMetricsF(m_content.font).lineSpacing();
    const double h = std::max(
        m_measure.size(m_content.text, m_content.font, std::max(1.0, w), m_content.lineLimit).height(), lineHeight);
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

// The cast is needed because measuring fills the cache; nothing that is shown changes.
QSize SelectableText::sizeHint() const { return const_cast<SelectableText*>(this)->fittingSize(std::nullopt); }

int SelectableText::heightForWidth(int width) const
{
    return const_cast<SelectableText*>(this)->fittingSize(double(width)).height();
}

void SelectableText::paintEvent(QPaintEvent*)
{
    QColor highlight = m_content.colour;
    highlight.setAlphaF(highlight.alphaF() * 0.22F);
    const Range range = selection();
    const auto draw = [&](QPainter& painter) {
        painter.setPen(m_content.colour);
        laid().layout.draw(painter, range.start, range.start + range.length, highlight);
    };
    QPainter painter(this);
    // A fade that would start at or beyond the right edge touches no pixel, so the layer is saved.
    if (!m_content.fadeFrom || *m_content.fadeFrom >= width()) {
        draw(painter);
        return;
    }
    // Drawn into a layer whose last stretch is cut away by a gradient.
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // The image has device pixels, 200 by 40 for a widget of 100 by 20 at ratio 2, while painting
    // goes on in widget coordinates.
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    QPainter inner(&layer);
    draw(inner);
    QLinearGradient fade(*m_content.fadeFrom, 0, width(), 0);
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    // Keeps what is already drawn in proportion to the gradient's alpha. Only the stretch from
    // fadeFrom on is filled, so the text before it stays whole.
    inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    inner.fillRect(QRectF(*m_content.fadeFrom, 0, width() - *m_content.fadeFrom, height()), fade);
    inner.end();
    painter.drawImage(QPointF(0, 0), layer);
}

int SelectableText::positionAt(QPointF point) const
{
    return laid().layout.positionAt(point, int(m_content.text.size()));
}

void SelectableText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_group->pressed(*this);
    m_tracking = true;
    // Both ends start at the pressed point, so the selection is empty until the mouse moves.
    m_anchor = m_position = positionAt(event->position());
    update();
    event->accept();
}

void SelectableText::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking)
        return;
    m_position = positionAt(event->position());
    update();
}

void SelectableText::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_position = positionAt(event->position());
    // Cleared before the callbacks run, so that a setContent() made from one of them can replace
    // the string.
    m_tracking = false;
    update();
    // The owner may give new content from inside a callback: call copies.
    if (const auto onPress = m_content.onPress)
        onPress();
    // Read after onPress, which may have given new content and reset the selection. An empty range
    // counts as a click, a longer one is copied.
    const Range range = selection();
    if (range.length == 0) {
        // Back to 0 for both ends, the state clearSelection() takes as nothing to clear.
        m_anchor = m_position = 0;
        if (const auto onClick = m_content.onClick)
            onClick();
    } else if (const auto onCopy = m_content.onCopy) {
        onCopy(textToCopy(range));
    }
}

} // namespace pelk
