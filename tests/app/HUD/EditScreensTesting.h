#pragma once

#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/CaptureScreenView.h"
#include "app/HUD/EditScreenView.h"
#include "tests/doubles/ManualMainQueue.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <type_traits>

namespace pelk::test {

// Puts `view` into `root` as the panel would and makes the window active,
// so that focus requests can land.
inline void showActive(QWidget& root, QWidget& view)
{
    root.resize(520, 700);
    view.setGeometry(0, 0, 520, 600);
    // An earlier test's pointer would hover whatever row shows under it.
    QCursor::setPos(-1000, -1000);
    root.show();
    root.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
}

// Makes one of the two screens with the roles it takes, all played by
// `actions`: the capture screen edits, the editor also copies and marks
// favourites.
template <class View, class Actions>
View* makeEditScreen(HUDState& state, Actions& actions, const HUDContext& context, QWidget* parent)
{
    if constexpr (std::is_same_v<View, CaptureScreenView>)
        return new View(state, actions, actions, context, parent);
    else
        return new View(state, actions, actions, actions, context, parent);
}

// The same over the real controller, whose roles are objects of their own.
template <class View>
View* makeEditScreen(HUDState& state, HUDController& hud, const HUDContext& context, QWidget* parent)
{
    const HUDActions roles = hud.actions();
    if constexpr (std::is_same_v<View, CaptureScreenView>)
        return new View(state, roles.edit, roles.watch, context, parent);
    else
        return new View(state, roles.edit, roles.list, roles.watch, context, parent);
}

// Runs posted events and the queue's work until both rest: focus requests,
// height reports and what they set off.
inline void settleScreens(ManualMainQueue& queue)
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        queue.runUntilIdle();
    }
}

} // namespace pelk::test
