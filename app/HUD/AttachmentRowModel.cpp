/*
 * Turns an attachment and the state of its row into plain data that a view can measure and paint.
 * Texts, sizes and visibility are settled here without a widget, while colours stay palette
 * members that are looked up at painting. The row model contains the status model and hands it the
 * hint colour that suits the selection.
 */
#include "app/HUD/AttachmentRowModel.h"

#include "app/Design/Strings.h"

namespace pelk {

AttachmentOperationStatusModel
AttachmentOperationStatusModel::make(const Strings& strings, RowLook look,
                                     const std::optional<AttachmentActivityRegistry::Activity>& activity,
                                     const std::optional<QString>& failure, PaletteRole color)
{
    const TextStyle small = look.style(10, TextWeight::regular, true);
    AttachmentOperationStatusModel m;
    if (activity) {
        m.progress = RowLook::text(activity->ready ? strings.say("attachmentReady")
                                                   : strings.attachmentProgress(activity->completed, activity->total),
                                   small, color, 1, TextElide::none);
        // A ready activity keeps its note but has nothing left to cancel.
        if (!activity->ready)
            m.cancel = RowLook::text(strings.say("cancelAttachment"), small, color, 1, TextElide::none);
    }
    if (failure)
        m.failure = RowLook::text(*failure, small, &Palette::footerHint, 1, TextElide::none);
    return m;
}

AttachmentRowModel AttachmentRowModel::make(const Strings& strings, RowLook look, const StashAttachment& attachment,
                                            const AttachmentRowInputs& in)
{
    AttachmentRowModel m;
    const bool selected = in.isSelected;
    m.plate = RowLook::plate(selected, in.isHovering);
    m.showsDivider = in.showsDivider;
    // Only images grow to 40 by 40; other files in the same list keep 26 by 32.
    const bool large = in.largeImageThumbnail && attachment.isImage();
    m.thumbnail = large ? QSizeF(look.scaled(40), look.scaled(40)) : QSizeF(look.scaled(26), look.scaled(32));
    m.thumbnailRadius = look.scaled(large ? 5 : 3);
    // Follows the list's setting and not this file, so names line up: at scale 1 a 26 wide
    // thumbnail stands 7 in from either side of the 40 wide column.
    m.thumbnailColumn = in.largeImageThumbnail ? look.scaled(40) : 0;
    m.fileName = RowLook::text(QString::fromStdString(attachment.fileName), look.style(12.5),
                               selected ? &Palette::onSelection : &Palette::value);
    if (in.cardTitle)
        m.cardLine = RowLook::text(*in.cardTitle, look.style(10, TextWeight::regular, true),
                                   selected ? &Palette::onSelectionMuted : &Palette::rowSubtitle);
    const PaletteRole hintColor = selected ? &Palette::onSelectionMuted : &Palette::footerHint;
    m.status = AttachmentOperationStatusModel::make(strings, look, in.activity, in.failure, hintColor);
    // An unknown state counts as present, so a row without a store to ask shows the hint.
    if (in.isMissing.value_or(false))
        m.missing = RowLook::text(strings.say(in.syncIsOn ? "fileArriving" : "fileMissing"),
                                  look.style(10, TextWeight::regular, true), hintColor, 1, TextElide::none);
    else
        m.hint = look.rowKeyHint(strings.say("dragAndPreviewHint"), hintColor);
    // Arming keeps the button up after the pointer has left, and a screen reader gets it without
    // hovering.
    if (in.hasDiscard && (in.isHovering || in.voiceOver || in.isDiscardArmed))
        m.trash = RowTrashButtonModel::make(strings, selected, in.isDiscardArmed);
    // A ready activity still shows its note but no longer blocks the row.
    m.takesPointer = !in.activity || in.activity->ready;
    return m;
}

} // namespace pelk
