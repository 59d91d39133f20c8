#pragma once

#include "app/Design/Strings.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/State/HUDState.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/FixedAppearance.h"
#include "tests/doubles/app/RecordingHUDActions.h"
#include "tests/doubles/app/ViewServices.h"

#include <QWidget>

namespace pelk::test {

// What a HUD root view needs, revealed on the search screen whose body is a
// blank of the given height: the panel's real content for screenshots and
// benchmarks. Outlives every view it makes.
struct BlankRootView {
    explicit BlankRootView(int bodyHeight, double scale = 1.0)
        : state(queue, HUDState::Presentation{QStringLiteral("Alt+Space"), scale, AppLanguage::english})
    {
        state.setPanelRevealed(true);
        state.setScreen(HUDScreen::search);
        factory.add(HUDScreen::search, [bodyHeight](const HUDScreenFactory::Request& request) {
            auto* body = new QWidget(request.parent);
            body->setFixedHeight(bodyHeight);
            return body;
        });
    }

    HUDRootView* make()
    {
        return new HUDRootView(state, actions, factory, services.context({.appearance = &appearance}));
    }

    ManualMainQueue queue;
    FixedAppearance appearance;
    Strings strings{AppLanguage::english};
    ViewServices services{queue, strings};
    HUDState state;
    RecordingHUDActions actions;
    HUDScreenFactory factory;
};

} // namespace pelk::test
