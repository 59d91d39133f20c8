#include "app/Settings/WrappingCheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace pelk {

namespace {

constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingCheckBox::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

int WrappingCheckBox::indicatorSide() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return qRound(style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) * m_scale);
}

int WrappingCheckBox::textStart() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return indicatorSide() + qRound(style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this) * m_scale);
}

QRect WrappingCheckBox::textRect(int width) const
{
    const int start = textStart();
    return fontMetrics().boundingRect(QRect(start, 0, std::max(1, width - start), 100000), textFlags, text());
}

QSize WrappingCheckBox::sizeHint() const
{
    // One line when there is room for it.
    return {textStart() + fontMetrics().horizontalAdvance(text()) + 1, heightForWidth(QWIDGETSIZE_MAX)};
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    int word = 0;
    for (const QString& part : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, fontMetrics().horizontalAdvance(part));
    return {textStart() + std::min(word, 10 * fontMetrics().averageCharWidth()), heightForWidth(QWIDGETSIZE_MAX)};
}

int WrappingCheckBox::heightForWidth(int width) const { return std::max(indicatorSide(), textRect(width).height()); }

void WrappingCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int lineHeight = fontMetrics().height();
    const int side = indicatorSide();
    option.rect = QRect(0, std::max(0, (lineHeight - side) / 2), side, side);
    // Fusion fills the box with Base and rims it a shade darker than the
    // window: on a dark window that is a dark square on dark grey. The box
    // takes the buttons' fill and a rim lighter than the window instead.
    const QColor window = option.palette.color(QPalette::Window);
    if (window.lightness() < option.palette.color(QPalette::WindowText).lightness()) {
        option.palette.setColor(QPalette::Base, option.palette.color(QPalette::Button));
        // The style rims the box with the window's colour made 1.4 times darker.
        option.palette.setColor(QPalette::Window, option.palette.color(QPalette::PlaceholderText).lighter(140));
    }
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    const int start = textStart();
    style()->drawItemText(&painter, QRect(start, 0, width() - start, height()), textFlags, palette(), isEnabled(),
                          text(), foregroundRole());
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

} // namespace pelk
