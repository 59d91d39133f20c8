#pragma once

class QObject;

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which every core header reaches.
#ifndef Q_MOC_RUN
#include "app/HUD/State/DropActions.h"
#include "app/HUD/State/EditActions.h"
#include "app/HUD/State/FileActions.h"
#include "app/HUD/State/KeyActions.h"
#include "app/HUD/State/ListActions.h"
#include "app/HUD/State/LockActions.h"
#include "app/HUD/State/OnboardingActions.h"
#include "app/HUD/State/PanelActions.h"
#include "app/HUD/State/WatchActions.h"
#endif

namespace pelk {

// Everything the panel offers, one reference per role: the panel itself,
// the lock, the watches, the keys, the lists, files, editing, drops and the
// lessons. The controller hands it out; the key tables and the root view
// hold it whole and hand each view only the roles it uses, so that each is
// tested against a small recording double and none sees the controller's
// own wiring.
//
// Each role may be a different object. A callback that may outlive them
// holds `lifetime` as a QPointer and does nothing once it is gone. Main
// thread only.
struct HUDActions {
    PanelActions& panel;
    LockActions& lock;
    WatchActions& watch;
    KeyActions& keys;
    ListActions& list;
    FileActions& files;
    EditActions& edit;
    DropActions& drop;
    OnboardingActions& onboarding;
    // Ends with every role above.
    QObject& lifetime;

    using RowRange = ListActions::RowRange;
    using ClipboardClearing = ListActions::ClipboardClearing;
    static constexpr double flashSeconds = PanelActions::flashSeconds;
};

} // namespace pelk
