/*
 * Draws and lays out the rows of the card editor by hand, without Qt layouts, and passes the
 * user's edits, clicks and drags on through callbacks. Field data enters a row through setInputs,
 * which stores it, updates the child editors and badges, and then places them; the row never
 * changes the draft itself. Height and placement both rest on valueWidth and badgesWidth, so these
 * must stay in step with layOut. Lengths are base points scaled when used, so a new interface
 * scale takes effect at the next layout or paint.
 */
#include "app/HUD/EditorFieldRow.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/Design/Widgets/FavoriteMark.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/HUD/QueryFieldView.h"
#include "app/HUD/RowPainting.h"
#include "app/HUD/ValueEditorView.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pelk {

namespace {

// Base points at the interface scale of the window `widget` is in.
double scaled(const QWidget* widget, double points) { return points * DesignContext::scaleFor(widget); }

QFont labelFont(const QWidget* widget) { return Design::font(scaled(widget, 11.5), QFont::Normal); }
QFont pillFont(const QWidget* widget)
{
    return Design::font(scaled(widget, 9.5), QFont::Normal, Design::FontDesign::monospaced);
}
QFont gripFont(const QWidget* widget) { return Design::font(scaled(widget, 15), QFont::Normal); }
const QString gripGlyph = QStringLiteral("\u283F");

// Painter state is saved and restored so that the antialiasing, empty pen and brush set here don't
// leak into the text a caller draws afterwards.
void fillPlate(QPainter& painter, QRectF rect, double radius, QColor colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

// Shared by EditorTextRow's field and the name column of EditorFieldRow, so both kinds of row look
// alike.
QueryFieldView::Look lineLook(const Palette& palette, const QWidget* widget)
{
    return {toQColor(palette.value), toQColor(palette.footerHint), toQColor(palette.accent),
            Design::font(scaled(widget, 13), QFont::Normal)};
}

} // namespace

// --- EditorPill

EditorPill::EditorPill(QWidget* parent) : HoverRow(parent) { }

// A label of none turns the pill into the star. The colour is kept as a pointer to a Palette
// member and resolved while painting, so a changed palette needs no new call here. An unchanged
// call returns early, which matters because setInputs calls this on each refresh.
void EditorPill::setLabel(std::optional<QString> label, Rgba Palette::*role)
{
    if (m_label == label && m_role == role)
        return;
    m_label = std::move(label);
    m_role = role;
    updateGeometry();
    update();
}

QSize EditorPill::sizeHint() const
{
    if (!m_label) {
        const int side = int(std::ceil(FavoriteMark::side(DesignContext::scaleFor(this))));
        return QSize(side, side);
    }
    // The extra 12 and 4 points become 6 on either side of the text and 2 above and below, because
    // paintEvent centres the label.
    const QFontMetricsF metrics(pillFont(this));
    return QSize(int(std::ceil(metrics.horizontalAdvance(*m_label) + scaled(this, 12))),
                 int(std::ceil(metrics.height() + scaled(this, 4))));
}

void EditorPill::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    if (!m_label) {
        // The star's hover plate reaches 3 beyond it; the row leaves that room.
        if (isHovering())
            fillPlate(painter, QRectF(rect()), scaled(this, 4), toQColor(palette.controlHover));
        FavoriteMark::paint(painter, QRectF(rect()), toQColor(palette.*m_role));
        return;
    }
    fillPlate(painter, QRectF(rect()), scaled(this, 3), toQColor(palette.hiddenPillFill));
    // The hover tint goes over the pill's own fill and under the label, so the order of these
    // calls matters.
    if (isHovering())
        fillPlate(painter, QRectF(rect()), scaled(this, 3), toQColor(palette.controlHover));
    painter.setFont(pillFont(this));
    painter.setPen(toQColor(palette.*m_role));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, *m_label);
}

// Accepting the press keeps it from reaching the row behind, and makes Qt deliver the matching
// release to this pill.
void EditorPill::mousePressEvent(QMouseEvent* event) { event->accept(); }

// The click counts on release and only inside the pill, so a user can cancel by moving away before
// letting go.
void EditorPill::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
}

// --- EditorTextRow

EditorTextRow::EditorTextRow(MainQueue& queue, QWidget* parent)
    : QWidget(parent), m_field(new QueryFieldView(queue, this))
{
}

// The look, placeholder and text belong to the child field. Only the label and the focus plate are
// painted by this row, so only a change in those asks for a repaint.
void EditorTextRow::setRow(const QString& label, const QString& placeholder, const QString& text, bool isFocused)
{
    const Palette& palette = DesignContext::paletteFor(this);
    m_field->setLook(lineLook(palette, this));
    m_field->setPlaceholderText(placeholder);
    m_field->setBoundText(text);
    if (m_label != label || m_focused != isFocused) {
        m_label = label;
        m_focused = isFocused;
        update();
    }
}

QSize EditorTextRow::sizeHint() const
{
    // One 17-point line plus 7 points above and below, 31 at scale 1, the same as a field row
    // whose value takes one line.
    return QSize(int(std::round(scaled(this, 492))), int(std::ceil(scaled(this, 17) + scaled(this, 14))));
}

void EditorTextRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Left margin, label column and gap put the field at 128 at scale 1, in line with the values
    // of the field rows. A row 492 wide leaves it 492 - 128 - 8 = 356; the maximum with 0 keeps a
    // very narrow row from giving a negative width.
    const double x = scaled(this, 8) + scaled(this, 110) + scaled(this, 10);
    m_field->setGeometry(
        QRectF(x, (height() - scaled(this, 17)) / 2, std::max(0.0, width() - x - scaled(this, 8)), scaled(this, 17))
            .toAlignedRect());
}

void EditorTextRow::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    if (m_focused)
        fillPlate(painter, QRectF(rect()), scaled(this, 6), toQColor(palette.hoverOverlay));
    painter.setFont(labelFont(this));
    painter.setPen(toQColor(palette.muted));
    painter.drawText(QRectF(scaled(this, 8), 0, scaled(this, 110), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_label);
}

// Reacts to the press rather than the release, and to any button. Presses the child field takes
// for itself don't arrive here.
void EditorTextRow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_onClick)
        m_onClick();
}

// --- EditorFieldRow

// The ⠿ by which a row is dragged: the drag starts once the pointer moved
// 4 points from where the button went down and measures from there.
class EditorFieldRow::Grip : public QWidget {
public:
    // The row is both parent and referenced object, so the reference stays valid for as long as
    // the grip exists.
    explicit Grip(EditorFieldRow& row) : QWidget(&row), m_row(row) { setCursor(Qt::OpenHandCursor); }

    // Switches only the painting. A grip that isn't shown keeps its place and still takes the
    // mouse, so the value doesn't change width when the pointer enters the row.
    bool shows = false;
    bool isDragging() const { return m_dragging; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(gripFont(this));
        return QSize(int(std::ceil(metrics.horizontalAdvance(gripGlyph))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!shows)
            return;
        QPainter painter(this);
        painter.setFont(gripFont(this));
        painter.setPen(toQColor(DesignContext::paletteFor(this).muted));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, gripGlyph);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        // Global coordinates are used because the grip may move along with its row during a drag,
        // which would shift positions measured inside the widget.
        m_start = event->globalPosition();
        m_pressed = true;
        m_dragging = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!m_pressed)
            return;
        const QPointF travel = event->globalPosition() - m_start;
        // The threshold counts travel in both directions, though only the vertical part is
        // reported. At scale 1 a travel of (3, 2) is about 3.6 and does nothing; (3, 3) is about
        // 4.2 and starts the drag with a distance of 3. Once started, the test is skipped, so
        // coming back near the start still reports.
        if (!m_dragging && std::hypot(travel.x(), travel.y()) < scaled(this, 4))
            return;
        m_dragging = true;
        if (m_row.m_callbacks.dragChanged)
            m_row.m_callbacks.dragChanged(travel.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // The flag is cleared before the callback runs, so isDragging is already false inside it.
        // A press that never passed the threshold ends without a dragEnded.
        const bool dragged = std::exchange(m_dragging, false);
        m_pressed = false;
        if (dragged && m_row.m_callbacks.dragEnded)
            m_row.m_callbacks.dragEnded(event->globalPosition().y() - m_start.y());
    }

private:
    EditorFieldRow& m_row;
    QPointF m_start;
    bool m_pressed = false;
    bool m_dragging = false;
};

EditorFieldRow::EditorFieldRow(MainQueue& queue, HUDTooltip& tooltip, const Strings& strings, QWidget* parent)
    : QWidget(parent)
    , m_strings(strings)
    , m_name(new QueryFieldView(queue, this))
    , m_value(new ValueEditorView(queue, m_strings, this))
    , m_type(new EditorPill(this))
    , m_sensitive(new EditorPill(this))
    , m_favorite(new EditorPill(this))
    , m_grip(new Grip(*this))
{
    setAttribute(Qt::WA_Hover);
    m_name->setPlaceholderText(m_strings.say("fieldNamePlaceholder"));
    // The lambdas here look up m_callbacks when they fire, so callbacks may be set or replaced
    // after construction, and an unset one is skipped.
    m_name->setOnTextChange([this](const QString& text) {
        if (m_callbacks.nameChanged)
            m_callbacks.nameChanged(text);
    });
    // The flag passed to focused tells the two editors apart: false for the name, true for the
    // value.
    m_name->setOnFocus([this] {
        if (m_callbacks.focused)
            m_callbacks.focused(false);
    });
    // Yields false when no command callback is set; otherwise the callback's own answer goes back
    // to the field.
    m_name->setOnCommand(
        [this](const FieldCommand& command) { return m_callbacks.command && m_callbacks.command(command.selector); });
    m_value->setMaxLines(6);
    m_value->setOnTextChange([this](const QString& text) {
        if (m_callbacks.valueChanged)
            m_callbacks.valueChanged(text);
        // The new text may wrap to a different number of lines. The children are placed again at
        // once, and updateGeometry tells the parent that the row's preferred height may have
        // changed.
        layOut();
        updateGeometry();
    });
    m_value->setOnFocus([this] {
        if (m_callbacks.focused)
            m_callbacks.focused(true);
    });
    m_value->setOnCommand(
        [this](FieldCommand::Selector selector) { return m_callbacks.command && m_callbacks.command(selector); });
    m_type->setOnClick([this] {
        if (m_callbacks.badgeClicked)
            m_callbacks.badgeClicked(Badge::type);
    });
    // The labels of the hidden pill and the star never change, so they are set once here; the type
    // pill gets its label in setInputs.
    m_sensitive->setLabel(m_strings.say("hidden"), &Palette::hiddenPillText);
    m_sensitive->setOnClick([this] {
        if (m_callbacks.badgeClicked)
            m_callbacks.badgeClicked(Badge::sensitive);
    });
    m_favorite->setLabel(std::nullopt, &Palette::accent);
    m_favorite->setOnClick([this] {
        if (m_callbacks.badgeClicked)
            m_callbacks.badgeClicked(Badge::favorite);
    });
    HUDHelp::attach(m_type, QStringLiteral("Ctrl+Alt+T"), tooltip);
    HUDHelp::attach(m_sensitive, QStringLiteral("Ctrl+Shift+M"), tooltip);
    HUDHelp::attach(m_favorite, QStringLiteral("Ctrl+D"), tooltip);
}

// The order matters: m_inputs is stored first because gripShows reads it, and badge labels and
// visibility are settled before layOut, which measures them. The callbacks should be in place
// beforehand, since the focus requests hand two of them on.
void EditorFieldRow::setInputs(const Inputs& inputs)
{
    m_inputs = inputs;
    const Palette& palette = DesignContext::paletteFor(this);
    m_name->setLook(lineLook(palette, this));
    m_name->setBoundText(QString::fromStdString(inputs.field.name));
    // Set only what changed: a keystroke refreshes every row of the draft.
    const QFont valueFont = Design::font(scaled(this, 13), QFont::Normal, Design::FontDesign::monospaced);
    if (m_value->font() != valueFont)
        m_value->setEditorFont(valueFont);
    m_value->setColours(toQColor(palette.value), toQColor(palette.accent));
    // m_valueLook remembers the font and colour last given with the placeholder, so a change of
    // scale or palette still gets through.
    if (m_valueLook != std::pair{valueFont, toQColor(palette.footerHint)}) {
        m_valueLook = {valueFont, toQColor(palette.footerHint)};
        m_value->setPlaceholder(m_strings.say("fieldValuePlaceholder"), valueFont, toQColor(palette.footerHint));
    }
    m_value->setBoundText(QString::fromStdString(inputs.field.value));
    // Set on each refresh in both directions: a field that stops being sensitive must lose the
    // hook, or its copies would still go to copySensitive.
    if (inputs.field.isSensitive)
        m_value->setOnCopy([this](const QString& text) {
            if (m_callbacks.copySensitive)
                m_callbacks.copySensitive(text);
        });
    else
        m_value->setOnCopy({});
    m_type->setLabel(m_strings.fieldTypeName(inputs.field.type), &Palette::muted);
    // A plain text field shows its type only while focused; other types show it at all times. The
    // value's width therefore changes with focus.
    m_type->setVisible(inputs.isFocused() || inputs.field.type != FieldType::text);
    m_sensitive->setVisible(inputs.field.isSensitive);
    m_favorite->setVisible(inputs.field.isFavorite);
    m_grip->shows = gripShows();
    m_grip->setCursor(inputs.lifted ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    m_grip->update();
    m_name->requestFocus(inputs.nameFocused, m_callbacks.nameStillFocused);
    m_value->requestFocus(inputs.valueFocused, m_callbacks.valueStillFocused);
    RowPainting::setLiftShadow(*this, inputs.lifted, palette);
    // Called directly because a badge can appear or go while the row keeps its size, and then no
    // resizeEvent follows.
    layOut();
    update();
}

QWidget* EditorFieldRow::grip() const { return m_grip; }

bool EditorFieldRow::gripShows() const { return m_inputs.isFocused() || m_inputs.hovered || m_inputs.lifted; }

// Must add up to exactly what layOut spends after the value: a 10-point gap before each visible
// badge and before the grip, plus 3 points on both sides of the star. It tests isHidden rather
// than isVisible, so the result is also right before the window is shown.
double EditorFieldRow::badgesWidth() const
{
    double w = 0;
    for (const EditorPill* pill : {m_type, m_sensitive, m_favorite})
        if (!pill->isHidden())
            w += pill->sizeHint().width() + scaled(this, 10) + (pill == m_favorite ? scaled(this, 6) : 0);
    return w + m_grip->sizeHint().width() + scaled(this, 10);
}

// The 16 points are the 8-point margins on both sides. With no badges and a grip 12 wide, a row of
// 492 at scale 1 leaves 492 - 16 - 110 - 10 - 22 = 334. The floor of 40 keeps the value usable in
// a narrow row, where the badges and grip then run past the right edge.
double EditorFieldRow::valueWidth(int width) const
{
    return std::max(scaled(this, 40), width - scaled(this, 16) - scaled(this, 110) - scaled(this, 10) - badgesWidth());
}

int EditorFieldRow::heightForWidth(int width) const
{
    const double value = std::max(scaled(this, 17), double(m_value->heightForWidth(int(valueWidth(width)))));
    return int(std::ceil(value + scaled(this, 14)));
}

// Uses the current width if there is one, so the height fits the way the value wraps now; 492
// scaled points stand in while the width is zero.
QSize EditorFieldRow::sizeHint() const
{
    const int w = width() > 0 ? width() : int(std::round(scaled(this, 492)));
    return QSize(w, heightForWidth(w));
}

void EditorFieldRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// Places everything from left to right with x as the running edge. Badges and grip hang from the
// top, so they stay beside the first line when the value grows.
void EditorFieldRow::layOut()
{
    const double top = scaled(this, 7);
    double x = scaled(this, 8);
    m_name->setGeometry(QRectF(x, top, scaled(this, 110), scaled(this, 17)).toAlignedRect());
    x += scaled(this, 110) + scaled(this, 10);
    const double valueW = valueWidth(width());
    const double valueH = std::max(scaled(this, 17), double(m_value->heightForWidth(int(valueW))));
    m_value->setGeometry(QRectF(x, top, valueW, valueH).toAlignedRect());
    x += valueW;
    for (EditorPill* pill : {m_type, m_sensitive, m_favorite}) {
        if (pill->isHidden())
            continue;
        // The star keeps room for its 3-point hover plate.
        const double outset = pill == m_favorite ? scaled(this, 3) : 0;
        // For the star, x moves past the 3-point outset and the rectangle then reaches back over
        // it. A star 13 wide takes 10 + 3 + 13 + 3 = 29 points, the same as in badgesWidth.
        x += scaled(this, 10) + outset;
        const QSize size = pill->sizeHint();
        pill->setGeometry(
            QRectF(x - outset, top - outset, size.width() + 2 * outset, size.height() + 2 * outset).toAlignedRect());
        x += size.width() + outset;
    }
    x += scaled(this, 10);
    const QSize grip = m_grip->sizeHint();
    m_grip->setGeometry(QRectF(x, top - scaled(this, 1), grip.width(), grip.height()).toAlignedRect());
}

void EditorFieldRow::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    // The lifted backing goes first so that the focus plate stays visible on top of it.
    if (m_inputs.lifted)
        RowPainting::paintLiftedBacking(painter, RowLook::of(this), QRectF(rect()), palette);
    if (m_inputs.isFocused())
        fillPlate(painter, QRectF(rect()), scaled(this, 6), toQColor(palette.hoverOverlay));
}

// Qt sends no leave event when the pointer moves from the row onto one of its children, so the
// hover lasts across the editors and badges. The row only reports it; the grip appears once
// setInputs brings the hovered state back.
void EditorFieldRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_callbacks.hover)
        m_callbacks.hover(true);
}

void EditorFieldRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_callbacks.hover)
        m_callbacks.hover(false);
}

// --- AddFieldRow

AddFieldRow::AddFieldRow(HUDTooltip& tooltip, const Strings& strings, QWidget* parent)
    : HoverRow(parent), m_strings(strings)
{
    HUDHelp::attach(this, QStringLiteral("Ctrl+N"), tooltip);
}

// The height follows the label font plus 14 points, rather than the fixed 17-point line of the
// other rows.
QSize AddFieldRow::sizeHint() const
{
    const QFontMetricsF metrics(labelFont(this));
    return QSize(int(std::round(scaled(this, 492))), int(std::ceil(metrics.height() + scaled(this, 14))));
}

void AddFieldRow::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    if (isHovering())
        fillPlate(painter, QRectF(rect()), scaled(this, 6), toQColor(palette.hoverOverlay));
    painter.setFont(labelFont(this));
    painter.setPen(toQColor(isHovering() ? palette.value : palette.muted));
    painter.drawText(QRectF(rect()).adjusted(scaled(this, 8), 0, -scaled(this, 8), 0), Qt::AlignLeft | Qt::AlignVCenter,
                     m_strings.say("addFieldRow"));
}

// Follows the same rule as EditorPill: left button, released inside the row.
void AddFieldRow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
}

} // namespace pelk
