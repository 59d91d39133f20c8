#pragma once

#include "core/Model/StashCard.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

namespace pelk {

// A card in the trash, moved there at `deletedAt`.
struct TrashedCard {
    StashCard card{};
    Date deletedAt{};

    const Uuid& id() const { return card.id; }

    friend bool operator==(const TrashedCard&, const TrashedCard&) = default;
};

} // namespace pelk
