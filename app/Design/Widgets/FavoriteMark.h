#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace pelk {

// The filled star that marks a favourite: a five-pointed star of the size of
// an 11-point symbol at the interface scale, in the colour its user gives.
class FavoriteMark : public QWidget {
    Q_OBJECT

public:
    explicit FavoriteMark(QColor colour, QWidget* parent = nullptr);
    void setColour(QColor colour);
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

    // The star's side at `scale`.
    static double side(double scale) { return 11 * scale; }
    // Paints the star centred in `box`.
    static void paint(QPainter& painter, QRectF box, QColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

} // namespace pelk
