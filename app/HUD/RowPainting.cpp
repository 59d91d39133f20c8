/*
 * Measures and draws the row models with QPainter, and keeps a shadow widget behind a row that is
 * being dragged. Both measuring and drawing get their font from font(), so a width asked for
 * beforehand fits the text drawn later. Painting functions that change the painter's state save it
 * first and restore it after. The lifted shadow is the part with lasting state: setLiftShadow()
 * hangs a link object on the row, the link watches the row's events, and it creates, moves, shows
 * or hides a sibling widget that paints a cached image.
 */
#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/HoverPlate.h"
#include "app/HUD/PanelBodyShadow.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignFont.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

namespace pelk::RowPainting {

namespace {

// Without a default label, a compiler that checks switches can point out a weight added later;
// until it is handled, such a weight falls through to Normal.
QFont::Weight weightOf(TextWeight weight)
{
    switch (weight) {
    case TextWeight::medium:
        return QFont::Medium;
    case TextWeight::semibold:
        return QFont::DemiBold;
    case TextWeight::regular:
        break;
    }
    return QFont::Normal;
}

// Opacity multiplies the palette colour's own alpha instead of replacing it: a colour at 0.5 under
// a text opacity of 0.4 is drawn at 0.2.
QColor colorOf(const RowText& text, const Palette& palette)
{
    QColor color = toQColor(palette.*(text.color));
    color.setAlphaF(float(color.alphaF() * text.opacity));
    return color;
}

// Ten points at steps of 36°, starting straight up (−90°, as y grows downwards) and alternating
// between the tips and the notches. In an 11 × 11 box the tips lie 5.5 from the centre and the
// notches 2.475.
QPainterPath starPath(QRectF rect)
{
    QPainterPath path;
    const QPointF centre = rect.center();
    const double outer = std::min(rect.width(), rect.height()) / 2;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

QFont font(const TextStyle& style)
{
    QFont result = Design::font(style.size, weightOf(style.weight),
                                style.monospaced ? Design::FontDesign::monospaced : Design::FontDesign::standard);
    if (style.tracking != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
    return result;
}

QString withLineSeparators(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

double lineHeight(const TextStyle& style) { return QFontMetricsF(font(style)).height(); }

double textWidth(const RowText& text) { return QFontMetricsF(font(text.style)).horizontalAdvance(text.text); }

namespace {

// Wrapped at word boundaries into at most `lineLimit` lines (any number for
// 0); where the text goes on past the last, that line ends in an ellipsis,
// so that a long title never loses its end unseen below the row.
void paintWrapped(QPainter& painter, const RowText& text, QRectF rect)
{
    // The font comes from the painter, so the caller must have set it before this runs.
    const QFont f = painter.font();
    QTextLayout layout(withLineSeparators(text.text), f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int cutAt = -1;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        // The line just created is already counted, so this is true on the last line allowed when
        // text remains after it. The position can be compared with the original text's size
        // because the line separators replaced line feeds one for one.
        if (text.lineLimit > 0 && layout.lineCount() == text.lineLimit
            && line.textStart() + line.textLength() < text.text.size()) {
            // Leaves before `y` grows, so `y` stays at the top of the line being cut. With a limit
            // of 2 and three lines of text, cutAt is the start of line two and `y` is the height
            // of line one.
            cutAt = line.textStart();
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // The cut line is in the layout but was never positioned, so it is left out here and drawn
    // below from the original text.
    const int whole = cutAt < 0 ? layout.lineCount() : layout.lineCount() - 1;
    for (int i = 0; i < whole; ++i)
        layout.lineAt(i).draw(&painter, rect.topLeft());
    if (cutAt < 0)
        return;
    // The whole remaining text is elided, not just the part that fitted the line; otherwise it
    // might fit and show no ellipsis. The single line flag keeps line feeds in that tail from
    // starting new lines.
    const QString last = QFontMetricsF(f).elidedText(text.text.mid(cutAt), Qt::ElideRight, rect.width());
    painter.drawText(QRectF(rect.left(), rect.top() + y, rect.width(), rect.height() - y),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, last);
}

} // namespace

void paintText(QPainter& painter, const RowText& text, QRectF rect, const Palette& palette)
{
    if (text.opacity <= 0 || text.text.isEmpty())
        return;
    const QFont f = font(text.style);
    const QFontMetricsF metrics(f);
    painter.save();
    painter.setFont(f);
    painter.setPen(colorOf(text, palette));
    // Any limit other than 1 wraps, including 0 for no limit.
    if (text.lineLimit == 1) {
        QString shown = text.text;
        if (text.elide != TextElide::none)
            shown = metrics.elidedText(text.text, text.elide == TextElide::middle ? Qt::ElideMiddle : Qt::ElideRight,
                                       rect.width());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    } else {
        // Wrapped lines are drawn without checking the height of `rect`, so the clip cuts off what
        // runs below it. restore() gives the caller back its own clip, font and pen.
        painter.setClipRect(rect);
        paintWrapped(painter, text, rect);
    }
    painter.restore();
}

void paintPlate(QPainter& painter, RowLook look, QRectF rect, PaletteRole role, const Palette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(palette.*role));
    const double radius = look.scaled(RowLook::plateRadius);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void paintSymbol(QPainter& painter, RowLook look, const QString& symbol, QRectF rect, QColor color)
{
    // One base point at the current scale. The shapes below are laid out in these units on an 11 ×
    // 11 box, so a new icon should multiply its offsets by `s` as well.
    const double s = look.scaled(1);
    const double side = 11 * s;
    // Centred on `rect` but not fitted to it: a smaller `rect` does not shrink the icon.
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The filled star has no outline and can use the full box; the outlined one below is drawn
    // half a point further in to make room for its pen.
    if (symbol == QLatin1String("star.fill")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(starPath(box));
    } else if (symbol == QLatin1String("star")) {
        painter.drawPath(starPath(box.adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s)));
    } else if (symbol == QLatin1String("trash")) {
        const double w = box.width();
        painter.drawLine(QPointF(box.left(), box.top() + 2 * s), QPointF(box.right(), box.top() + 2 * s));
        painter.drawLine(QPointF(box.left() + w * 0.35, box.top()), QPointF(box.left() + w * 0.65, box.top()));
        QPainterPath can;
        can.moveTo(box.left() + 1.5 * s, box.top() + 2 * s);
        can.lineTo(box.left() + 2.5 * s, box.bottom());
        can.lineTo(box.right() - 2.5 * s, box.bottom());
        can.lineTo(box.right() - 1.5 * s, box.top() + 2 * s);
        painter.drawPath(can);
    } else if (symbol == QLatin1String("pencil")) {
        QPainterPath pencil;
        pencil.moveTo(box.left() + 1 * s, box.bottom() - 1 * s);
        pencil.lineTo(box.left() + 1.5 * s, box.bottom() - 3.5 * s);
        pencil.lineTo(box.right() - 3 * s, box.top() + 1 * s);
        pencil.lineTo(box.right() - 1 * s, box.top() + 3 * s);
        pencil.lineTo(box.left() + 3.5 * s, box.bottom() - 1.5 * s);
        pencil.closeSubpath();
        painter.drawPath(pencil);
    } else if (symbol == QLatin1String("macwindow.on.rectangle")) {
        painter.drawRoundedRect(box.adjusted(0, 3 * s, -3 * s, 0), 1.5 * s, 1.5 * s);
        painter.drawPolyline(
            QPolygonF({QPointF(box.left() + 3 * s, box.top() + 2 * s), QPointF(box.left() + 3 * s, box.top()),
                       QPointF(box.right(), box.top()), QPointF(box.right(), box.bottom() - 3 * s),
                       QPointF(box.right() - 2 * s, box.bottom() - 3 * s)}));
    } else if (symbol == QLatin1String("copy")) {
        // The copy glyph: two overlapping sheets (the desktop's fonts lack ⧉).
        painter.drawRoundedRect(box.adjusted(0, 0, -3.5 * s, -3.5 * s), 1.5 * s, 1.5 * s);
        // There is no brush, so both outlines show where the sheets overlap: at scale 1 each is
        // 7.5 wide and they share a square of 4.
        painter.drawRoundedRect(box.adjusted(3.5 * s, 3.5 * s, 0, 0), 1.5 * s, 1.5 * s);
    } else if (symbol == QLatin1String("rectangle.stack")) {
        painter.drawRoundedRect(box.adjusted(0, 4 * s, 0, 0), 1.5 * s, 1.5 * s);
        painter.drawLine(QPointF(box.left() + 1.5 * s, box.top() + 2 * s),
                         QPointF(box.right() - 1.5 * s, box.top() + 2 * s));
        painter.drawLine(QPointF(box.left() + 3 * s, box.top()), QPointF(box.right() - 3 * s, box.top()));
    } else {
        // An unknown symbol name is drawn as a circle, not left blank.
        painter.drawEllipse(box);
    }
    painter.restore();
}

double keyHintWidth(const KeyHintModel& hint)
{
    double width = textWidth(hint.rest);
    // The gap counts only when something follows the glyph: glyph 14, gap 5 and rest 40 make 59,
    // while the glyph alone makes 14.
    if (hint.glyph)
        width += textWidth(*hint.glyph) + (hint.rest.text.isEmpty() ? 0 : hint.glyphGap);
    return width;
}

double paintKeyHint(QPainter& painter, const KeyHintModel& hint, QRectF rect, const Palette& palette)
{
    double x = rect.left();
    if (hint.glyph) {
        const double w = textWidth(*hint.glyph);
        paintText(painter, *hint.glyph, QRectF(x, rect.top(), w, rect.height()), palette);
        x += w + hint.glyphGap;
    }
    const double w = textWidth(hint.rest);
    // The rectangle is one unit wider than the measured text, so that rounding does not clip the
    // last character. The returned width leaves that unit out.
    paintText(painter, hint.rest, QRectF(x, rect.top(), w + 1, rect.height()), palette);
    return x + w - rect.left();
}

// Adds up the same steps paintRowKeyHint() takes, so a change to the spacing must be made in both.
// Parts of 20 and 30, then a clause of 25, with a part gap of 4, a separator of 3 and separator
// gaps of 5 make 54 + 13 + 25 = 92.
double rowKeyHintWidth(const RowKeyHintModel& hint)
{
    double width = 0;
    for (const auto& clause : hint.clauses) {
        if (clause.separator)
            width += textWidth(*clause.separator) + 2 * hint.separatorGap;
        for (std::size_t i = 0; i < clause.parts.size(); ++i)
            width += textWidth(clause.parts[i].text) + (i > 0 ? hint.partGap : 0);
    }
    return width;
}

double paintRowKeyHint(QPainter& painter, const RowKeyHintModel& hint, QRectF rect, const Palette& palette)
{
    // The hint keeps its own height, centred in `rect`. Nothing stops it at the right edge, so the
    // caller must have made room with rowKeyHintWidth().
    const QRectF line(rect.left(), rect.center().y() - hint.height / 2, rect.width(), hint.height);
    double x = line.left();
    const auto draw = [&](const RowText& text) {
        const double w = textWidth(text);
        paintText(painter, text, QRectF(x, line.top(), w + 1, line.height()), palette);
        x += w;
    };
    for (const auto& clause : hint.clauses) {
        if (clause.separator) {
            x += hint.separatorGap;
            draw(*clause.separator);
            x += hint.separatorGap;
        }
        for (std::size_t i = 0; i < clause.parts.size(); ++i) {
            if (i > 0)
                x += hint.partGap;
            draw(clause.parts[i].text);
        }
    }
    return x - line.left();
}

void paintLiftedBacking(QPainter& painter, RowLook look, QRectF rect, const Palette& palette)
{
    const double radius = look.scaled(RowLook::plateRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(palette.body));
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

namespace {

// The shadow under a lifted row, a sibling stacked under it (a row cannot
// paint outside itself). Its image is made once per row size and look and
// drawn as it is on every frame of the drag, where a graphics effect would
// blur the row again each time.
class LiftShadow final : public QWidget {
public:
    LiftShadow(QWidget& row, QWidget* parent) : QWidget(parent), m_row(&row)
    {
        // The shadow reaches past the row and over its neighbours; presses there must go on to the
        // widgets beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // To be set before follow(), which works out the widget's size from it.
    PanelBodyShadow::Look look;

    void follow()
    {
        // Rounded up to whole pixels so that the widget is not smaller than the blur. With a reach
        // of 10, a row at (10, 20) of 200 × 40 gets a shadow at (0, 20) of 220 × 50: wider on both
        // sides and below, with the top edge kept.
        const int reach = int(std::ceil(PanelBodyShadow::reach(look)));
        setGeometry(m_row->geometry().adjusted(-reach, 0, reach, reach));
        // Stacking works between siblings, which place() ensures by dropping a shadow whose parent
        // is no longer the row's.
        stackUnder(m_row);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QSize body = m_row->size();
        // The null image stands for the first paint. Moving the row changes neither its size nor
        // the look, so a drag reuses the image.
        if (m_image.isNull() || body != m_imageBody || !(look == m_imageLook)) {
            m_image = PanelBodyShadow::render(look, QSizeF(body));
            m_imageBody = body;
            m_imageLook = look;
            ++madeLiftShadows;
        }
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), m_image);
    }

private:
    QWidget* m_row;
    QImage m_image;
    QSize m_imageBody;
    PanelBodyShadow::Look m_imageLook;
};

// setLiftShadow() finds a row's link by this name and casts it without a check, so no other direct
// child of a row may carry it.
const QString liftShadowName = QStringLiteral("pelk-lift-shadow");

// Held by the row: keeps its shadow beside it in whatever parent it has,
// and takes the shadow along when the row goes.
class LiftShadowLink final : public QObject {
public:
    explicit LiftShadowLink(QWidget& row) : QObject(&row), m_row(row)
    {
        setObjectName(liftShadowName);
        row.installEventFilter(this);
    }
    ~LiftShadowLink() override
    {
        // The shadow belongs to the row's parent, which may have deleted it already; the QPointer
        // is then null.
        if (m_shadow)
            m_shadow->deleteLater();
    }

    void set(bool lifted, const PanelBodyShadow::Look& look)
    {
        m_lifted = lifted;
        m_look = look;
        place();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Each of these can change where the shadow belongs or whether it shows, so all lead to
        // place(), which works everything out again from the row's present state.
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
        // The event is only observed; true would keep it from the row.
        return false;
    }

private:
    // Brings the shadow in line with the row and can be called at any time and repeatedly. A
    // shadow left under an old parent goes first, then the hidden case is settled, and what
    // follows can rely on a lifted row with a parent.
    void place()
    {
        QWidget* parent = m_row.parentWidget();
        if (m_shadow && m_shadow->parentWidget() != parent) {
            m_shadow->deleteLater();
            m_shadow = nullptr;
        }
        const bool shows = m_lifted && parent && !m_row.isHidden();
        if (!shows) {
            if (m_shadow && !m_shadow->isHidden())
                m_shadow->hide();
            return;
        }
        if (!m_shadow)
            m_shadow = new LiftShadow(m_row, parent);
        // A new look may leave the geometry as it was, and then nothing else would ask for a
        // repaint.
        if (!(m_shadow->look == m_look)) {
            m_shadow->look = m_look;
            m_shadow->update();
        }
        m_shadow->follow();
        // A widget made under a parent that is already visible stays hidden until it is shown.
        if (m_shadow->isHidden())
            m_shadow->show();
    }

    QWidget& m_row;
    QPointer<LiftShadow> m_shadow;
    bool m_lifted = false;
    PanelBodyShadow::Look m_look;
};

} // namespace

int madeLiftShadows = 0;

void setLiftShadow(QWidget& row, bool lifted, const Palette& palette)
{
    // Direct children only, so that the link of a row nested inside this one is not taken for its
    // own.
    auto* link = static_cast<LiftShadowLink*>(row.findChild<QObject*>(liftShadowName, Qt::FindDirectChildrenOnly));
    if (!link) {
        // A row that was never lifted needs no link. Once made, the link stays with the row, and
        // later lifts use its shadow again.
        if (!lifted)
            return;
        link = new LiftShadowLink(row);
    }
    // The look is worked out here and nowhere else. The link follows moves and resizes but not a
    // new palette, scale or pixel ratio, which need another call.
    const RowLook look = RowLook::of(&row);
    // Blurred by 6, 3 down: as far as the row's old drop shadow reached.
    link->set(lifted, PanelBodyShadow::Look{palette.shadow, look.scaled(6), look.scaled(3), look.scaled(1),
                                            row.devicePixelRatioF()});
}

bool screenReaderActive() { return QAccessible::isActive(); }

RowText removeGlyph(RowLook look)
{
    return RowLook::text(QStringLiteral("✕"), look.style(16, TextWeight::regular, true), &Palette::copyGlyph);
}

// The glyph is one line that elides at its end, so `glyphRect` must be at least as wide as
// textWidth(removeGlyph(look)), or an ellipsis can take its place.
void paintRemoveGlyph(QPainter& painter, RowLook look, QRectF glyphRect, bool hovering, const Palette& palette)
{
    HoverPlate plate;
    plate.outset = look.scaled(3);
    plate.radius = look.scaled(4);
    plate.isActive = true;
    paintHoverPlate(painter, glyphRect, plate, hovering, palette);
    paintText(painter, removeGlyph(look), glyphRect, palette);
}

void paintDashedBorder(QPainter& painter, QRectF rect, double radius, double lineWidth, double dash, double gap,
                       QColor colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt counts dashes in line widths.
    pen.setDashPattern({dash / lineWidth, gap / lineWidth});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so the path moves in by half a line. For 100 × 40 with
    // radius 8 and a line of 2 it is 98 × 38 with radius 7, and the stroke's outer edge meets
    // `rect`.
    const double half = lineWidth / 2;
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.restore();
}

} // namespace pelk::RowPainting
