#pragma once

#include "app/HUD/State/HUDActions.h"
#include "app/HUD/State/QueryFieldEditor.h"
#include "tests/doubles/app/RecordingDropActions.h"
#include "tests/doubles/app/RecordingEditActions.h"
#include "tests/doubles/app/RecordingFileActions.h"
#include "tests/doubles/app/RecordingKeyActions.h"
#include "tests/doubles/app/RecordingListActions.h"
#include "tests/doubles/app/RecordingLockActions.h"
#include "tests/doubles/app/RecordingOnboardingActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"

namespace pelk::test {

// The whole controller, for what holds it whole (the key tables, the root
// view, the deferred callbacks): the recording double of every role, all
// writing to one log. A view that takes a few roles gets a double made of
// just those.
class RecordingHUDActions final : public QObject,
                                  public RecordingPanelActions,
                                  public RecordingLockActions,
                                  public RecordingWatchActions,
                                  public RecordingKeyActions,
                                  public RecordingListActions,
                                  public RecordingFileActions,
                                  public RecordingEditActions,
                                  public RecordingDropActions,
                                  public RecordingOnboardingActions {
public:
    // Every role is this double.
    operator HUDActions() { return {*this, *this, *this, *this, *this, *this, *this, *this, *this, *this}; }
};

} // namespace pelk::test
