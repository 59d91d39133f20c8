/*
 * Plays logind and screensaver signals to a LogindSessionEvents over private buses and compares
 * the events that come out with the expected ones. A logind double in a process of its own takes
 * text commands such as "sleep true", and a Recorder writes down the resulting events in order.
 * Announcements of a sleep or shutdown carry a Hold that keeps the delay inhibitor open, which the
 * tests follow through the double's count of open inhibitors. Signals arrive asynchronously, so
 * the tests wait for a number of events or send a final sleep as an end marker.
 */
#include "app/Platform/Linux/LogindSessionEvents.h"

#include "app/Platform/Linux/LogindSession.h"

#include "tests/doubles/app/FakeLogindProcess.h"
#include "tests/doubles/app/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaEnum>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace logindSessionEventsTest {

using namespace pelk;
using namespace pelk::test;

namespace {

using Cause = SessionEvents::WalkAwayCause;

// Takes the name from the enum's meta-object, so the expected words, such as "screenLocked", are
// the enumerators themselves and change when one is renamed.
QString causeName(Cause cause) { return QString::fromLatin1(QMetaEnum::fromType<Cause>().valueToKey(int(cause))); }

// Writes down every event as a word or two, in order; a receiver that
// keeps its holds keeps the system waiting until it lets them go.
class Recorder {
public:
    // The connections use m_context as their receiver. Qt drops them when it is destroyed, so the
    // lambdas, which capture this, cannot run after the recorder has gone.
    explicit Recorder(SessionEvents& events, bool keepHolds = false)
    {
        QObject::connect(&events, &SessionEvents::walkAway, &m_context,
                         [this, keepHolds](Cause cause, const SessionEvents::Hold& hold) {
                             seen << QStringLiteral("walkAway ") + causeName(cause);
                             // The stored copy keeps the inhibitor open after the signal has
                             // returned. Without keepHolds nothing is stored, and the recorder
                             // delays nobody.
                             if (keepHolds && hold.isHolding())
                                 holds.push_back(hold);
                         });
        QObject::connect(&events, &SessionEvents::powerOffAnnounced, &m_context,
                         [this, keepHolds](const SessionEvents::Hold& hold) {
                             seen << QStringLiteral("powerOffAnnounced");
                             if (keepHolds && hold.isHolding())
                                 holds.push_back(hold);
                         });
        // Makes one slot per word. It stores only the pointer, which is enough because the words
        // are string literals.
        auto note = [this](const char* word) { return [this, word] { seen << QString::fromLatin1(word); }; };
        QObject::connect(&events, &SessionEvents::woke, &m_context, note("woke"));
        QObject::connect(&events, &SessionEvents::screensWoke, &m_context, note("screensWoke"));
        QObject::connect(&events, &SessionEvents::screenUnlocked, &m_context, note("screenUnlocked"));
        QObject::connect(&events, &SessionEvents::sessionActive, &m_context, note("sessionActive"));
        QObject::connect(&events, &SessionEvents::powerOffCancelled, &m_context, note("powerOffCancelled"));
    }

    // Waits until `count` events in all have come.
    bool waitFor(qsizetype count)
    {
        // Runs the event loop while waiting, which is what delivers the D-Bus signals. It returns
        // as soon as the count is reached, so it does not show that no further event follows.
        return QTest::qWaitFor([&] { return seen.size() >= count; }, 10'000);
    }

    QStringList seen;
    std::vector<SessionEvents::Hold> holds;

private:
    // Declared last and therefore destroyed first: the connections end before the lists they write
    // to are gone.
    QObject m_context;
};

// Collects what Qt would print while it is installed.
class PrintedMessages {
public:
    // Keeps the handler that was there before, so that the destructor can put it back.
    PrintedMessages() { m_previous = qInstallMessageHandler(&PrintedMessages::collect); }
    ~PrintedMessages() { qInstallMessageHandler(m_previous); }
    // Qt takes a plain function as its handler, which has no object to write to, so the list is
    // static. It outlives the objects, and a test clears it before use.
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler m_previous;
};

class LogindSessionEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests can rely on both
        // buses.
        if (!m_systemBus.available() || !m_sessionBus.available())
            GTEST_SKIP() << "dbus-daemon is not installed";
    }

    std::unique_ptr<FakeLogindProcess> startLogind(const QStringList& options = {})
    {
        auto logind =
            std::make_unique<FakeLogindProcess>(QStringLiteral(PELK_FAKE_LOGIND), m_systemBus.address(), options);
        // EXPECT rather than ASSERT, because ASSERT_TRUE returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(logind->ready()) << "the logind double did not start";
        return logind;
    }

    std::unique_ptr<LogindSessionEvents> makeEvents()
    {
        // Kept so that waitUntilInhibited() can ask its question on the very connection the events
        // object uses. Copies of a QDBusConnection share one connection.
        m_eventsSystemBus = m_systemBus.connect();
        return std::make_unique<LogindSessionEvents>(m_eventsSystemBus, m_sessionBus.connect());
    }

    static bool waitForInhibitors(FakeLogindProcess& logind, int count)
    {
        // Waits for exactly this count.
        return QTest::qWaitFor([&] { return logind.openInhibitors() == count; }, 10'000);
    }

    // Waits until the double has given out an inhibitor and the events
    // object has taken it in. The double answers in order, and the events
    // object hears its answers in order: once a later question to the
    // double is answered on the same connection, the inhibitor's answer is
    // in and only waits for delivery.
    bool waitUntilInhibited(FakeLogindProcess& logind)
    {
        if (!waitForInhibitors(logind, 1))
            return false;
        (void)LogindSession::find(m_eventsSystemBus);
        // Delivers the answer that is waiting. Without this an announcement could arrive while the
        // object has no inhibitor to hand out.
        QCoreApplication::processEvents();
        return true;
    }

    // The events of what the double was told so far, `expected` of them,
    // and then the walk-away of a sleep. The double sends in order, so the
    // sleep marks that everything before it has come in.
    static QStringList eventsBeforeASleep(FakeLogindProcess& logind, Recorder& recorder, qsizetype expected)
    {
        logind.send(QStringLiteral("sleep true"));
        // One more than expected, for the sleep itself. If an unexpected event comes in, the wait
        // can end before the sleep arrives, and the check below then fails on the last entry.
        EXPECT_TRUE(recorder.waitFor(expected + 1)) << recorder.seen.join(QLatin1String(", ")).toStdString();
        QStringList seen = recorder.seen;
        // takeLast() also removes the sleep from the list that is returned. The test for an empty
        // list has to come first, since taking from an empty one is not allowed.
        if (seen.isEmpty() || seen.takeLast() != QLatin1String("walkAway sleep"))
            ADD_FAILURE() << "the sleep came in last";
        return seen;
    }

    PrivateBus m_systemBus;
    PrivateBus m_sessionBus;
    QDBusConnection m_eventsSystemBus{QString()};
};

} // namespace

TEST_F(LogindSessionEventsTest, TakesOneDelayInhibitorForSleepAndShutdownFromTheStart)
{
    const auto logind = startLogind();
    const auto events = makeEvents();
    ASSERT_TRUE(waitForInhibitors(*logind, 1));
    // One inhibitor covers both sleep and shutdown. Its mode is delay, which postpones them and
    // does not forbid them.
    EXPECT_EQ(logind->inhibitors(), QStringLiteral("inhibitors 1 sleep:shutdown/pelk/delay"));
}

TEST_F(LogindSessionEventsTest, TheInhibitorGoesWithTheLastHoldAndComesBackAfterwards)
{
    struct Case {
        const char* start;
        const char* announced;
        const char* end;
        const char* ended;
    };
    const Case cases[] = {
        {"sleep true", "walkAway sleep", "sleep false", "woke"},
        {"shutdown true", "powerOffAnnounced", "shutdown false", "powerOffCancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const auto logind = startLogind();
        const auto events = makeEvents();
        // Both recorders store a copy of the same hold, so the inhibitor has two owners here.
        Recorder first(*events, true);
        Recorder second(*events, true);
        // An announcement that comes before the inhibitor is in would carry nothing to hold, and
        // both lists of holds would stay empty.
        ASSERT_TRUE(waitUntilInhibited(*logind));

        logind->send(QString::fromLatin1(c.start));
        // Qt calls receivers in the order they were connected, so once the second recorder has the
        // event, the first has it too.
        ASSERT_TRUE(second.waitFor(1));
        EXPECT_EQ(first.seen, QStringList{QString::fromLatin1(c.announced)});
        ASSERT_EQ(first.holds.size(), 1u);
        ASSERT_EQ(second.holds.size(), 1u);
        EXPECT_EQ(logind->openInhibitors(), 1) << "both receivers still hold";
        // The open inhibitors go from 1 with two owners, to 1 with one owner, to 0 when the second
        // list is cleared. Closing it any earlier would let the system sleep while a receiver is
        // still busy.
        first.holds.clear();
        EXPECT_EQ(logind->openInhibitors(), 1) << "one receiver still holds";
        second.holds.clear();
        EXPECT_EQ(logind->openInhibitors(), 0) << "the last hold let the system go on";

        logind->send(QString::fromLatin1(c.end));
        ASSERT_TRUE(first.waitFor(2));
        EXPECT_EQ(first.seen.last(), QString::fromLatin1(c.ended));
        // The old inhibitor was used up by the announcement, so a new one is needed before the
        // next sleep or shutdown can be delayed.
        EXPECT_TRUE(waitUntilInhibited(*logind)) << "taken again";

        // The new inhibitor is the one the next announcement hands out.
        logind->send(QString::fromLatin1(c.start));
        // The third event in all: the first announcement, its end, and now the second
        // announcement.
        ASSERT_TRUE(first.waitFor(3));
        first.holds.clear();
        second.holds.clear();
        EXPECT_EQ(logind->openInhibitors(), 0);
    }
}

TEST_F(LogindSessionEventsTest, WithNoReceiverHoldingOnTheSystemGoesOnAtOnce)
{
    const auto logind = startLogind();
    const auto events = makeEvents();
    Recorder recorder(*events);
    ASSERT_TRUE(waitUntilInhibited(*logind));
    logind->send(QStringLiteral("shutdown true"));
    ASSERT_TRUE(recorder.waitFor(1));
    // The hold passed with the signal was the only one and went when the signal returned, so there
    // is nothing left to wait for.
    EXPECT_EQ(logind->openInhibitors(), 0);
}

TEST_F(LogindSessionEventsTest, FollowsItsSessionsLockAndActivity)
{
    struct Case {
        const char* name;
        QStringList options;
    };
    // The second row makes the lookup by process fail, and the events must then follow the user's
    // display session in the same way.
    const Case cases[] = {
        {"the session of the process", {}},
        {"the user's display session", {QStringLiteral("--no-session-by-pid")}},
    };
    // Nine commands give six events: the first two match the starting state, and the second
    // "locked-hint true" repeats the first. The lock signal and the locked hint lead to the same
    // screenLocked event, as do their opposites to screenUnlocked.
    const QStringList commands{
        // Already active and unlocked: no change, no event.
        QStringLiteral("active true"),      QStringLiteral("locked-hint false"), QStringLiteral("lock"),
        QStringLiteral("unlock"),           QStringLiteral("active false"),      QStringLiteral("active true"),
        QStringLiteral("locked-hint true"), QStringLiteral("locked-hint true"),  QStringLiteral("locked-hint false"),
    };
    const QStringList expected{
        QStringLiteral("walkAway screenLocked"),       QStringLiteral("screenUnlocked"),
        QStringLiteral("walkAway sessionSwitchedOut"), QStringLiteral("sessionActive"),
        QStringLiteral("walkAway screenLocked"),       QStringLiteral("screenUnlocked"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto logind = startLogind(c.options);
        const auto events = makeEvents();
        Recorder recorder(*events);
        for (const QString& command : commands)
            logind->send(command);
        EXPECT_EQ(eventsBeforeASleep(*logind, recorder, expected.size()), expected);
    }
}

TEST_F(LogindSessionEventsTest, StartsFromTheStateTheSessionIsIn)
{
    // The session starts inactive and locked, so the first two commands below change nothing. An
    // object that assumed an active, unlocked session would report a walk-away for both.
    const auto logind = startLogind(
        {QStringLiteral("--active"), QStringLiteral("false"), QStringLiteral("--locked-hint"), QStringLiteral("true")});
    const auto events = makeEvents();
    Recorder recorder(*events);
    logind->send(QStringLiteral("active false"));
    logind->send(QStringLiteral("locked-hint true"));
    logind->send(QStringLiteral("locked-hint false"));
    logind->send(QStringLiteral("active true"));
    EXPECT_EQ(eventsBeforeASleep(*logind, recorder, 2),
              (QStringList{QStringLiteral("screenUnlocked"), QStringLiteral("sessionActive")}));
}

TEST_F(LogindSessionEventsTest, WithoutASessionOnlyTheMachinesEventsCome)
{
    const auto logind = startLogind({QStringLiteral("--no-session-by-pid"), QStringLiteral("--no-display")});
    const auto events = makeEvents();
    Recorder recorder(*events);
    logind->send(QStringLiteral("lock"));
    logind->send(QStringLiteral("active false"));
    // With 0 expected this waits for the sleep alone. Its arrival also shows that sleep events
    // need no session.
    EXPECT_EQ(eventsBeforeASleep(*logind, recorder, 0), QStringList());
}

TEST_F(LogindSessionEventsTest, TheScreensaverTurnsTheScreensOffAndOnUnderEitherName)
{
    struct Case {
        const char* service;
        const char* path;
    };
    const Case cases[] = {
        {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
        {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
        {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
    };
    QDBusConnection saver = m_sessionBus.connect();
    // One connection owns both names, so its signals come from the rightful owner of either. No
    // logind runs in this test; the screensaver events do not need one.
    ASSERT_TRUE(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(saver.registerService(QStringLiteral("org.gnome.ScreenSaver")));
    // The service name serves as the interface name as well.
    auto activeChanged = [&saver](const char* path, const char* service, bool active) {
        QDBusMessage signal =
            QDBusMessage::createSignal(QLatin1String(path), QLatin1String(service), QStringLiteral("ActiveChanged"));
        signal << active;
        saver.send(signal);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto events = makeEvents();
        Recorder recorder(*events);
        // The repeated true is no change: three signals give two events.
        activeChanged(c.path, c.service, true);
        activeChanged(c.path, c.service, true);
        activeChanged(c.path, c.service, false);
        ASSERT_TRUE(recorder.waitFor(2));
        EXPECT_EQ(recorder.seen, (QStringList{QStringLiteral("walkAway screensOff"), QStringLiteral("screensWoke")}));
    }

    // KDE says it on both of the freedesktop paths: once is the event.
    const auto events = makeEvents();
    Recorder recorder(*events);
    // Four signals give two events, because the on or off state is shared by the paths. Tracked
    // per path, the screens would seem to go off twice.
    activeChanged("/ScreenSaver", "org.freedesktop.ScreenSaver", true);
    activeChanged("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", true);
    activeChanged("/ScreenSaver", "org.freedesktop.ScreenSaver", false);
    activeChanged("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", false);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen, (QStringList{QStringLiteral("walkAway screensOff"), QStringLiteral("screensWoke")}));
}

TEST_F(LogindSessionEventsTest, SignalsFromOthersThanTheServicesAreNotEvents)
{
    const auto logind = startLogind();
    const auto events = makeEvents();
    Recorder recorder(*events);
    // Anyone on the bus can send a signal that looks like logind's; only
    // the owner of logind's name is listened to.
    QDBusConnection impostor = m_systemBus.connect();
    // Looks like the announcement of a shutdown in path, interface and name, so the sender is all
    // that tells it from a real one.
    QDBusMessage fake = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForShutdown"));
    fake << true;
    ASSERT_TRUE(impostor.send(fake));
    // A round trip through the impostor's connection and the bus: by its
    // end the daemon has passed the signal on.
    impostor.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
    // The daemon has handled the fake before the sleep is sent. Had it been believed,
    // powerOffAnnounced would stand in the list ahead of the sleep.
    EXPECT_EQ(eventsBeforeASleep(*logind, recorder, 0), QStringList());
}

TEST_F(LogindSessionEventsTest, WithoutTheServicesThereAreNoEventsAndNothingIsSaid)
{
    struct Case {
        const char* name;
        bool connected;
    };
    const Case cases[] = {{"buses without the services", true}, {"no buses at all", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed before the connections are made, so that messages printed while connecting are
        // caught too.
        PrintedMessages printed;
        PrintedMessages::lines().clear();
        // The socket path does not exist, which gives a connection object that is not connected.
        // The name is needed to remove it again below.
        QDBusConnection systemBus =
            c.connected ? m_systemBus.connect()
                        : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/pelk-test-bus"),
                                                        QStringLiteral("pelk-test-no-system-bus"));
        QDBusConnection sessionBus =
            c.connected ? m_sessionBus.connect()
                        : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/pelk-test-bus"),
                                                        QStringLiteral("pelk-test-no-session-bus"));
        ASSERT_EQ(systemBus.isConnected(), c.connected);
        {
            // The inner scope ends the events object before the messages are checked, so anything
            // printed while it is destroyed counts as well, and before the connections are
            // removed.
            LogindSessionEvents events(systemBus, sessionBus);
            Recorder recorder(events);
            if (c.connected) {
                // The refused inhibitor's answer comes before that of a
                // later call on the same connection.
                systemBus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
            }
            // Delivers the answers that have come in, so that an event or a warning they cause
            // shows up before the checks.
            QCoreApplication::processEvents();
            EXPECT_TRUE(recorder.seen.isEmpty());
        }
        EXPECT_TRUE(PrintedMessages::lines().isEmpty())
            << PrintedMessages::lines().join(QLatin1Char('\n')).toStdString();
        if (!c.connected) {
            // Qt keeps named connections for the whole process, so the two made here are removed
            // by name.
            QDBusConnection::disconnectFromBus(QStringLiteral("pelk-test-no-system-bus"));
            QDBusConnection::disconnectFromBus(QStringLiteral("pelk-test-no-session-bus"));
        }
    }
}

} // namespace logindSessionEventsTest
