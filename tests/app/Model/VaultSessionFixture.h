#pragma once

#include "app/Model/PlaintextClipboard.h"
#include "app/Model/SensitiveAlert.h"
#include "app/Model/VaultSession.h"

#include "tests/app/Model/StoreFixture.h"
#include "tests/doubles/app/ManualSessionEvents.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pelk::test {

// Runs the main queue and Qt's events, as the application's loop would,
// until `done` holds; false after a minute.
template <class Done> bool drainUntil(ManualMainQueue& queue, Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        queue.runUntilIdle();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What the session asked of each collaborator, in one shared order.
struct Journal {
    std::vector<std::string> entries;
    void note(std::string what) { entries.push_back(std::move(what)); }
};

class RecordingClipboard final : public PlaintextClipboard {
public:
    explicit RecordingClipboard(Journal& journal) : m_journal(journal) { }
    void releaseFile() override { m_journal.note("releaseFile"); }
    void purgeText() override { m_journal.note("purgeText"); }

private:
    Journal& m_journal;
};

class RecordingAlert final : public SensitiveAlert {
public:
    explicit RecordingAlert(Journal& journal) : m_journal(journal) { }
    void dismiss() override { m_journal.note("dismissAlert"); }

private:
    Journal& m_journal;
};

// A vault session over a real drawer in a fresh folder (a keychain in
// memory, the real attachment store), with a store whose main queue runs
// only when a test runs it, walk-away events sent by hand and a clipboard
// that writes to the journal. Texts are English.
class VaultSessionFixture : public LanguageFixture {
protected:
    std::unique_ptr<VaultSession> makeSession() { return sessionOver(dir / "pelk", keychain); }
    // A session over another drawer folder, with the fixture's store.
    std::unique_ptr<VaultSession> sessionOver(const std::filesystem::path& folder, Keychain& keys)
    {
        return std::make_unique<VaultSession>(drawerAt(folder, keys), clock, strings, store, clipboard, events,
                                              &activities);
    }
    VaultSession::Drawer drawerAt(const std::filesystem::path& folder, Keychain& keys)
    {
        return {.directory = folder,
                .keys = KeyManager(keys),
                .schema = VaultSchema::Plan::current(sharedClock(clock)),
                .connections = connections,
                .temporaryRoot = dir / "tmp"};
    }

    TempDir dir;
    MemoryKeychain keychain;
    ManualClock clock{Date{1'700'000'000.0}};
    SourceConnections::Registry connections;
    ManualMainQueue mainQueue;
    RecordingActivities activities;
    RecordingThumbnails thumbnails;
    Store store{clock, strings, mainQueue, &activities, thumbnails.factory()};
    Journal journal;
    RecordingClipboard clipboard{journal};
    ManualSessionEvents events;
    std::unique_ptr<VaultSession> session = makeSession();
};

} // namespace pelk::test
