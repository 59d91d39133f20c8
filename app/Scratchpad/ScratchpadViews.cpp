/*
 * Draws the scratchpad window's contents and keeps them in step with the model and the theme. The
 * root view stacks band, editor, find bar and footer in a column and floats the empty-page note
 * over the editor. A change in the model or the design context runs refresh, which hands new looks
 * and texts to the children; a resize just places the note and chooses the footer again. The find
 * bar watches the editor's keys through an event filter, but the panel's application-wide filter
 * comes first, so it gets only the presses the panel's handlers decline.
 */
#include "app/Scratchpad/ScratchpadViews.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/BehindWindowBlur.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/HUD/FooterView.h"
#include "app/Scratchpad/ScratchpadLayout.h"
#include "app/Scratchpad/ScratchpadModel.h"
#include "app/Scratchpad/ScratchpadPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace pelk {

namespace {

// A note card with lines, drawn in the band's text colour.
void paintNoteSymbol(QPainter& painter, QRectF box, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, std::max(1.0, box.width() / 11));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF card =
        box.adjusted(box.width() * 0.12, box.height() * 0.08, -box.width() * 0.12, -box.height() * 0.08);
    // Both radii come from the width, so the corners stay round when the box is not square.
    painter.drawRoundedRect(card, box.width() * 0.12, box.width() * 0.12);
    for (int line = 1; line <= 3; ++line) {
        // Dividing by 4.2 puts the lines at about 24, 48 and 71 percent of the card's height,
        // leaving a little more room below the last, which is also drawn shorter.
        const double y = card.top() + card.height() * line / 4.2;
        painter.drawLine(QPointF(card.left() + card.width() * 0.22, y),
                         QPointF(card.right() - card.width() * (line == 3 ? 0.4 : 0.22), y));
    }
    painter.restore();
}

} // namespace

// The note over an empty editor: it takes no clicks, so they reach the
// editor beneath.
class NoteView final : public QWidget {
public:
    explicit NoteView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // Changes what is drawn but not where: the root view must call placeNote afterwards, since a
    // new text or font size needs another height.
    void setNote(ScratchpadLayout::Note note)
    {
        m_note = std::move(note);
        update();
    }
    const ScratchpadLayout::Note& note() const { return m_note; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(Design::font(m_note.fontSize, QFont::Normal));
        painter.setPen(toQColor(m_note.colour));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_note.text);
    }

private:
    ScratchpadLayout::Note m_note;
};

FloatingBand::FloatingBand(ScratchpadPanel& panel, QWidget* parent) : QWidget(parent), m_panel(panel)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The look names its colours as pointers to Palette members, and paintEvent resolves them against
// the palette of the moment, so a repaint is enough to pick up new colours.
void FloatingBand::setLook(Look look)
{
    m_look = std::move(look);
    setFixedHeight(int(std::ceil(m_look.height)));
    updateGeometry();
    update();
}

QRectF FloatingBand::closeRect() const
{
    // At scale 1 in a band of 28 this is a square of 14 at (10, 7). The cap of height less 8
    // leaves at least 4 above and below, the same 4 that mousePressEvent adds around the square.
    const double side = std::min(height() - 8.0, 14 * m_look.scale);
    return QRectF(10 * m_look.scale, (height() - side) / 2, side, side);
}

QSize FloatingBand::sizeHint() const { return QSize(200, int(std::ceil(m_look.height))); }

void FloatingBand::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const double scale = m_look.scale;
    QPainter painter(this);
    if (m_look.background) {
        // Reads as `.*` applied to `*m_look.background`: the look holds an optional pointer to
        // member, which is dereferenced first. The opacity then multiplies the colour's own alpha.
        QColor back = toQColor(palette.**m_look.background);
        if (m_look.backgroundOpacity)
            back.setAlphaF(back.alphaF() * float(palette.*m_look.backgroundOpacity));
        painter.fillRect(rect(), back);
    }
    const QColor colour = toQColor(palette.*m_look.colour);

    // The close control: a quiet cross.
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QColor cross = colour;
        cross.setAlphaF(cross.alphaF() * 0.7f);
        painter.setPen(QPen(cross, std::max(1.0, 1.4 * scale)));
        const QRectF box = closeRect().adjusted(3 * scale, 3 * scale, -3 * scale, -3 * scale);
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        painter.restore();
    }

    QFont font = m_look.font;
    if (m_look.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, m_look.tracking);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Symbol, gap and title are centred as one group. With a width of 420, padding 30, symbol 13,
    // gap 6 and a title 100 wide, the group takes 119 of 360 and starts at 30 + 120.5 = 150.5.
    const QRectF area = QRectF(rect()).adjusted(m_look.sidePadding, 0, -m_look.sidePadding, 0);
    const double symbolSide = m_look.symbol ? 13 * scale : 0;
    const double gap = m_look.symbol ? 6 * scale : 0;
    // Elided before measuring, so the centring works with the width that is really drawn. The max
    // keeps a very narrow band from asking for a negative width.
    const QString text =
        metrics.elidedText(m_look.text, Qt::ElideRight, std::max(0.0, area.width() - symbolSide - gap));
    const double textWidth = metrics.horizontalAdvance(text);
    const double total = symbolSide + gap + textWidth;
    double x = area.left() + std::max(0.0, (area.width() - total) / 2);
    if (m_look.symbol) {
        paintNoteSymbol(painter, QRectF(x, (height() - symbolSide) / 2, symbolSide, symbolSide), colour);
        x += symbolSide + gap;
    }
    painter.setPen(colour);
    // One unit wider than measured, so that rounding does not clip the last letter.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void FloatingBand::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The target is 4 larger on each side than the square that holds the cross. A press within the
    // panel's resize margin may never arrive here, because the panel's filter takes it when a
    // resize starts.
    if (closeRect().adjusted(-4, -4, 4, 4).contains(event->position()))
        m_panel.requestClose();
    else
        m_panel.beginMove();
}

FloatingEditor::FloatingEditor()
{
    setFrameShape(QFrame::NoFrame);
    // Without the document's own margin, setInsets alone decides where the text begins.
    document()->setDocumentMargin(0);
}

void FloatingEditor::setInsets(double horizontal, double vertical)
{
    const int h = int(std::round(horizontal));
    const int v = int(std::round(vertical));
    // setViewportMargins is protected in Qt's scroll area, which is why this takes a subclass.
    setViewportMargins(h, v, h, v);
}

// The bar filters events of both the editor and its own field: the editor's for Ctrl+F, the
// field's for Escape and Enter. It keeps a reference to the editor, so the editor must live as
// long as the bar is used.
FindBar::FindBar(QPlainTextEdit& editor, const Strings& strings, double scale, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_field(new QLineEdit(this))
{
    auto* row = new QHBoxLayout(this);
    const int margin = int(std::round(6 * scale));
    row->setContentsMargins(margin * 2, margin, margin * 2, margin);
    row->addWidget(m_field);
    m_field->setFrame(false);
    m_field->setPlaceholderText(strings.say("findPlaceholder"));
    m_field->installEventFilter(this);
    editor.installEventFilter(this);
    // textEdited fires for the user's typing and not for text set by code.
    connect(m_field, &QLineEdit::textEdited, this, [this] { search(false); });
    // Hidden explicitly, so showing the window does not show the bar with it.
    hide();
}

void FindBar::open()
{
    // Fixed on opening, so typing more letters searches again from the same place: after "ca" the
    // search for "cat" may still match at the same spot instead of moving past it.
    m_start = m_editor.textCursor().selectionStart();
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBar::close()
{
    hide();
    // The last match stays selected in the editor, so typing there replaces it.
    m_editor.setFocus(Qt::OtherFocusReason);
}

void FindBar::search(bool next)
{
    const QString text = m_field->text();
    if (text.isEmpty()) {
        // An empty search counts as found, so the field does not take the warning colour; the
        // editor's selection stays as it is.
        m_found = true;
        update();
        return;
    }
    // A copy of the editor's cursor: moving it does not move the visible one. setPosition also
    // drops the selection, which matters because find starts behind a selection and would skip the
    // match being refined.
    QTextCursor from = m_editor.textCursor();
    if (!next)
        from.setPosition(m_start);
    else
        from.setPosition(from.selectionEnd());
    QTextDocument& document = *m_editor.document();
    QTextCursor match = document.find(text, from);
    if (match.isNull())
        match = document.find(text, 0); // wrap round
    m_found = !match.isNull();
    if (m_found)
        m_editor.setTextCursor(match);
    update();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == &m_editor) {
        // Exactly Ctrl, so Ctrl+Shift+F passes on to the editor like its other keys.
        if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            open();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        search(true);
        return true;
    }
    return false;
}

void FindBar::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), toQColor(palette.divider));
    QPalette colours = m_field->palette();
    // The field takes its colour here, so a change of m_found shows only after the update() that
    // search ends with.
    colours.setColor(QPalette::Text, toQColor(m_found ? palette.value : palette.warning));
    colours.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(colours);
}

void paintEditor(QPlainTextEdit& editor, const Palette& palette)
{
    QPalette colours = editor.palette();
    const QColor value = toQColor(palette.value);
    // All three groups get the same colours, so text and selection keep their look when the window
    // loses focus or the editor is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Text, value);
        colours.setColor(group, QPalette::Base, Qt::transparent);
        colours.setColor(group, QPalette::Window, Qt::transparent);
        QColor selection = toQColor(palette.selection);
        colours.setColor(group, QPalette::Highlight, selection);
        colours.setColor(group, QPalette::HighlightedText, toQColor(palette.onSelection));
    }
    editor.setPalette(colours);
    // Neither the editor nor its viewport fills its background, so the body painted by the root
    // view shows through.
    editor.viewport()->setAutoFillBackground(false);
    editor.setAutoFillBackground(false);
}

// Takes the editor as a child, so Qt deletes it with this view unless it is given another parent
// or destroyed first. The model, the strings and the panel are held by reference and must outlive
// the view.
ScratchpadRootView::ScratchpadRootView(ScratchpadPanel& panel, ScratchpadModel& model, QPlainTextEdit& editor,
                                       const Strings& strings, PerformShortcut perform)
    : QWidget(&panel)
    , m_model(model)
    , m_editor(editor)
    , m_strings(strings)
    , m_band(new FloatingBand(panel, this))
    , m_note(nullptr)
    , m_footer(new FooterView(strings, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_band);
    editor.setParent(this);
    // The one stretch factor in the column: spare height goes to the editor.
    column->addWidget(&editor, 1);
    column->addWidget(new FindBar(editor, strings, model.scale(), this));
    column->addWidget(m_footer);
    // Made after the editor became a child, so it stacks above it, and left out of the layout
    // because it overlaps the editor; placeNote sets its geometry.
    m_note = new NoteView(this);
    m_footer->setPerformShortcut(std::move(perform));
    connect(&model, &ScratchpadModel::changed, this, &ScratchpadRootView::refresh);
    // Looked up once: a context attached to the panel later would not be connected here.
    if (DesignContext* context = DesignContext::of(&panel))
        connect(context, &DesignContext::changed, this, &ScratchpadRootView::refresh);
    refresh();
}

const ScratchpadLayout::Note* ScratchpadRootView::note() const
{
    // isHidden rather than isVisible: the note counts as shown even while the window itself is not
    // on screen.
    return m_note->isHidden() ? nullptr : &m_note->note();
}

void ScratchpadRootView::refresh()
{
    const double scale = m_model.scale();
    const Palette& palette = DesignContext::paletteFor(this);
    FloatingBand::Look look;
    look.scale = scale;
    look.text = m_strings.say("scratchpadTitle");
    look.font = Design::font(11 * scale, QFont::DemiBold, Design::FontDesign::monospaced);
    look.tracking = 11 * scale * 0.14;
    look.colour = &Palette::onBar;
    look.background = &Palette::bar;
    look.backgroundOpacity = &Palette::barOpacity;
    look.symbol = true;
    // The cross ends at 24 × scale at most (10 + 14), so a title starting at 30 × scale cannot run
    // into it.
    look.sidePadding = 30 * scale;
    look.height = ScratchpadLayout::bandHeight(scale);
    m_band->setLook(look);
    paintEditor(m_editor, palette);
    // The note gets its text and font before placeNote, which measures both.
    m_note->setNote(ScratchpadLayout::emptyNote(m_strings, m_model.writable(), palette, scale));
    m_note->setVisible(m_model.isEmpty());
    placeNote();
    chooseFooter();
    update();
}

void ScratchpadRootView::placeNote()
{
    const ScratchpadLayout::Note& note = m_note->note();
    const QRect area = m_editor.geometry();
    // At scale 1 the note has 15 on either side, so over an editor 420 wide it gets 390.
    const double width = std::max(0.0, area.width() - note.leading - note.trailing);
    const QFontMetricsF metrics(Design::font(note.fontSize, QFont::Normal));
    // The height of 10000 is just ample room; what counts is the height the wrapped text takes at
    // this width.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, note.text);
    m_note->setGeometry(
        QRectF(area.left() + note.leading, area.top() + note.top, width, bounds.height() + 2).toAlignedRect());
    m_note->raise();
}

void ScratchpadRootView::chooseFooter()
{
    const QString esc = QStringLiteral("esc");
    // A message takes the place of the fitting: the short hint goes with it whatever the width.
    if (const auto& message = m_model.message()) {
        m_footer->setContent(m_strings.say("scratchpadFooterShort"), esc, *message);
        return;
    }
    const QStringList steps =
        ScratchpadLayout::footerSteps(m_strings.say("scratchpadFooter"), m_strings.say("scratchpadFooterShort"));
    m_footer->setContent(ScratchpadLayout::fittingStep(steps, esc, width(), m_model.scale()), esc);
}

void ScratchpadRootView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    PanelSurface{palette.body, palette.bodyOpacity}.paint(painter, QRectF(rect()), BehindWindowBlur{});
}

void ScratchpadRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNote();
    // The hint depends on the width, so a wider window may win back clauses that a narrow one
    // dropped.
    chooseFooter();
}

bool ScratchpadRootView::event(QEvent* event)
{
    // The editor's place is known only once the layout ran.
    if (event->type() == QEvent::LayoutRequest) {
        const bool handled = QWidget::event(event);
        placeNote();
        return handled;
    }
    return QWidget::event(event);
}

} // namespace pelk
