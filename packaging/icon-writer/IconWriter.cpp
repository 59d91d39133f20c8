// Writes the application's icon for installation: <folder>/pelk.svg drawn
// through Qt's SVG generator, then <folder>/<n>x<n>/pelk.png for each size
// given, rendered from that SVG, so that every size shows the same picture.
#include "app/Design/Widgets/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <cstdio>

namespace {

constexpr int edge = 256;

bool writeSvg(const QString& path)
{
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(edge, edge));
    generator.setViewBox(QRect(0, 0, edge, edge));
    generator.setTitle(QStringLiteral("pelk"));
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    pelk::AppIcon::paint(painter, edge);
    return painter.end();
}

bool writePng(QSvgRenderer& svg, int pixels, const QString& path)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    // The generator and the renderer need the application's fonts and
    // screen; the build runs this on the offscreen platform.
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: pelk_icon_writer FOLDER [SIZE...]\n");
        return 2;
    }
    const QDir folder(arguments[1]);
    const QString svgPath = folder.filePath(QStringLiteral("pelk.svg"));
    if (!folder.mkpath(QStringLiteral(".")) || !writeSvg(svgPath)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    QSvgRenderer svg(svgPath);
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read back %s\n", qPrintable(svgPath));
        return 1;
    }
    for (const QString& size : arguments.mid(2)) {
        bool number = false;
        const int pixels = size.toInt(&number);
        const QString name = size + QLatin1Char('x') + size;
        const QString path = folder.filePath(name + QStringLiteral("/pelk.png"));
        if (!number || pixels <= 0 || !folder.mkpath(name) || !writePng(svg, pixels, path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
