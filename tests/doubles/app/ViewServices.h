#pragma once

#include "app/Design/Widgets/HUDTooltip.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/SelectableText.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutStarter.h"
#include "tests/doubles/app/ControllerParts.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/ManualOnboarding.h"

#include "core/Platform/Time.h"

#include <QThreadPool>

namespace pelk::test {

// What a test brings of its own to the services below.
struct ViewServicesOwn {
    const Store* store = nullptr;
    HUDOnboarding* onboarding = nullptr;
    AttachmentActivities* activities = nullptr;
    DragOutContext* dragOut = nullptr;
    QThreadPool* thumbnailPool = nullptr;
    HUDTooltip* tooltip = nullptr;
    DesktopAppearance* appearance = nullptr;
    const Preferences* preferences = nullptr;
};

// Every service a HUD view is handed, made quietly for a test: an empty
// store without a drawer, an unlocked app lock, lessons that are not shown,
// no intake, a drag out that never starts. A test that needs its own store,
// lessons or activities names them in `Own`; the rest come from here. The
// views say their texts through `strings`, the test's own.
class ViewServices : public ControllerParts {
public:
    ViewServices(MainQueue& mainQueue, const Strings& texts)
        : ControllerParts(mainQueue), queue(mainQueue), strings(texts)
    {
        onboarding.visible = false;
    }

    using Own = ViewServicesOwn;

    HUDContext context(Own own = {})
    {
        return HUDContext{.queue = queue,
                          .strings = strings,
                          .appearance = own.appearance ? *own.appearance : appearance,
                          .tooltip = own.tooltip ? *own.tooltip : tooltip,
                          .store = own.store ? *own.store : store,
                          .lock = lock,
                          .preferences = own.preferences ? *own.preferences : preferences,
                          .onboarding = own.onboarding ? *own.onboarding : onboarding,
                          .selectionGroup = selectionGroup,
                          .activities = own.activities ? *own.activities : activities,
                          .dragOut = own.dragOut ? *own.dragOut : dragOut,
                          .thumbnailPool = own.thumbnailPool ? *own.thumbnailPool : thumbnailPool};
    }

    struct NoDrag final : DragOutStarter {
        Qt::DropAction run(QWidget*, std::unique_ptr<DragOutMimeData>, const QImage&, QPoint) override
        {
            return Qt::IgnoreAction;
        }
    };

    MainQueue& queue;
    const Strings& strings;
    FixedAppearance appearance;
    HUDTooltip tooltip{queue, [](const QWidget*) { return std::optional<QRectF>(); }, false};
    Store store{SystemClock::shared(), strings};
    AppLock lock{session, preferences, strings, authenticator, queue};
    ManualOnboarding onboarding{preferences};
    SelectableTextGroup selectionGroup;
    AttachmentActivities activities{queue, SystemClock::shared(), strings};
    NoDrag starter;
    DragOutContext dragOut{queue, activities, starter};
    QThreadPool thumbnailPool;
};

} // namespace pelk::test
