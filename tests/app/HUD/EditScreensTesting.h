#pragma once

#include "tests/doubles/ManualMainQueue.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pelk::test {

// Puts `view` into `root` as the panel would and makes the window active,
// so that focus requests can land.
inline void showActive(QWidget& root, QWidget& view)
{
    root.resize(520, 700);
    view.setGeometry(0, 0, 520, 600);
    root.show();
    root.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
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
