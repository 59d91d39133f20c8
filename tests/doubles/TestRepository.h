#pragma once

#include "core/Repository/CardRepository.h"
#include "tests/doubles/ManualClock.h"

#include <memory>

namespace pelk::test {

// The repository over a drawer queue as the application makes it: this
// build's plan, migrated with `clock`'s time, the clock shared with the plan.
inline Result<std::shared_ptr<CardRepository>> makeRepository(std::shared_ptr<DatabaseQueue> queue,
                                                              const Clock& clock = SystemClock::shared())
{
    return CardRepository::create(std::move(queue), VaultSchema::Plan::current(sharedClock(clock)),
                                  VaultMigration::Options{.now = clock.now(), .checkpoint = {}}, clock);
}

} // namespace pelk::test
