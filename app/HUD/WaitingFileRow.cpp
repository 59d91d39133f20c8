/*
 * Draws a waiting file as thumbnail, two lines of text and a remove mark, and handles clicks on
 * that mark. Only the thumbnail is a child widget; the rest is painted directly. removeRect is
 * worked out from the current size and shared by painting, hovering and clicking, so the mark is
 * drawn where it reacts. Measures are points scaled by the look given at construction.
 */
#include "app/HUD/WaitingFileRow.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/AttachmentThumbnail.h"
#include "app/HUD/RowPainting.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

RowText nameText(RowLook look, const PendingAttachment& pending)
{
    return RowLook::text(QString::fromStdString(pending.fileName), look.style(13), &Palette::value);
}

RowText removeText(RowLook look) { return RowPainting::removeGlyph(look); }

} // namespace

WaitingFileRow::WaitingFileRow(const Strings& strings, RowLook look, const PendingAttachment& pending,
                               std::function<void()> onRemove, std::optional<Thumbnails> thumbnails, QWidget* parent)
    : QWidget(parent), m_strings(strings), m_look(look), m_pending(pending), m_onRemove(std::move(onRemove))
{
    // Without tracking, Qt reports moves only while a button is held, and the mark could not react
    // to hovering.
    setMouseTracking(true);
    setAccessibleName(QString::fromStdString(pending.fileName));
    // Without thumbnails m_thumbnail stays null, which resizeEvent checks before placing it.
    if (thumbnails) {
        m_thumbnail = new AttachmentThumbnail(thumbnails->queue, thumbnails->pool, this);
        m_thumbnail->setThumbnails(std::move(thumbnails->cache));
        m_thumbnail->setThumbnailSize(QSizeF(m_look.scaled(26), m_look.scaled(32)));
        m_thumbnail->setCornerRadius(m_look.scaled(4));
        m_thumbnail->setPlaceholderLabel(std::nullopt);
        m_thumbnail->setMissing(false);
        m_thumbnail->setContentMode(AttachmentThumbnail::ContentMode::fill);
        m_thumbnail->setSource(ThumbnailSource{pending});
    }
}

QString WaitingFileRow::detail() const
{
    return m_strings.say("fileWaitsForSave",
                         m_strings.fileLabel(QString::fromStdString(m_pending.kindLabel()), m_pending.byteSize));
}

QSize WaitingFileRow::sizeHint() const
{
    const double texts = RowPainting::lineHeight(m_look.style(13)) + m_look.scaled(3)
                         + RowPainting::lineHeight(m_look.style(10, TextWeight::regular, true));
    const double remove = RowPainting::lineHeight(removeText(m_look).style) + 2 * m_look.scaled(6);
    // The tallest of the thumbnail, the two text lines and the padded mark sets the height; with 4
    // points above and below, a row at scale 1 is at least 40 high.
    const double content = std::max({m_look.scaled(32), texts, remove});
    return QSize(int(std::round(m_look.scaled(492))), int(std::ceil(content + 2 * m_look.scaled(4))));
}

QRectF WaitingFileRow::removeRect() const
{
    const RowText text = removeText(m_look);
    const double w = RowPainting::textWidth(text) + 2 * m_look.scaled(6);
    const double h = RowPainting::lineHeight(text.style) + 2 * m_look.scaled(6);
    // At scale 1, a mark 10 wide in a row of 492 becomes 22 wide with its padding and starts at
    // 462, leaving 8 points at the right edge.
    return QRectF(width() - m_look.scaled(8) - w, (height() - h) / 2, w, h);
}

void WaitingFileRow::resizeEvent(QResizeEvent*)
{
    // Centred by height: a row 40 high at scale 1 puts the 32-point thumbnail at 4 from the top.
    if (m_thumbnail)
        m_thumbnail->setGeometry(int(std::round(m_look.scaled(8))), int(std::round((height() - m_look.scaled(32)) / 2)),
                                 int(std::round(m_look.scaled(26))), int(std::round(m_look.scaled(32))));
}

void WaitingFileRow::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF remove = removeRect();
    // The text starts at 48 points at scale 1. The thumbnail's room is kept even when there is
    // none, so names line up across rows.
    const double left = m_look.scaled(8) + m_look.scaled(26) + m_look.scaled(14);
    const double right = remove.left() - m_look.scaled(14);
    const RowText name = nameText(m_look, m_pending);
    const RowText meta = RowLook::text(detail(), m_look.style(10, TextWeight::regular, true), &Palette::muted);
    const double nameH = RowPainting::lineHeight(name.style);
    const double metaH = RowPainting::lineHeight(meta.style);
    // Centres the two lines as one block: in a height of 40, lines of 16 and 12 with the gap of 3
    // start at 4.5, and the second at 23.5.
    const double top = (height() - nameH - m_look.scaled(3) - metaH) / 2;
    // In a very narrow row the right edge can fall left of the start, so the width is held at
    // zero.
    RowPainting::paintText(painter, name, QRectF(left, top, std::max(0.0, right - left), nameH), palette);
    RowPainting::paintText(painter, meta,
                           QRectF(left, top + nameH + m_look.scaled(3), std::max(0.0, right - left), metaH), palette);
    // Takes the padding off again, as removeRect includes it for clicking.
    RowPainting::paintRemoveGlyph(
        painter, m_look, remove.adjusted(m_look.scaled(6), m_look.scaled(6), -m_look.scaled(6), -m_look.scaled(6)),
        m_removeHovered, palette);
}

void WaitingFileRow::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = removeRect().contains(event->position());
    // Repaints only when the pointer crosses the mark's edge, not on each move.
    if (over != m_removeHovered) {
        m_removeHovered = over;
        update();
    }
}

void WaitingFileRow::leaveEvent(QEvent*)
{
    m_removeHovered = false;
    update();
}

void WaitingFileRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && removeRect().contains(event->position()) && m_onRemove) {
        // The callback may lead to this row being deleted, and m_onRemove with it, so a local copy
        // is called and no member is touched afterwards.
        const auto remove = m_onRemove;
        remove();
    }
}

} // namespace pelk
