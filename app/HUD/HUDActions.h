#pragma once

#include <QObject>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which every core header reaches; it reads only the class
// below, and the code it generates includes this header whole.
#ifndef Q_MOC_RUN
#include "app/HUD/DropActions.h"
#include "app/HUD/EditActions.h"
#include "app/HUD/FileActions.h"
#include "app/HUD/KeyActions.h"
#include "app/HUD/ListActions.h"
#include "app/HUD/LockActions.h"
#include "app/HUD/OnboardingActions.h"
#include "app/HUD/PanelActions.h"
#include "app/HUD/WatchActions.h"
#endif

namespace pelk {

// Everything the panel's controller offers, as the union of its roles:
// the panel itself, the lock, the watches, the keys, the lists, files,
// editing, drops and the lessons. The controller implements it; the key
// tables, the root view and the deferred callbacks hold it whole, every
// other view only the roles it uses, so that each is tested against a
// small recording double and none sees the controller's own wiring.
//
// The roles are virtual bases so that a double may be put together from
// one double per role. A callback that may outlive the controller holds it
// as a QPointer<HUDActions> and does nothing once it is gone. Main thread
// only.
class HUDActions : public QObject,
                   public virtual PanelActions,
                   public virtual LockActions,
                   public virtual WatchActions,
                   public virtual KeyActions,
                   public virtual ListActions,
                   public virtual FileActions,
                   public virtual EditActions,
                   public virtual DropActions,
                   public virtual OnboardingActions {
    Q_OBJECT

public:
    using QObject::QObject;
    ~HUDActions() override = default;
};

} // namespace pelk
