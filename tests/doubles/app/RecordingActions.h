#pragma once

#include "tests/doubles/app/CallRecord.h"

namespace pelk::test {

// One double made of the recording doubles of a few roles, all writing to
// one log, for a view that takes just those roles:
// RecordingActions<RecordingListActions, RecordingPanelActions>.
template <class... Roles> class RecordingActions final : public Roles... { };

} // namespace pelk::test
