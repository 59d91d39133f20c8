/*
 * Checks how PortalAppearance turns the desktop portal's settings into two answers, dark or not
 * and reduced motion or not. A test starts a portal double with given values and points a
 * PortalAppearance at the double's bus name; the answers are read at construction and later follow
 * the changes the test sends to the double. Without a usable value, whether from a missing bus, a
 * missing or silent portal or a wrong type, both answers are expected to be false.
 */
#include "app/Platform/Linux/PortalAppearance.h"

#include "tests/doubles/app/FakePortalProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace portalAppearanceTest {

using namespace pelk;

namespace {

const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString interface = QStringLiteral("org.gnome.desktop.interface");

// A setting as the double takes it, all in text. The type is a D-Bus signature letter: u for an
// unsigned number, b for a boolean, s for a string.
struct Value {
    QString nameSpace;
    QString key;
    QString type;
    QString text;
};

// Only 1 asks for dark; 0 states no preference and 2 prefers light, and both read as not dark.
Value colorScheme(uint scheme)
{
    return {appearanceNamespace, QStringLiteral("color-scheme"), QStringLiteral("u"), QString::number(scheme)};
}

// The setting has the opposite sense of the answer: animations turned off means reduced motion.
Value enableAnimations(bool on)
{
    return {interface, QStringLiteral("enable-animations"), QStringLiteral("b"),
            on ? QStringLiteral("true") : QStringLiteral("false")};
}

// The portal double with the settings given.
class FakePortal {
public:
    explicit FakePortal(const QList<Value>& values, const QStringList& flags = {}) : m_process(arguments(values, flags))
    {
    }

    bool ready() const { return m_process.ready(); }
    const QString& name() const { return m_process.name(); }

    void set(const Value& v)
    {
        // All four parts go into one arg() call, which replaces the markers in a single pass, so a
        // percent sign inside a value is not taken for a marker.
        m_process.command(QStringLiteral("set %1 %2 %3 %4").arg(v.nameSpace, v.key, v.type, v.text));
    }

private:
    // Static because it runs while m_process is still being constructed. Each value adds five
    // arguments after the flags, for example --value, org.freedesktop.appearance, color-scheme, u
    // and 1.
    static QStringList arguments(const QList<Value>& values, QStringList flags)
    {
        for (const Value& v : values)
            flags += QStringList{QStringLiteral("--value"), v.nameSpace, v.key, v.type, v.text};
        return flags;
    }

    test::FakePortalProcess m_process;
};

class PortalAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests on this fixture can count
        // on a connected bus.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
    }

    std::unique_ptr<FakePortal> startPortal(const QList<Value>& values, const QStringList& flags = {})
    {
        auto portal = std::make_unique<FakePortal>(values, flags);
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns the portal. After a failed start the test therefore goes on, with the failure
        // recorded.
        EXPECT_TRUE(portal->ready()) << "the portal double did not start";
        return portal;
    }
};

} // namespace

TEST_F(PortalAppearanceTest, ReadsTheDesktopsAnswersAtStart)
{
    struct Case {
        const char* name;
        QList<Value> values;
        QStringList flags;
        bool dark;
        bool reducedMotion;
    };
    // In the last case the value is the text 1, not the number: it must not be converted to a dark
    // preference.
    const Case cases[] = {
        {"dark, animations off", {colorScheme(1), enableAnimations(false)}, {}, true, true},
        {"no preference", {colorScheme(0), enableAnimations(true)}, {}, false, false},
        {"prefers light", {colorScheme(2), enableAnimations(true)}, {}, false, false},
        {"older portal with Read only",
         {colorScheme(1), enableAnimations(false)},
         {QStringLiteral("--read-only")},
         true,
         true},
        {"settings it does not know", {}, {}, false, false},
        {"a colour scheme of the wrong type",
         {{appearanceNamespace, QStringLiteral("color-scheme"), QStringLiteral("s"), QStringLiteral("1")}},
         {},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The portal is held until the end of the round, so it is still running when the
        // appearance reads from it. The answers are checked right after construction, with no wait
        // for a signal.
        const auto portal = startPortal(c.values, c.flags);
        const PortalAppearance appearance(QDBusConnection::sessionBus(), portal->name());
        EXPECT_EQ(appearance.prefersDark(), c.dark);
        EXPECT_EQ(appearance.reducedMotion(), c.reducedMotion);
    }
}

TEST_F(PortalAppearanceTest, AChangedSettingFlipsTheAnswerAndSaysSoOnce)
{
    const auto portal = startPortal({colorScheme(0), enableAnimations(true)});
    PortalAppearance appearance(QDBusConnection::sessionBus(), portal->name());
    // The spy is made after the first read, with both answers false, so it counts later changes
    // only.
    QSignalSpy changed(&appearance, &DesktopAppearance::changed);

    // Neither of the first two changes an answer, the third does. Each of
    // the three is another setting: a busy bus has been seen to hand a
    // process its signals out of order, and only one setting's own changes
    // in another order would give another end.
    portal->set({interface, QStringLiteral("gtk-theme"), QStringLiteral("s"), QStringLiteral("Adwaita")});
    portal->set(enableAnimations(true));
    portal->set(colorScheme(1));
    ASSERT_TRUE(changed.wait(10'000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(appearance.prefersDark());
    EXPECT_FALSE(appearance.reducedMotion());

    portal->set(enableAnimations(false));
    ASSERT_TRUE(changed.wait(10'000));
    EXPECT_EQ(changed.count(), 2) << "the dark change said so once";
    EXPECT_TRUE(appearance.prefersDark());
    EXPECT_TRUE(appearance.reducedMotion());

    // "Prefer light" is no dark preference.
    portal->set(colorScheme(2));
    ASSERT_TRUE(changed.wait(10'000));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(appearance.prefersDark());
}

TEST_F(PortalAppearanceTest, NoPortalReadsAsLightWithMotion)
{
    const PortalAppearance appearance(QDBusConnection::sessionBus(), QStringLiteral("org.pelk.test.NoPortalHere"));
    EXPECT_FALSE(appearance.prefersDark());
    EXPECT_FALSE(appearance.reducedMotion());
}

TEST_F(PortalAppearanceTest, APortalThatNeverAnswersDoesNotHoldUpStart)
{
    // The reads time out (half a second) rather than wait for ever.
    const auto portal = startPortal({colorScheme(1), enableAnimations(false)}, {QStringLiteral("--silent")});
    // The silent portal holds the values for dark and reduced motion, so two false answers show
    // that the defaults were used and not its settings.
    const PortalAppearance appearance(QDBusConnection::sessionBus(), portal->name());
    EXPECT_FALSE(appearance.prefersDark());
    EXPECT_FALSE(appearance.reducedMotion());
}

// Not on the fixture, whose SetUp would skip this test on a machine without a session bus, the
// very situation it is about.
TEST(PortalAppearanceWithoutBusTest, ReadsAsLightWithMotion)
{
    // Nothing listens at this path, so the connection fails. It has a name of its own, which
    // leaves the session bus connection of the other tests alone.
    const QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/pelk-test-bus"),
                                                                QStringLiteral("pelk-test-no-bus"));
    ASSERT_FALSE(noBus.isConnected());
    const PortalAppearance appearance(noBus, QString::fromLatin1(PortalAppearance::desktopPortal));
    EXPECT_FALSE(appearance.prefersDark());
    EXPECT_FALSE(appearance.reducedMotion());
}

} // namespace portalAppearanceTest
