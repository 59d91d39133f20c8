/*
 * Checks what the clipboard service writes, when it clears it again and when it lets go of a
 * file's lease. The service runs on an in-memory clipboard and a queue whose time is moved by
 * hand, so the sixty-second clear and the checks on an offered file are tested to a tenth of a
 * second without waiting. Tests act through the service or play another application on the
 * clipboard double, then compare formats, clears and released leases. The last test ties the
 * service to the stored preferences.
 */
#include "app/Services/ClipboardService.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Services/ClipboardPreferences.h"

#include "core/Attachments/AttachmentLease.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryDefaults.h"
#include "tests/doubles/app/MemorySystemClipboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelk::clipboardServiceTest {
namespace {

const QString concealed = QString::fromLatin1(ClipboardService::concealedType);
const QString transient = QString::fromLatin1(ClipboardService::transientType);
const QString hint = QString::fromLatin1(ClipboardService::passwordManagerHintType);
const QString uriList = QStringLiteral("text/uri-list");
const QString gnomeFiles = QStringLiteral("x-special/gnome-copied-files");

// Each test starts with a new service on its default settings: auto-clear on, after sixty seconds.
class ClipboardServiceTest : public ::testing::Test {
protected:
    // A count of releases that outlives the test body: the service, and the
    // leases it holds, go only with the fixture.
    int& releaseCount() { return m_releaseCounts.emplace_back(0); }

    // A lease that counts its releases in `released`.
    std::shared_ptr<AttachmentLease> lease(const char* path, int& released)
    {
        // The callback keeps a reference to the counter, so the counter has to live longer than
        // the lease. Take it from releaseCount(), not from a local of the test body.
        return std::make_shared<AttachmentLease>(path, AttachmentPurpose::clipboard,
                                                 [&released](AttachmentLease&) { ++released; });
    }

    // Declared first and so destroyed last: m_service goes before it, and the leases dropped then
    // still write to these counts. It is a deque because growing at the end leaves references to
    // earlier elements valid, which a vector does not promise.
    std::deque<int> m_releaseCounts;
    test::ManualMainQueue m_queue;
    test::MemorySystemClipboard m_systemClipboard;
    std::unique_ptr<ClipboardService> m_service = std::make_unique<ClipboardService>(m_systemClipboard, m_queue);
};

// The kinds of copy: plain or sensitive, with auto-clear on or off. Only a
// sensitive value under auto-clear is guarded (marked transient, cleared).
struct CopyKind {
    const char* name;
    bool sensitive;
    bool autoClear;
    // The marker formats that must be offered; those of the three that are not listed must be
    // absent.
    QStringList markers;
    bool guarded;
};
const std::vector<CopyKind> copyKinds{
    {"plain", false, true, {}, false},
    {"plain without auto-clear", false, false, {}, false},
    {"sensitive under auto-clear", true, true, {concealed, hint, transient}, true},
    {"sensitive without auto-clear", true, false, {concealed, hint}, false},
};

TEST_F(ClipboardServiceTest, CopiesCarryTheMarkersOfTheirKind)
{
    for (const CopyKind& c : copyKinds) {
        SCOPED_TRACE(c.name);
        m_service->setAutoClearEnabled(c.autoClear);
        m_service->copy(QStringLiteral("hunter2"), c.sensitive);
        EXPECT_EQ(m_systemClipboard.text(), QStringLiteral("hunter2"));
        // Both directions are checked. A sensitive copy without auto-clear, for example, must
        // offer concealed and hint but not transient.
        for (const QString& marker : {concealed, hint, transient})
            EXPECT_EQ(m_systemClipboard.formats().contains(marker), c.markers.contains(marker)) << marker.toStdString();
        if (c.sensitive) {
            // The hint speaks through its value, while the concealed marker is offered with no
            // data and counts by being there.
            EXPECT_EQ(m_systemClipboard.data(hint), QByteArrayLiteral("secret"));
            EXPECT_TRUE(m_systemClipboard.data(concealed).isEmpty());
        }
        EXPECT_EQ(m_service->guardsText(), c.guarded);
    }
}

// Only a guarded value ever leaves, by time or by purge, and once.
TEST_F(ClipboardServiceTest, OnlyAGuardedValueIsClearedByTimeOrPurge)
{
    for (const CopyKind& c : copyKinds) {
        for (const bool byPurge : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byPurge ? ", purged" : ", timed"));
            m_service->setAutoClearEnabled(c.autoClear);
            m_service->copy(QStringLiteral("value"), c.sensitive);
            // Read after the copy, so that neither earlier rounds nor the copy itself enter the
            // difference.
            const int clearsBefore = m_systemClipboard.clears();
            if (byPurge) {
                // Well before the sixty seconds are up, so an empty clipboard can only be the work
                // of the purge.
                m_queue.advance(10.0);
                m_service->purgeText();
            } else {
                // One step short of sixty seconds and then the rest, which pins the clear to its
                // moment and not merely to some time before it.
                m_queue.advance(59.9);
                EXPECT_FALSE(m_systemClipboard.isEmpty()) << "cleared early";
                m_queue.advance(0.1);
            }
            EXPECT_EQ(m_systemClipboard.isEmpty(), c.guarded);
            EXPECT_EQ(m_systemClipboard.clears() - clearsBefore, c.guarded ? 1 : 0);
            EXPECT_FALSE(m_service->guardsText());
            // Far enough to run a clear still queued from this round: after a purge at 10 seconds
            // it would fall due 50 seconds later.
            m_queue.advance(120.0);
            EXPECT_EQ(m_systemClipboard.clears() - clearsBefore, c.guarded ? 1 : 0) << "a purge left the timer running";
        }
    }
}

// A guarded value is replaced, or seems to be, before its time is up. The clear must then do
// nothing, whether the time or a purge brings it on, and the guard must still end.
TEST_F(ClipboardServiceTest, WhatReplacedAGuardedValueIsLeftAlone)
{
    const QString text = QStringLiteral("text/plain");
    struct Case {
        const char* name;
        // What happens between the guarded copy and the moment it would be cleared.
        std::function<void(ClipboardService&, test::MemorySystemClipboard&)> meanwhile;
        // What the clipboard holds afterwards, in one of its formats.
        QString format;
        QByteArray left;
    };
    // Only needed to build the lease of the file case; this test does not check the count.
    int& released = releaseCount();
    // A lost ownership and a moved change count are each enough to hold back the clear. In those
    // two cases the clipboard still holds "secret" and keeps it.
    const std::vector<Case> cases{
        {"another application copied", [](auto&, auto& p) { p.copyElsewhere(QStringLiteral("other")); }, text, "other"},
        // Each of the two checks on its own.
        {"taken without a notice", [](auto&, auto& p) { p.loseOwnership(); }, text, "secret"},
        {"a notice alone", [](auto&, auto& p) { p.countChange(); }, text, "secret"},
        {"a plain copy of ours", [](auto& s, auto&) { s.copy(QStringLiteral("plain"), false); }, text, "plain"},
        {"a file of ours", [&](auto& s, auto&) { s.copyFile(lease("/leases/a.txt", released)); }, gnomeFiles,
         "copy\nfile:///leases/a.txt"},
    };
    for (const Case& c : cases) {
        for (const bool byPurge : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byPurge ? ", purged" : ", timed"));
            m_service->copy(QStringLiteral("secret"), true);
            c.meanwhile(*m_service, m_systemClipboard);
            const int clearsBefore = m_systemClipboard.clears();
            if (byPurge)
                m_service->purgeText();
            // Runs in the purge rounds too, so that a clear left in the queue would show as one
            // more.
            m_queue.advance(60.0);
            EXPECT_EQ(m_systemClipboard.clears(), clearsBefore);
            EXPECT_EQ(m_systemClipboard.data(c.format), c.left);
            EXPECT_FALSE(m_service->guardsText());
        }
    }
}

// The first copy would be cleared at 60 seconds and the second, made at 30, at 90. The text is
// therefore still there at 60 and at 89.9, and gone at 90 after a single clear.
TEST_F(ClipboardServiceTest, ASecondSensitiveCopyStartsTheTimeAgain)
{
    m_service->copy(QStringLiteral("first"), true);
    m_queue.advance(30.0);
    m_service->copy(QStringLiteral("second"), true);
    m_queue.advance(30.0);
    EXPECT_EQ(m_systemClipboard.text(), QStringLiteral("second"));
    m_queue.advance(29.9);
    EXPECT_EQ(m_systemClipboard.text(), QStringLiteral("second"));
    m_queue.advance(0.1);
    EXPECT_TRUE(m_systemClipboard.isEmpty());
    EXPECT_EQ(m_systemClipboard.clears(), 1);
}

TEST_F(ClipboardServiceTest, SettingsReachLaterCopiesOnly)
{
    m_service->copy(QStringLiteral("under sixty"), true);
    // Neither the shorter time nor the switch may touch the clear already queued for the copy
    // above; it still comes at sixty seconds.
    m_service->setAutoClearSeconds(10);
    m_service->setAutoClearEnabled(false);
    m_queue.advance(59.9);
    EXPECT_EQ(m_systemClipboard.text(), QStringLiteral("under sixty")) << "the running clear kept its time";
    m_queue.advance(0.1);
    EXPECT_TRUE(m_systemClipboard.isEmpty());

    // With auto-clear off the value is still sensitive but not guarded, so it lacks the transient
    // marker and outlasts any timer.
    m_service->copy(QStringLiteral("no auto-clear"), true);
    EXPECT_FALSE(m_systemClipboard.formats().contains(transient));
    m_queue.advance(600.0);
    EXPECT_EQ(m_systemClipboard.text(), QStringLiteral("no auto-clear"));

    // Only the switch is set again: the ten seconds chosen earlier were kept while auto-clear was
    // off.
    m_service->setAutoClearEnabled(true);
    m_service->copy(QStringLiteral("under ten"), true);
    m_queue.advance(10.0);
    EXPECT_TRUE(m_systemClipboard.isEmpty());
}

TEST_F(ClipboardServiceTest, AFileGoesOutAsAFileURLAndKeepsItsLeaseWhileOffered)
{
    int& released = releaseCount();
    m_service->copy(QStringLiteral("secret"), true);
    m_service->copyFile(lease("/leases/A B/report #1.pdf", released));

    EXPECT_EQ(m_systemClipboard.formats().contains(uriList), true);
    // A space becomes %20 and a # becomes %23, which unescaped would begin a URL fragment. The URI
    // list is trimmed because its lines end in a line break; the GNOME format must match to the
    // byte.
    EXPECT_EQ(m_systemClipboard.data(uriList).trimmed(), QByteArrayLiteral("file:///leases/A%20B/report%20%231.pdf"));
    EXPECT_EQ(m_systemClipboard.data(gnomeFiles), QByteArrayLiteral("copy\nfile:///leases/A%20B/report%20%231.pdf"));
    EXPECT_FALSE(m_systemClipboard.formats().contains(concealed));
    EXPECT_FALSE(m_service->guardsText()) << "the file replaced the guarded value";

    // Ten times the sixty seconds, so both a leftover clear of the secret and many checks of the
    // file have had their turn.
    m_queue.advance(600.0);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(m_systemClipboard.clears(), 0) << "the sensitive value's clear must not take the file";
    EXPECT_FALSE(m_systemClipboard.isEmpty());
}

// A user's own file: its URL replaces whatever we held, a leased copy
// included, and nothing waits to clear it.
TEST_F(ClipboardServiceTest, AUsersFileReplacesTheHeldLeaseAndTheGuardedValue)
{
    int& released = releaseCount();
    // Both leases count into the same number: the secret releases the first, the user's file the
    // second, which makes 2.
    m_service->copyFile(lease("/leases/scan.pdf", released));
    m_service->copy(QStringLiteral("secret"), true);
    m_service->copyFile(lease("/leases/scan.pdf", released));
    // Read just before the last write, to show that handing over a file URL changes the clipboard
    // once and not once per format.
    const std::uint64_t before = m_service->changeCount();

    m_service->copyFileURL("/home/ana/Downloads/report #1.pdf");
    EXPECT_EQ(released, 2);
    EXPECT_EQ(m_service->changeCount(), before + 1);
    EXPECT_EQ(m_systemClipboard.data(uriList).trimmed(),
              QByteArrayLiteral("file:///home/ana/Downloads/report%20%231.pdf"));
    EXPECT_FALSE(m_systemClipboard.formats().contains(QStringLiteral("text/plain")));
    EXPECT_FALSE(m_service->guardsText());
    m_queue.advance(600.0);
    EXPECT_EQ(m_systemClipboard.clears(), 0);
}

TEST_F(ClipboardServiceTest, AFileLeaseIsReleasedWhenTheClipboardMovesOn)
{
    struct Case {
        const char* name;
        std::function<void(ClipboardService&, test::MemorySystemClipboard&)> then;
        // Released at once, or only at the next check (within a second).
        bool atOnce;
    };
    int& other = releaseCount();
    const std::vector<Case> cases{
        {"another application copied", [](auto&, auto& p) { p.copyElsewhere(QStringLiteral("x")); }, false},
        {"a notice alone", [](auto&, auto& p) { p.countChange(); }, false},
        {"taken without a notice", [](auto&, auto& p) { p.loseOwnership(); }, false},
        {"text copied through the service", [](auto& s, auto&) { s.copy(QStringLiteral("x"), false); }, true},
        {"another file", [&](auto& s, auto&) { s.copyFile(lease("/leases/b", other)); }, true},
        {"released by hand", [](auto& s, auto&) { s.releaseFile(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A counter for each round, so a late release from an earlier one cannot be taken for this
        // one's.
        int& released = releaseCount();
        m_service->copyFile(lease("/leases/a", released));
        // Puts the event halfway between two checks. A change from outside goes unnoticed at 0.5
        // seconds and is found at 1.0, while the service's own calls release at once.
        m_queue.advance(0.5);
        c.then(*m_service, m_systemClipboard);
        EXPECT_EQ(released, c.atOnce ? 1 : 0);
        m_queue.advance(0.5);
        EXPECT_EQ(released, 1);
        m_queue.advance(5.0);
        EXPECT_EQ(released, 1) << "released once";
        // Leaves no lease for the next round. Only "another file" still holds one here, and it is
        // the one counted in `other`.
        m_service->releaseFile();
    }
    EXPECT_EQ(other, 1) << "the second file's lease went with releaseFile()";
}

// The second text copy releases the first lease and the destructor the second. With both kinds of
// copy made twice, clears and file checks have been queued more than once, and none may stay in
// the queue to call a service that is gone.
TEST_F(ClipboardServiceTest, ADroppedServiceLeavesNothingPending)
{
    int& released = releaseCount();
    m_service->copy(QStringLiteral("secret"), true);
    m_service->copyFile(lease("/leases/a", released));
    m_service->copy(QStringLiteral("secret"), true);
    m_service->copyFile(lease("/leases/b", released));
    m_service.reset();
    EXPECT_EQ(released, 2) << "the lease went with the service";
    EXPECT_EQ(m_queue.waiting(), 0u);
    m_queue.advance(120.0);
    EXPECT_EQ(m_systemClipboard.clears(), 0);
}

TEST(ClipboardPreferencesTest, TheServiceFollowsTheAutoClearSettings)
{
    test::MemoryDefaults defaults;
    const std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Strings strings{AppLanguage::english};
    Preferences preferences(defaults, *layouts, strings, {QStringLiteral("en-US")});
    // Set before the service exists and different from its defaults, so the first two expectations
    // show that following also takes over the current values. The second pair of changes shows
    // that later ones arrive too.
    preferences.setClipboardAutoClear(false);
    preferences.setClipboardAutoClearSeconds(15);

    test::ManualMainQueue queue;
    test::MemorySystemClipboard systemClipboard;
    ClipboardService service(systemClipboard, queue);
    followPreferences(service, preferences);
    EXPECT_FALSE(service.autoClearEnabled());
    EXPECT_EQ(service.autoClearSeconds(), 15);

    preferences.setClipboardAutoClear(true);
    preferences.setClipboardAutoClearSeconds(90);
    EXPECT_TRUE(service.autoClearEnabled());
    EXPECT_EQ(service.autoClearSeconds(), 90);
}

} // namespace
} // namespace pelk::clipboardServiceTest
