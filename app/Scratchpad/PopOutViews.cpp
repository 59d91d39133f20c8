/*
 * Draws the pop-out's content as one column and keeps it in step with its model. The constructor
 * stacks the title band, name line, divider, gap, editor, find bar and footer, then calls refresh,
 * which runs again whenever the model or the design context reports a change. Refresh pushes the
 * scale, names and message down into the child widgets, which hold their own copies of the scale
 * and inset for painting. The root paints its surface beneath them, using the footer's position to
 * end the page.
 */
#include "app/Scratchpad/PopOutViews.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/BehindWindowBlur.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/HUD/FooterView.h"
#include "app/Scratchpad/PopOutModel.h"
#include "app/Scratchpad/ScratchpadLayout.h"
#include "app/Scratchpad/ScratchpadPanel.h"
#include "app/Scratchpad/ScratchpadViews.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace pelk {

// The field's name on one line, cut at the tail.
class FieldNameLine final : public QWidget {
public:
    explicit FieldNameLine(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // The height is the line's text height plus 10 above and 7 below, times the scale, rounded up
    // so the text isn't clipped. paintEvent takes the same 17 × s off again, so the two have to
    // change together.
    void setName(const QString& name, double scale)
    {
        m_name = name;
        m_scale = scale;
        const double s = scale;
        const QFontMetricsF metrics(Design::font(14 * s, QFont::Normal));
        setFixedHeight(int(std::ceil(10 * s + metrics.height() + 7 * s)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double s = m_scale;
        QPainter painter(this);
        const QFont font = Design::font(14 * s, QFont::Normal);
        painter.setFont(font);
        painter.setPen(toQColor(DesignContext::paletteFor(this).value));
        // 16 × s stays free on either side. A widget narrower than both margins gets a zero width
        // here rather than a negative one.
        const QRectF area(16 * s, 10 * s, std::max(0.0, width() - 32 * s), height() - 17 * s);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(m_name, Qt::ElideRight, area.width()));
    }

private:
    QString m_name;
    double m_scale = 1;
};

// One point of the divider colour, inset when the field-name line shows.
class PopOutDivider final : public QWidget {
public:
    explicit PopOutDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }
    void setInset(double inset)
    {
        m_inset = inset;
        update();
    }
    QRect line() const
    {
        const int inset = int(std::round(m_inset));
        return QRect(x() + inset, y(), std::max(0, width() - 2 * inset), 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int inset = int(std::round(m_inset));
        painter.fillRect(QRect(inset, 0, std::max(0, width() - 2 * inset), 1),
                         toQColor(DesignContext::paletteFor(this).divider));
    }

private:
    double m_inset = 0;
};

PopOutRootView::PopOutRootView(ScratchpadPanel& panel, PopOutModel& model, FloatingEditor& editor,
                               const Strings& strings, PerformShortcut perform)
    : QWidget(&panel)
    , m_model(model)
    , m_editor(editor)
    , m_strings(strings)
    , m_band(new FloatingBand(panel, this))
    , m_fieldLine(new FieldNameLine(this))
    , m_divider(new PopOutDivider(this))
    , m_valueGap(new QWidget(this))
    , m_footer(new FooterView(strings, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_band);
    column->addWidget(m_fieldLine);
    column->addWidget(m_divider);
    column->addWidget(m_valueGap);
    // As a child of this view the editor is deleted along with it, though the caller created it.
    editor.setParent(this);
    column->addWidget(&editor, 1);
    column->addWidget(new FindBar(editor, strings, model.scale(), this));
    column->addWidget(m_footer);
    m_footer->setPerformShortcut(std::move(perform));
    connect(&model, &PopOutModel::changed, this, &PopOutRootView::refresh);
    if (DesignContext* context = DesignContext::of(&panel))
        connect(context, &DesignContext::changed, this, &PopOutRootView::refresh);
    refresh();
}

// Asks isHidden, not isVisible, so a line that refresh has switched on is returned even before the
// panel itself is on screen.
QWidget* PopOutRootView::fieldLine() const { return m_fieldLine->isHidden() ? nullptr : m_fieldLine; }

QRect PopOutRootView::dividerRect() const { return m_divider->line(); }

void PopOutRootView::refresh()
{
    const double s = m_model.scale();
    FloatingBand::Look look;
    look.scale = s;
    look.text = m_model.cardName();
    look.font = Design::font(12.5 * s, QFont::Medium);
    look.colour = &Palette::value;
    look.sidePadding = bandSidePadding;
    look.height = ScratchpadLayout::bandHeight(s);
    m_band->setLook(look);
    const bool named = !m_model.fieldName().isEmpty();
    m_fieldLine->setVisible(named);
    m_fieldLine->setName(m_model.fieldName(), s);
    // 16 × s matches the left margin of the name above, so divider and name line up; without a
    // name the divider runs the full width.
    m_divider->setInset(named ? 16 * s : 0);
    m_valueGap->setFixedHeight(int(std::round(8 * s)));
    paintEditor(m_editor, DesignContext::paletteFor(this));
    m_footer->setContent(m_strings.say("popOutFooter"), QStringLiteral("esc"), m_model.message());
    update();
}

void PopOutRootView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    PanelSurface{palette.body, palette.bodyOpacity}.paint(painter, QRectF(rect()), BehindWindowBlur{});
    // The page behind the names and the value.
    const QRect page(0, 0, width(), m_footer->y());
    // Stops at the footer's top edge, so the footer keeps the plain surface painted just before.
    // The order matters, as this fill lies over that surface.
    painter.fillRect(page, toQColor(palette.linkBand));
}

} // namespace pelk
