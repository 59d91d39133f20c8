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
class Strings;

// What the panel's root hands down to every view below it, beside the
// palette (which travels in the root's DesignContext). The composition root
// gives every service; the root fills in `performShortcut`. Everything here
// outlives the views.
struct HUDContext {
    MainQueue& queue;
    // The texts the views show.
    const Strings& strings;
    DesktopAppearance& appearance;
    HUDTooltip& tooltip;
    // The store's cards, scratch and trash, attachments and thumbnails.
    const Store& store;
    AppLock& lock;
    const Preferences& preferences;
    HUDOnboarding& onboarding;
    // Keeps one text selection among the rows' selectable texts.
    SelectableTextGroup& selectionGroup;
    // What attachment rows use: the running operations, the drag out of
    // the panel, and the pool thumbnails load on.
    AttachmentActivities& activities;
    DragOutContext& dragOut;
    QThreadPool& thumbnailPool;
    // The capture text read as a card, for the band's preview; without it
    // the preview shows the text's first line as its title.
    std::function<StashCard(const QString&)> captureParser = {};
    // Whether sync is set up: a file still arriving then shows as arriving.
    std::function<bool()> syncIsOn = {};
    // The settings' login-item rows with their key hints, for the tour's
    // last step, built at the panel's interface scale; none leaves the step
    // without them.
    std::function<QWidget*(double scale)> loginItemRows = {};
    // A compositor runs, so surfaces may let the desktop through.
    BehindWindowBlur blur = {};
    // Replays a clicked chord through the key tables.
    PerformShortcut performShortcut = {};
};

} // namespace pelk
