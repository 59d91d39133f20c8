#pragma once

#include "core/Model/StashCard.h"
#include "core/Platform/Uuid.h"

#include <unordered_set>
#include <vector>

namespace pelk {

// Recognises the sample cards a user has left as they were seeded: a card
// counts when it is one of the recorded sample cards, carries only recorded
// sample files, and still matches one of the sample definitions in
// everything a user can see and edit, favourite marks aside.
namespace UntouchedSamples {

// Those of `cardIDs`, in their order, whose first card in `cards` is an
// untouched sample; an id appears at most as often as it was given.
std::vector<Uuid> find(const std::vector<Uuid>& cardIDs, const std::unordered_set<Uuid>& fileIDs,
                       const std::vector<const StashCard*>& cards);
std::vector<Uuid> find(const std::vector<Uuid>& cardIDs, const std::unordered_set<Uuid>& fileIDs,
                       const std::vector<StashCard>& cards);

// Equal title, subtitle, aliases, attachments (title, file name and type,
// in order) and fields (name, value, type, sensitivity, and links to the
// same position in each card's attachments); ids, sizes, dates and
// favourite marks are not compared. Texts compare as canonically equivalent.
bool sameSample(const StashCard& reference, const StashCard& candidate);

} // namespace UntouchedSamples

} // namespace pelk
