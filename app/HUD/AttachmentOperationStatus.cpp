/*
 * Shows one attachment operation as plain text and turns a click on the cancel text into a
 * callback. setStatus() stores the model, and sizing, painting and hit testing all measure that
 * same model, so they agree. Progress stands above cancel in one column, each centred in it, and a
 * failure follows to the right.
 */
#include "app/HUD/AttachmentOperationStatus.h"

#include "app/HUD/RowPainting.h"

#include "app/Design/Widgets/DesignContext.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pelk {

namespace {

double widthOf(const std::optional<RowText>& text) { return text ? RowPainting::textWidth(*text) : 0; }

} // namespace

AttachmentOperationStatus::AttachmentOperationStatus(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AttachmentOperationStatus::setStatus(const AttachmentOperationStatusModel& model, std::function<void()> cancel)
{
    m_model = model;
    m_cancel = std::move(cancel);
    setVisible(!m_model.isEmpty());
    updateGeometry();
    update();
}

double AttachmentOperationStatus::progressColumnWidth() const
{
    return std::max(widthOf(m_model.progress), widthOf(m_model.cancel));
}

QSize AttachmentOperationStatus::sizeHint() const
{
    if (m_model.isEmpty())
        return QSize(0, 0);
    const RowLook look = RowLook::of(this);
    const double line = RowPainting::lineHeight(look.style(10, TextWeight::regular, true));
    double width = progressColumnWidth();
    // The gap separates two texts and is left out for one: at scale 1 a column of 30 and a failure
    // of 50 give 92, a failure alone gives 50.
    if (m_model.failure)
        width += (width > 0 ? look.scaled(12) : 0) + widthOf(m_model.failure);
    // The 2 between the lines comes from paintEvent() and cancelRect(), which each keep their text
    // 1 away from the middle.
    const double height = m_model.cancel ? 2 * line + look.scaled(2) : line;
    // Rounding up and the spare 1 leave room for the text rects, which are 1 wider than the
    // measured text.
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(height)));
}

QRectF AttachmentOperationStatus::cancelRect() const
{
    // An empty rect contains no point, so without a cancel text no click reaches the callback.
    if (!m_model.cancel)
        return {};
    const double line = RowPainting::lineHeight(m_model.cancel->style);
    const double column = progressColumnWidth();
    const double w = widthOf(m_model.cancel);
    return QRectF((column - w) / 2, height() / 2.0 + RowLook::of(this).scaled(1), w + 1, line);
}

void AttachmentOperationStatus::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const RowLook look = RowLook::of(this);
    QPainter painter(this);
    const double column = progressColumnWidth();
    if (m_model.progress) {
        const double line = RowPainting::lineHeight(m_model.progress->style);
        const double w = widthOf(m_model.progress);
        // With a cancel line below, progress ends just above the middle; alone it is centred on
        // the full height.
        const double top = m_model.cancel ? height() / 2.0 - look.scaled(1) - line : (height() - line) / 2;
        RowPainting::paintText(painter, *m_model.progress, QRectF((column - w) / 2, top, w + 1, line), palette);
    }
    if (m_model.cancel)
        RowPainting::paintText(painter, *m_model.cancel, cancelRect(), palette);
    if (m_model.failure) {
        const double x = column > 0 ? column + look.scaled(12) : 0;
        RowPainting::paintText(painter, *m_model.failure, QRectF(x, 0, width() - x, height()), palette);
    }
}

void AttachmentOperationStatus::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && cancelRect().contains(event->position()) && m_cancel)
        m_cancel();
}

} // namespace pelk
