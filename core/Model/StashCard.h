#pragma once

#include "core/Model/StashAttachment.h"
#include "core/Model/StashField.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// One card. Identified by `id`. The equality compares every member; the
// repository and views compare only the members they care about.
struct StashCard {
    Uuid id = Uuid::random();
    std::string title{};
    std::optional<std::string> subtitle{};
    bool isFavorite = false;
    std::vector<std::string> aliases{};         // other names search finds the card by
    std::vector<StashField> fields{};           // in display order
    std::vector<StashAttachment> attachments{}; // in display order
    Date createdAt{};                           // set by whoever makes the card, from its clock

    // The fixed identifier of the scratch card,
    // "B1E5B1E5-0000-4000-8000-5C2A7C400001".
    static const Uuid& scratchID();

    bool isScratch() const { return id == scratchID(); }
    bool hasSensitiveField() const;
    // The fields with `isFavorite`, in field order.
    std::vector<StashField> favoriteFields() const;
    // The first field with this id.
    std::optional<StashField> field(const Uuid& fieldID) const;
    // The one image of a card that holds nothing else (no fields, exactly one
    // attachment, an image); views show such a card as that image. Never for
    // the scratch card.
    std::optional<StashAttachment> soleImage() const;

    friend bool operator==(const StashCard&, const StashCard&) = default;
};

} // namespace pelk
