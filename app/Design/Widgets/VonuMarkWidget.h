#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace pelk {

class Strings;

// The application's mark, drawn as rounded outlines in one colour, filling
// the widget; the eyes open, or shut while `blinking`. The widget is not
// opaque: what lies behind shows around the lines.
class VonuMarkWidget : public QWidget {
    Q_OBJECT
public:
    // `strings` names the mark for accessibility and must outlive it.
    explicit VonuMarkWidget(const Strings& strings, QWidget* parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(QColor colour);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    bool isBlinking() const { return m_blinking; }
    void setBlinking(bool blinking);

    // Keeps the mark's own proportions when a layout asks.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Draws the mark into a canvas of `size` at the painter's origin.
    static void paint(QPainter& painter, QSizeF size, QColor colour, double lineWidth, bool blinking);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const Strings& m_strings;
    QColor m_colour = Qt::black;
    double m_lineWidth = 1.0;
    bool m_blinking = false;
    // The mark as last drawn, at the size, colour, line width, eyes and
    // pixel ratio it was drawn with: the panel's band repaints it with
    // every change of the panel, and stroking its curves cost more than
    // the rest of the band.
    QPixmap m_drawn;
    struct DrawnAs {
        QSize size;
        QColor colour;
        double lineWidth = 0;
        bool blinking = false;
        double ratio = 0;
        bool operator==(const DrawnAs&) const = default;
    } m_drawnAs;
};

} // namespace pelk
