#pragma once

#include "app/HUD/ExternalFileRowModel.h"
#include "app/HUD/RowLook.h"
#include "app/Model/AttachmentActivityRegistry.h"

#include "core/Model/StashAttachment.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace pelk {

class Strings;

struct AttachmentRowInputs {
    bool isSelected = false;
    bool showsDivider = false;
    std::optional<QString> cardTitle;
    bool largeImageThumbnail = false;
    bool hasDiscard = false;
    bool isDiscardArmed = false;
    bool voiceOver = false;
    bool isHovering = false;
    std::optional<AttachmentActivityRegistry::Activity> activity;
    std::optional<QString> failure;
    // None while the drawer is locked (no store to ask).
    std::optional<bool> isMissing;
    bool syncIsOn = false;
};

// The status of one attachment operation: a percentage and a cancel
// button while it runs, a ready note when done, and a recent failure.
struct AttachmentOperationStatusModel {
    std::optional<RowText> progress;
    std::optional<RowText> cancel;
    std::optional<RowText> failure;

    static AttachmentOperationStatusModel make(const Strings& strings, RowLook look,
                                               const std::optional<AttachmentActivityRegistry::Activity>& activity,
                                               const std::optional<QString>& failure, PaletteRole color);
    bool isEmpty() const { return !progress && !failure; }
};

// One stored attachment as a list row, as plain data.
struct AttachmentRowModel {
    std::optional<PaletteRole> plate;
    bool showsDivider = false;
    QSizeF thumbnail;
    double thumbnailRadius = 0;
    double thumbnailColumn = 0; // 0: the thumbnail's own width
    RowText fileName;
    std::optional<RowText> cardLine;
    AttachmentOperationStatusModel status;
    // A missing file says so; else the drag-and-preview hint.
    std::optional<RowText> missing;
    std::optional<RowKeyHintModel> hint;
    std::optional<RowTrashButtonModel> trash;
    // Drag-out and clicks are off while an operation runs.
    bool takesPointer = true;

    static AttachmentRowModel make(const Strings& strings, RowLook look, const StashAttachment& attachment,
                                   const AttachmentRowInputs& inputs);
};

} // namespace pelk
