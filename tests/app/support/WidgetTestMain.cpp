// main() of the widget tests: a QApplication on the offscreen platform with
// one known font and a device pixel ratio of 1, so that sizes and pixels are
// the same on every machine.
#include "tests/app/support/TestProgramEnd.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    ::setenv("QT_SCALE_FACTOR", "1", 1);
    ::setenv("QT_FONT_DPI", "96", 1);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // After the thumbnail loads.
    pelk::test::finishTestProgram();
    return failed;
}
