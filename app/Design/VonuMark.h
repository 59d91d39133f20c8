#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace pelk {

// Where every line of the mark lies in a canvas, in canvas coordinates
// (y downwards). The widget only turns it into painter paths.
struct VonuMarkGeometry {
    // A quadratic curve from the previous point to `end`.
    struct Curve {
        QPointF control;
        QPointF end;
    };
    // One closed face outline: from `start` along 24 curves back to `start`.
    struct Face {
        QPointF start;
        std::array<Curve, 24> curves;
    };
    // The affine map of an eye's local plane onto the canvas: a local point
    // (p, q) lands at c + p·u + q·v, so the eye lies on the front face as
    // seen in perspective at its centre.
    struct EyeFrame {
        QPointF c;
        QPointF u;
        QPointF v;
        QPointF map(QPointF local) const { return c + local.x() * u + local.y() * v; }
    };

    // An open eye: the ellipse inscribed in this local rectangle, filled.
    static constexpr QRectF openEye{-0.055, -0.09, 0.11, 0.18};
    // A shut eye: the line between these local points, stroked.
    static constexpr QPointF shutFrom{-0.065, 0.01};
    static constexpr QPointF shutTo{0.065, 0.01};

    double lineWidth = 0;
    // Front, top, right side, in drawing order.
    std::array<Face, 3> faces;
    // Left eye, then right.
    std::array<EyeFrame, 2> eyes;
    bool eyesShut = false;

    QLineF shutLine(const EyeFrame& eye) const { return QLineF(eye.map(shutFrom), eye.map(shutTo)); }
};

// The application's mark: a block wider than tall, seen in perspective from
// above and from the right, with two eyes on its front face. The model space
// has the canvas's axes (x right, y down) plus z towards the viewer.
struct VonuMark {
    struct Point3 {
        double x;
        double y;
        double z;
    };

    // y of the block's middle, about which the view tilts.
    static constexpr double MID = -0.31;
    // y of the top face (the bottom face is at 0).
    static constexpr double Y0 = -0.62;
    // z of the back face (the front face is at 0.35).
    static constexpr double Z0 = -0.35;
    static constexpr Point3 A{-0.5, Y0, 0.35};
    static constexpr Point3 B{0.5, Y0, 0.35};
    static constexpr Point3 At{-0.5, Y0, Z0};
    static constexpr Point3 Bt{0.5, Y0, Z0};
    static constexpr Point3 Ct{0.5, 0, Z0};

    // The model point as seen: turned, tilted and in perspective.
    static QPointF project(double x, double y, double z);
    static QPointF project(Point3 p) { return project(p.x, p.y, p.z); }

    // The box around the projected block, worked out once.
    static const QRectF& bounds();
    // Height per unit of width, for callers that size the mark's frame.
    static double aspect();

    // The mark fitted and centred in `canvas`, half a line width inside
    // every edge; `blinking` draws the eyes shut.
    static VonuMarkGeometry layout(QSizeF canvas, double lineWidth, bool blinking);
};

} // namespace pelk
