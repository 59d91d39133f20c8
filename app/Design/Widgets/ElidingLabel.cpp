/*
 * Elides the text afresh from the current width at every paint, so a resize needs no stored
 * result.
 */
#include "app/Design/Widgets/ElidingLabel.h"

#include <QPainter>
#include <QStyle>

namespace pelk {

ElidingLabel::ElidingLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent), m_mode(mode)
{
    // With the width ignored, and a zero minimum below, a layout can shrink the label past its
    // text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidingLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QString ElidingLabel::shownText() const { return fontMetrics().elidedText(text(), m_mode, contentsRect().width()); }

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

} // namespace pelk
