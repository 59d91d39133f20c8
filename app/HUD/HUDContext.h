#pragma once

#include "app/Design/Widgets/BehindWindowBlur.h"
#include "app/HUD/KeyHint.h"

#include "core/Model/StashCard.h"

#include <QString>

#include <functional>

class QThreadPool;

class QWidget;

namespace pelk {

class AppLock;
class AttachmentActivities;
class DragOutContext;
class DesktopAppearance;
class HUDOnboarding;
class HUDTooltip;
class MainQueue;
class Preferences;
class SelectableTextGroup;
class Store;

// What the panel's root hands down to every view below it, beside the
// palette (which travels in the root's DesignContext). The root fills in
// `performShortcut`; the composition root the rest. Every pointer may be
// null in tests, and each view leaves out what needs a missing one.
struct HUDContext {
    MainQueue* queue = nullptr;
    DesktopAppearance* appearance = nullptr;
    HUDTooltip* tooltip = nullptr;
    // The store's cards, scratch and trash, attachments and thumbnails.
    const Store* store = nullptr;
    AppLock* lock = nullptr;
    const Preferences* preferences = nullptr;
    HUDOnboarding* onboarding = nullptr;
    // Keeps one text selection among the rows' selectable texts.
    SelectableTextGroup* selectionGroup = nullptr;
    // The capture text read as a card, for the band's preview; without it
    // the preview shows the text's first line as its title.
    std::function<StashCard(const QString&)> captureParser;
    // What attachment rows use: the running operations, the drag out of
    // the panel, the pool thumbnails load on, and whether sync is set up.
    AttachmentActivities* activities = nullptr;
    DragOutContext* dragOut = nullptr;
    QThreadPool* thumbnailPool = nullptr;
    std::function<bool()> syncIsOn;
    // The settings' login-item rows with their key hints, for the tour's
    // last step, built at the panel's interface scale; none leaves the step
    // without them.
    std::function<QWidget*(double scale)> loginItemRows;
    // A compositor runs, so surfaces may let the desktop through.
    BehindWindowBlur blur;
    // Replays a clicked chord through the key tables.
    PerformShortcut performShortcut;
};

} // namespace pelk
