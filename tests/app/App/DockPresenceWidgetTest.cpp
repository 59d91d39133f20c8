/*
 * Checks how DockPresence derives the activation policy from the open windows: regular while a
 * standing window is visible, accessory otherwise. refresh() leaves the decision to the main
 * queue, so a test has to run the queue before the policy can change. The rules about windows are
 * in static functions, which are tested directly on real widgets without the queue.
 */
#include "app/App/DockPresence.h"

#include "tests/doubles/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <memory>

namespace dockPresenceWidgetTest {

using namespace pelk;
using namespace pelk::test;
using Policy = ActivationPolicy::Policy;

namespace {

// Counts each set(), even one that repeats the current value, so a needless call shows up in the
// count.
struct CountingPolicy final : ActivationPolicy {
    Policy policy = Policy::accessory;
    int sets = 0;
    Policy current() const override { return policy; }
    void set(Policy p) override
    {
        policy = p;
        ++sets;
    }
};

struct Fixture {
    ManualMainQueue queue;
    CountingPolicy policy;
    std::vector<QWidget*> windows;
    std::optional<std::vector<std::uint64_t>> stacking;
    // Declared last because it is given queue and policy and its callbacks read windows and
    // stacking through this; members are built in declaration order and destroyed in reverse.
    DockPresence presence{queue, policy, [this] { return windows; }, [this] { return stacking; }};
};

} // namespace

TEST(DockPresenceWidgetTest, ABurstOfRefreshesChangesThePolicyOnce)
{
    Fixture f;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Settings"));
    f.windows = {&window};
    window.show();
    f.presence.refresh();
    f.presence.refresh();
    f.presence.refresh();
    EXPECT_EQ(f.policy.sets, 0) << "decided on the next turn";
    f.queue.runUntilIdle();
    EXPECT_EQ(f.policy.sets, 1);
    EXPECT_EQ(f.policy.policy, Policy::regular);
    f.presence.refresh();
    f.queue.runUntilIdle();
    EXPECT_EQ(f.policy.sets, 1) << "not set again to the value it has";
    window.close();
    f.presence.refresh();
    f.queue.runUntilIdle();
    EXPECT_EQ(f.policy.policy, Policy::accessory);
    EXPECT_EQ(f.policy.sets, 2);
}

TEST(DockPresenceWidgetTest, OnlyStandingWindowsCount)
{
    // All four windows are visible, so the frameless hint, the tool type and the parent are what
    // rule out the other three. Hiding top at the end shows that a standing window must be visible
    // too.
    QWidget top;
    top.show();
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    frameless.show();
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    QDialog sheet(&top);
    sheet.show();
    EXPECT_TRUE(DockPresence::isStanding(top));
    EXPECT_FALSE(DockPresence::isStanding(frameless));
    EXPECT_FALSE(DockPresence::isStanding(tool));
    EXPECT_FALSE(DockPresence::isStanding(sheet)) << "a child of another window";
    EXPECT_EQ(DockPresence::wanted({&frameless, &tool, &sheet}), Policy::accessory);
    EXPECT_EQ(DockPresence::wanted({&frameless, &top}), Policy::regular);
    top.hide();
    EXPECT_EQ(DockPresence::wanted({&top}), Policy::accessory);
}

TEST(DockPresenceWidgetTest, FrontmostStandingFollowsTheWindowManager)
{
    QWidget a;
    QWidget b;
    a.show();
    b.show();
    int asked = 0;
    // Makes a stacking list, frontmost first, out of widgets. The inner lambda copies order
    // because it outlives this call, and takes asked by reference so that its runs are counted.
    const auto ids = [&](std::vector<QWidget*> order) {
        return [&asked, order] {
            ++asked;
            std::vector<std::uint64_t> list;
            for (QWidget* w : order)
                list.push_back(static_cast<std::uint64_t>(w->winId()));
            return std::optional<std::vector<std::uint64_t>>(list);
        };
    };
    EXPECT_EQ(DockPresence::frontmostStanding({&a, &b}, ids({&b, &a})), &b);
    EXPECT_EQ(DockPresence::frontmostStanding({&a, &b}, ids({&a, &b})), &a);
    EXPECT_EQ(DockPresence::frontmostStanding({&a, &b}, ids({&b})), &b) << "a listed window beats an unlisted one";
    EXPECT_EQ(DockPresence::frontmostStanding({&a, &b}, [] { return std::optional<std::vector<std::uint64_t>>(); }), &a)
        << "without a list, our own order";
    asked = 0;
    b.hide();
    EXPECT_EQ(DockPresence::frontmostStanding({&a, &b}, ids({&b, &a})), &a);
    EXPECT_EQ(asked, 0) << "one standing window: the window manager is not asked";
    a.hide();
    // With no standing window left the answer is null, which a caller must allow for.
    EXPECT_EQ(DockPresence::frontmostStanding({&a, &b}, ids({})), nullptr);
}

} // namespace dockPresenceWidgetTest
