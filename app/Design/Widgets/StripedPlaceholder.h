#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace pelk {

struct Palette;

// The stand-in of a picture not (yet) shown: diagonal stripes rising at
// 45°, 8 points apart and 4 wide, with an optional label at the bottom.
class StripedPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit StripedPlaceholder(QWidget* parent = nullptr);

    void setLabel(const std::optional<QString>& label);

    // Where the stripes of a w × h area start along the bottom edge: from
    // −h by the spacing at interface scale `scale` while below w.
    static std::vector<double> stripeStarts(double width, double height, double scale);
    static void paint(QPainter& painter, QRectF rect, const std::optional<QString>& label, const Palette& palette,
                      double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_label;
};

} // namespace pelk
