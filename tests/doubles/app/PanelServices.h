#pragma once

#include "app/Platform/Linux/UnavailableLanguageModel.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/ClipboardService.h"
#include "app/Services/HotKeyRegistry.h"
#include "app/Design/PreviewPresenter.h"
#include "app/Services/PreviewBridge.h"

#include "tests/doubles/app/ManualHotKeyBackend.h"
#include "tests/doubles/app/MemorySystemClipboard.h"
#include "tests/doubles/app/NoRecentFiles.h"
#include "tests/doubles/app/QuietPanelSession.h"
#include "tests/doubles/app/RecordingDropPanels.h"

#include <memory>

namespace pelk::test {

// The desktop services the panel's controller and its roles take, as quiet
// stand-ins on the test's queue and clock: hot keys over a manual backend,
// the real attachment activities, a preview that makes no window, the real
// clipboard service over a clipboard in memory, drop panels that record, a
// session that stashes nothing, no recent files, and the model a Linux
// desktop has (none, saying so).
struct PanelServices {
    PanelServices(MainQueue& queue, const Clock& clock, const Strings& strings)
        : hotKeys(hotKeyBackend, queue), activities(queue, clock, strings), clipboard(systemClipboard, queue)
    {
        windowless.isAvailable = false;
    }

    ManualHotKeyBackend hotKeyBackend;
    HotKeyRegistry hotKeys;
    AttachmentActivities activities;
    PreviewBridge preview{[] { return std::unique_ptr<PreviewPresenter>(); }};
    MemorySystemClipboard systemClipboard;
    ClipboardService clipboard;
    RecordingDropPanels dropPanels;
    // Drop panels that can place no window, as on Wayland: drags reach only
    // the panel itself.
    RecordingDropPanels windowless;
    UnavailableLanguageModel languageModel;
    QuietPanelSession session;
    NoRecentFiles recentFiles;
};

} // namespace pelk::test
