/*
 * Turns named SVG outlines into icons in a colour chosen by the caller. icon() looks the name up
 * in a fixed table, wraps the outline in an SVG root that carries the stroke, and renders it at
 * several sizes, once for the normal mode and once more if a selected colour is given.
 */
#include "app/Settings/SettingsIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <map>

namespace pelk::SettingsIcons {

namespace {

// 24 × 24 outlines in "currentColor", replaced by the asked colour.
const std::map<QString, const char*>& symbols()
{
    // Built on first use and then shared by has() and icon().
    static const std::map<QString, const char*> table{
        {QStringLiteral("gearshape"),
         R"(<circle cx="12" cy="12" r="3.2"/><path d="M12 2.8l1.6 2.4 2.8-.7.7 2.8 2.4 1.6-1.2 2.6 1.2 2.6-2.4 1.6-.7 2.8-2.8-.7L12 21.2l-1.6-2.4-2.8.7-.7-2.8-2.4-1.6L5.7 12 4.5 9.4l2.4-1.6.7-2.8 2.8.7z"/>)"},
        {QStringLiteral("paintbrush"),
         R"(<path d="M20 3.5L10.5 13"/><path d="M20.5 3c-3 2.2-7.6 6.6-9.2 9.2l1.5 1.5C15.4 12.1 19.8 7.5 21 4.5z"/><path d="M9.8 13.6c-2 0-3.3 1.4-3.3 3.2 0 1.3-.7 2.2-2 2.7 3.8 1.3 7.8.2 7.8-3.6z"/>)"},
        {QStringLiteral("folder"),
         R"(<path d="M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2h8.5A1.5 1.5 0 0 1 21 8.5v9A1.5 1.5 0 0 1 19.5 19h-15A1.5 1.5 0 0 1 3 17.5z"/><path d="M3 10h18"/>)"},
        {QStringLiteral("lock"),
         R"(<rect x="5" y="10.5" width="14" height="10" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>)"},
        {QStringLiteral("arrow.counterclockwise"),
         R"(<path d="M5.5 12a6.5 6.5 0 1 0 2-4.7"/><path d="M7.8 3.2L7.4 7.5 11.6 8"/>)"},
    };
    return table;
}

} // namespace

bool has(const QString& name) { return symbols().contains(name); }

QIcon icon(const QString& name, const QColor& colour, const std::optional<QColor>& selected)
{
    const auto found = symbols().find(name);
    // An unknown name gives a null icon; has() tells beforehand.
    if (found == symbols().end())
        return {};
    QIcon result;
    const auto draw = [&](const QColor& stroke, QIcon::Mode mode) {
        // The outlines name no stroke of their own and inherit the root's. QColor::name() writes
        // #rrggbb, so any transparency in the colour is dropped.
        const QString svg =
            QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="%1" )"
                           R"(stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">%2</svg>)")
                .arg(stroke.name(), QString::fromUtf8(found->second));
        QSvgRenderer renderer(svg.toUtf8());
        // The 24-unit view box is stretched to each size, so the 1.7 stroke is 3.4 pixels wide at
        // 48.
        for (int size : {16, 24, 32, 48}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            // Painting must end before the pixmap is handed on.
            painter.end();
            result.addPixmap(pixmap, mode);
        }
    };
    draw(colour, QIcon::Normal);
    // Without this colour, QIcon derives the selected look from the normal pixmaps.
    if (selected)
        draw(*selected, QIcon::Selected);
    return result;
}

} // namespace pelk::SettingsIcons
