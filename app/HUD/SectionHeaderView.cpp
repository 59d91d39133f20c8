/*
 * Paints a section caption on one line: the title at the left, an optional trailing text at the
 * right and a thin rule in the gap. setHeader() replaces the model, and both sizeHint() and
 * paintEvent() read their measures from it.
 */
#include "app/HUD/SectionHeaderView.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"

#include <QPainter>

#include <cmath>

namespace pelk {

// The empty title gives the model a style, so the size hint works before setHeader() is called.
SectionHeaderView::SectionHeaderView(QWidget* parent)
    : QWidget(parent), m_model(SectionHeaderModel::make(RowLook::of(this), QString(), false, std::nullopt, 1))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SectionHeaderView::setHeader(const QString& title, bool isFirst, const std::optional<QString>& trailing,
                                  double trailingOpacity)
{
    m_model = SectionHeaderModel::make(RowLook::of(this), title, isFirst, trailing, trailingOpacity);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize SectionHeaderView::sizeHint() const
{
    const double line = RowPainting::lineHeight(m_model.title.style);
    // Rounded up so that a fractional line is not cut: 7 + 13.2 + 3 gives 24.
    return QSize(480, int(std::ceil(m_model.paddingTop + line + m_model.paddingBottom)));
}

void SectionHeaderView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    const double line = RowPainting::lineHeight(m_model.title.style);
    const QRectF band(m_model.paddingSide, m_model.paddingTop, width() - 2 * m_model.paddingSide, line);
    // The caption at its full width; the rule takes what is left.
    const double titleWidth = RowPainting::textWidth(m_model.title);
    RowPainting::paintText(painter, m_model.title, QRectF(band.left(), band.top(), titleWidth + 1, line), palette);
    double right = band.right();
    if (m_model.trailing) {
        const double w = RowPainting::textWidth(*m_model.trailing);
        RowPainting::paintText(painter, *m_model.trailing, QRectF(right - w, band.top(), w + 1, line), palette);
        // Space is taken whatever the opacity, so fading the trailing text does not move the rule.
        right -= w + m_model.spacing;
    }
    const double ruleLeft = band.left() + titleWidth + m_model.spacing;
    // At width 480 with side padding 12, spacing 8, a title of 80 and a trailing text of 40, the
    // rule runs from 100 to 420. Without room it is left out.
    if (right > ruleLeft) {
        QColor rule = toQColor(palette.*(m_model.rule));
        rule.setAlphaF(float(rule.alphaF() * m_model.ruleOpacity));
        painter.fillRect(QRectF(ruleLeft, std::round(band.center().y()), right - ruleLeft, 1), rule);
    }
}

} // namespace pelk
