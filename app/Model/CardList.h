#pragma once

#include "core/Model/StashCard.h"
#include "core/Model/TrashedCard.h"

#include <memory>
#include <vector>

namespace pelk {

// The store's lists are shared and immutable: an edit makes a new list that
// shares every unchanged card with the old one, so publishing a list never
// copies cards, and a reader may keep the list it was given for as long as
// it likes. Only a list no one but the store holds is changed in place.
using SharedCard = std::shared_ptr<const StashCard>;
using CardList = std::shared_ptr<const std::vector<SharedCard>>;
using SharedTrashedCard = std::shared_ptr<const TrashedCard>;
using TrashList = std::shared_ptr<const std::vector<SharedTrashedCard>>;

} // namespace pelk
