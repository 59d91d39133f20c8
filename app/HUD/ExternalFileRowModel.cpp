/*
 * Builds the plain data that a recent file's row is painted from: texts with style and colour,
 * scaled sizes and the plate. The row model depends on selection, hover and scale, so a change in
 * one of them calls for a new model. The trash button's model is derived separately, from the
 * shared trash action of RowLook.
 */
#include "app/HUD/ExternalFileRowModel.h"

#include "app/Design/Strings.h"
#include "app/Model/RecentFile.h"

namespace pelk {

ExternalFileRowModel ExternalFileRowModel::make(const Strings& strings, RowLook look, const RecentFile& file,
                                                bool isSelected, bool isHovering)
{
    ExternalFileRowModel m;
    m.name = RowLook::text(file.name, look.style(12.5), isSelected ? &Palette::onSelection : &Palette::value, 1,
                           TextElide::middle);
    // Only the last directory of the path is kept: "/home/docs/a.txt" gives "docs". A file
    // directly under the root gives an empty text, because "/" has no filename part.
    const QString folder = QString::fromStdString(file.url.parent_path().filename().string());
    m.folder = RowLook::text(folder, look.style(10, TextWeight::regular, true),
                             isSelected ? &Palette::onSelectionMuted : &Palette::rowSubtitle, 1, TextElide::none);
    // Exactly one of the two open marks gets set, and the view relies on that when it reserves
    // room at the trailing edge.
    if (isSelected) {
        m.openHint = look.keyHint(strings.say("openHint"), &Palette::hintOnSelection);
    } else {
        m.openGlyph = RowLook::text(QStringLiteral("↗"), look.style(16, TextWeight::regular, true), &Palette::copyGlyph,
                                    1, TextElide::none);
        m.openGlyphDrop = look.scaled(1.5);
    }
    m.iconSize = look.scaled(18);
    m.spacing = look.scaled(10);
    m.paddingSide = look.scaled(12);
    m.paddingVertical = look.scaled(6);
    m.plate = RowLook::plate(isSelected, isHovering);
    return m;
}

RowTrashButtonModel RowTrashButtonModel::make(const Strings& strings, bool isSelected, bool isArmed)
{
    const RowActionModel look = RowLook::trashAction(strings, isArmed);
    RowTrashButtonModel m;
    // The action's own tint wins; the selection affects the colour only when the action brings
    // none.
    m.color = look.tint.value_or(RowLook::muted(isSelected));
    m.plate = look.plate;
    m.help = look.help;
    m.label = look.label;
    return m;
}

} // namespace pelk
