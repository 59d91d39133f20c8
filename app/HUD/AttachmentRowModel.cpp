#include "app/HUD/AttachmentRowModel.h"

#include "app/Design/Strings.h"

namespace pelk {

AttachmentOperationStatusModel AttachmentOperationStatusModel::make(
    const std::optional<AttachmentActivityRegistry::Activity>& activity, const std::optional<QString>& failure,
    PaletteRole color)
{
    using RowLook::text;
    const TextStyle small = RowLook::style(10, TextWeight::regular, true);
    AttachmentOperationStatusModel m;
    if (activity) {
        m.progress = text(activity->ready ? Strings::say("attachmentReady")
                                          : Strings::attachmentProgress(activity->completed, activity->total),
                          small, color, 1, TextElide::none);
        if (!activity->ready)
            m.cancel = text(Strings::say("cancelAttachment"), small, color, 1, TextElide::none);
    }
    if (failure)
        m.failure = text(*failure, small, &Palette::footerHint, 1, TextElide::none);
    return m;
}

AttachmentRowModel AttachmentRowModel::make(const StashAttachment& attachment, const AttachmentRowInputs& in)
{
    using RowLook::scaled;
    using RowLook::style;
    using RowLook::text;
    AttachmentRowModel m;
    const bool selected = in.isSelected;
    m.plate = RowLook::plate(selected, in.isHovering);
    m.showsDivider = in.showsDivider;
    const bool large = in.largeImageThumbnail && attachment.isImage();
    m.thumbnail = large ? QSizeF(scaled(40), scaled(40)) : QSizeF(scaled(26), scaled(32));
    m.thumbnailRadius = scaled(large ? 5 : 3);
    m.thumbnailColumn = in.largeImageThumbnail ? scaled(40) : 0;
    m.fileName = text(QString::fromStdString(attachment.fileName), style(12.5),
                      selected ? &Palette::onSelection : &Palette::value);
    if (in.cardTitle)
        m.cardLine = text(*in.cardTitle, style(10, TextWeight::regular, true),
                          selected ? &Palette::onSelectionMuted : &Palette::rowSubtitle);
    const PaletteRole hintColor = selected ? &Palette::onSelectionMuted : &Palette::footerHint;
    m.status = AttachmentOperationStatusModel::make(in.activity, in.failure, hintColor);
    if (in.isMissing.value_or(false))
        m.missing = text(Strings::say(in.syncIsOn ? "fileArriving" : "fileMissing"),
                         style(10, TextWeight::regular, true), hintColor, 1, TextElide::none);
    else
        m.hint = RowLook::rowKeyHint(Strings::say("dragAndPreviewHint"), hintColor);
    if (in.hasDiscard && (in.isHovering || in.voiceOver || in.isDiscardArmed))
        m.trash = RowTrashButtonModel::make(selected, in.isDiscardArmed);
    m.takesPointer = !in.activity || in.activity->ready;
    return m;
}

} // namespace pelk
