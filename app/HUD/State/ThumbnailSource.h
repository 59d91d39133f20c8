#pragma once

#include "core/Model/PendingAttachment.h"
#include "core/Model/StashAttachment.h"

#include <QString>

#include <variant>

namespace pelk {

// What a thumbnail shows: an attachment kept in the drawer, or a file
// waiting to be saved.
struct ThumbnailSource {
    std::variant<StashAttachment, PendingAttachment> value;

    // The attachment's id, or the waiting file's path.
    QString identity() const;
};

} // namespace pelk
