#include "app/Design/VonuMark.h"

#include <algorithm>
#include <limits>

namespace pelk {

namespace {

// The turn about the vertical axis (0.54 rad) and the tilt about the
// horizontal one (0.47 rad), as exact cosines and sines so that every build
// draws the same mark.
constexpr double cosTurn = 0.8577086813638242;
constexpr double sinTurn = 0.5141359916531132;
constexpr double cosTilt = 0.891568288195329;
constexpr double sinTilt = 0.4528862853790683;
constexpr double viewingDistance = 4.2;

constexpr double frontZ = 0.35;
constexpr double eyeY = VonuMark::Y0 + 0.3472;
constexpr std::array<double, 2> eyeXs{-0.15, 0.11};

using Point3 = VonuMark::Point3;

constexpr Point3 lerp(Point3 a, Point3 b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

QRectF computeBounds()
{
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = std::numeric_limits<double>::lowest();
    double bottom = right;
    for (double x : {-0.5, 0.5}) {
        for (double y : {VonuMark::Y0, 0.0}) {
            for (double z : {VonuMark::Z0, frontZ}) {
                const QPointF p = VonuMark::project(x, y, z);
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Maps model points onto the canvas: scaled to fit less half a line width on
// every side, and centred.
struct CanvasMap {
    QSizeF canvas;
    double scale;
    QPointF centre;

    QPointF operator()(Point3 p) const
    {
        const QPointF projected = VonuMark::project(p);
        return QPointF(canvas.width() / 2 + scale * (projected.x() - centre.x()),
                       canvas.height() / 2 + scale * (projected.y() - centre.y()));
    }
};

// Six samples per edge, joined by quadratic curves through the midpoints:
// straight along an edge, rounded at each corner.
VonuMarkGeometry::Face outline(const std::array<Point3, 4>& corners, const CanvasMap& map)
{
    std::array<QPointF, 24> q;
    for (std::size_t edge = 0; edge < 4; ++edge) {
        const Point3 from = corners[edge];
        const Point3 to = corners[(edge + 1) % 4];
        for (std::size_t step = 0; step < 6; ++step)
            q[edge * 6 + step] = map(lerp(from, to, double(step) / 6));
    }
    VonuMarkGeometry::Face face;
    face.start = (q[23] + q[0]) / 2;
    for (std::size_t j = 0; j < 24; ++j)
        face.curves[j] = {q[j], (q[j] + q[(j + 1) % 24]) / 2};
    return face;
}

} // namespace

QPointF VonuMark::project(double x, double y, double z)
{
    const double turnedX = x * cosTurn - z * sinTurn;
    const double turnedZ = x * sinTurn + z * cosTurn;
    const double r = y - MID;
    const double tiltedY = r * cosTilt + turnedZ * sinTilt;
    const double depth = turnedZ * cosTilt - r * sinTilt;
    const double s = viewingDistance / (viewingDistance - depth);
    return QPointF(turnedX * s, MID + tiltedY * s);
}

const QRectF& VonuMark::bounds()
{
    static const QRectF box = computeBounds();
    return box;
}

double VonuMark::aspect()
{
    static const double value = bounds().height() / bounds().width();
    return value;
}

VonuMarkGeometry VonuMark::layout(QSizeF canvas, double lineWidth, bool blinking)
{
    const QRectF& box = bounds();
    const double scale =
        std::min((canvas.width() - lineWidth) / box.width(), (canvas.height() - lineWidth) / box.height());
    const CanvasMap map{canvas, scale, box.center()};

    const Point3 frontBottomRight{0.5, 0, frontZ};
    const Point3 frontBottomLeft{-0.5, 0, frontZ};

    VonuMarkGeometry geometry;
    geometry.lineWidth = lineWidth;
    geometry.eyesShut = blinking;
    geometry.faces = {
        outline({A, B, frontBottomRight, frontBottomLeft}, map),
        outline({A, At, Bt, B}, map),
        outline({B, Bt, Ct, frontBottomRight}, map),
    };
    // The eye's axes are the canvas's image of a small step along x and y
    // on the front face, so the eye takes the perspective at its centre.
    constexpr double step = 0.01;
    for (std::size_t i = 0; i < eyeXs.size(); ++i) {
        const double x = eyeXs[i];
        const QPointF c = map({x, eyeY, frontZ});
        geometry.eyes[i] = {c, (map({x + step, eyeY, frontZ}) - c) / step, (map({x, eyeY + step, frontZ}) - c) / step};
    }
    return geometry;
}

} // namespace pelk
