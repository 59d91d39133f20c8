#pragma once

#include "app/Design/Palette.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <vector>

class QPainter;

namespace pelk {

// The shadow under the panel's body: the body's outline moved down by the
// palette's drop, blurred by its radius, with the outline itself cleared so
// that a translucent body is not darkened by its own shadow. It reaches
// `reach` beside and below the body and never above it.
//
// Away from the corners the shadow is the same all along each side, so it
// is made once per look as corner and edge pieces (a nine-patch, as window
// decorations draw theirs) and drawn for any body by stretching the edges:
// a new body size makes nothing, whatever its area. Only a body shorter
// than the pieces themselves is made whole, and that costs no more than
// the pieces do.
class PanelBodyShadow {
public:
    struct Look {
        Rgba colour;
        double radius = 0;
        double drop = 0;
        // The interface size (the body's corners) and the device's pixels
        // per point.
        double scale = 1;
        double pixelRatio = 1;

        friend bool operator==(const Look&, const Look&) = default;
    };
    static Look lookOf(const Palette& palette, double scale, double pixelRatio);

    // How far the shadow reaches beside and below the body, in points.
    static double reach(const Look& look);
    // The whole shadow of a body of `body` points, at the look's pixel
    // ratio; its top-left corner lies `reach` left of the body's.
    static QImage render(const Look& look, QSizeF body);

    // Draws the shadow of the body at `body` in the painter's coordinates,
    // at the painter's device's pixel ratio.
    void paint(QPainter& painter, QRectF body, Look look);

    // How many images were made, and how many pixels they held.
    int builds() const { return m_builds; }
    long long builtPixels() const { return m_builtPixels; }

private:
    struct Pieces {
        Look look;
        // The body's fraction of a device pixel past whole pixels, which
        // the pieces keep so their edges fall where the body's do.
        int widthFraction = 0;
        int heightFraction = 0;
        // A body too small for the pieces is made whole, for its size.
        QSizeF whole;
        QImage image;
        // The column and row stretched along the sides, in device pixels.
        int middleColumn = 0;
        int middleRow = 0;
        // Which parts of the middle column (above, on and below the middle
        // row) are clear, as inside the body: those are not drawn.
        std::array<bool, 3> clearMiddle{};
    };
    const Pieces& piecesFor(const Look& look, QSizeF body);

    std::vector<Pieces> m_pieces;
    int m_builds = 0;
    long long m_builtPixels = 0;
};

} // namespace pelk
