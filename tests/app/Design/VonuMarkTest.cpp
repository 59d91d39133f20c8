#include "app/Design/VonuMark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vonuMarkTest {

using namespace pelk;

namespace {

// The box around every curve's control point: the samples along the edges,
// corners included, so the outline's line centres as projected.
QRectF outlineBox(const VonuMarkGeometry& geometry)
{
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = std::numeric_limits<double>::lowest();
    double bottom = right;
    for (const auto& face : geometry.faces) {
        for (const auto& curve : face.curves) {
            left = std::min(left, curve.control.x());
            right = std::max(right, curve.control.x());
            top = std::min(top, curve.control.y());
            bottom = std::max(bottom, curve.control.y());
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

double area(const VonuMarkGeometry::EyeFrame& eye) { return std::abs(eye.u.x() * eye.v.y() - eye.u.y() * eye.v.x()); }

} // namespace

TEST(VonuMarkTest, BoundsOfTheProjectedBlock)
{
    const QRectF box = VonuMark::bounds();
    EXPECT_NEAR(box.x(), -0.63588, 1e-4);
    EXPECT_NEAR(box.y(), -0.79740, 1e-4);
    EXPECT_NEAR(box.width(), 1.25983, 1e-4);
    EXPECT_NEAR(box.height(), 1.06520, 1e-4);
    EXPECT_NEAR(VonuMark::aspect(), 0.8455, 1e-4);
    // The tilt turns about the middle: a point there on the turning axis
    // stays put.
    EXPECT_NEAR(VonuMark::project(0, VonuMark::MID, 0).y(), VonuMark::MID, 1e-12);
}

TEST(VonuMarkTest, FitsCentredHalfALineInsideTheFrame)
{
    const VonuMarkGeometry mark = VonuMark::layout(QSizeF(20, 20), 1.2, false);
    const QRectF box = outlineBox(mark);
    EXPECT_NEAR(box.width(), 18.8, 1e-9);
    EXPECT_NEAR(box.height(), 15.9, 0.01);
    EXPECT_NEAR(box.center().x(), 10, 1e-9);
    EXPECT_NEAR(box.center().y(), 10, 1e-9);
    EXPECT_DOUBLE_EQ(mark.lineWidth, 1.2);
}

TEST(VonuMarkTest, AFrameOfTheMarksProportionsIsFilledBothWays)
{
    for (double width : {20.0, 100.0, 400.0}) {
        SCOPED_TRACE(width);
        const double line = 1.0;
        const QSizeF frame(width, width * VonuMark::aspect());
        const QRectF box = outlineBox(VonuMark::layout(frame, line, false));
        EXPECT_NEAR(box.height() / box.width(), VonuMark::aspect(), 1e-9);
        // Half a line from every edge, give or take the line's own share
        // of the proportions.
        EXPECT_NEAR(box.left(), line / 2, 0.1);
        EXPECT_NEAR(box.top(), line / 2, 0.1);
        EXPECT_NEAR(frame.width() - box.right(), line / 2, 0.1);
        EXPECT_NEAR(frame.height() - box.bottom(), line / 2, 0.1);
    }
}

TEST(VonuMarkTest, FacesAreClosedOutlines)
{
    const VonuMarkGeometry mark = VonuMark::layout(QSizeF(200, 170), 2, false);
    for (const auto& face : mark.faces) {
        EXPECT_EQ(face.curves.back().end, face.start);
        // Each curve ends halfway between its control point and the next.
        for (std::size_t j = 0; j + 1 < face.curves.size(); ++j)
            EXPECT_EQ(face.curves[j].end, (face.curves[j].control + face.curves[j + 1].control) / 2);
    }
}

TEST(VonuMarkTest, EyesSitOnTheFrontFaceTheRightOneNearer)
{
    const VonuMarkGeometry open = VonuMark::layout(QSizeF(200, 170), 2, false);
    const auto& [left, right] = open.eyes;
    EXPECT_FALSE(open.eyesShut);
    EXPECT_LT(left.c.x(), right.c.x());
    // Nearer the viewer, so larger on screen.
    EXPECT_GT(area(right), area(left));
    // Both inside the front face's outline.
    VonuMarkGeometry frontOnly = open;
    frontOnly.faces = {open.faces[0], open.faces[0], open.faces[0]};
    const QRectF front = outlineBox(frontOnly);
    for (const auto& eye : open.eyes)
        EXPECT_TRUE(front.contains(eye.c));

    const VonuMarkGeometry shut = VonuMark::layout(QSizeF(200, 170), 2, true);
    EXPECT_TRUE(shut.eyesShut);
    for (const auto& eye : shut.eyes) {
        const QLineF line = shut.shutLine(eye);
        // Just below where the eye's centre was.
        EXPECT_GT(line.center().y(), eye.c.y());
        EXPECT_LT(line.center().y(), eye.c.y() + 0.02 * std::hypot(eye.v.x(), eye.v.y()));
    }
}

} // namespace vonuMarkTest
