#pragma once

#include "app/App/ShellSlots.h"
#include "app/Services/Backup/BackupPolicy.h"
#include "core/Backup/BackupDestination.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelk {

class AutomaticBackup;
class Clock;
class Keychain;
class MainQueue;
class Preferences;
class SessionEvents;
class Strings;
class VaultSession;
struct AppPaths;

// What the automatic backup is assembled from at launch: this computer's
// writer identity, its backup folder and ledger beside the drawer, the
// offsite folder, the key store and the schedule. The backup types plug in
// here; the names, places and numbers are fixed now.
namespace BackupAssembly {

// Beside the drawer: "pelk Backups" and "pelk Backup Ledgers".
std::filesystem::path backupsFolder(const std::filesystem::path& parent);
std::filesystem::path ledgersFolder(const std::filesystem::path& parent);
// This computer's verification ledger: the writer's upper-case id + ".json".
std::filesystem::path ledger(const std::filesystem::path& parent, const Uuid& writer);

// Keyring accounts and the settings key, after the drawer's key account.
std::string writerAccount(const std::string& account);
std::string keysAccount(const std::string& account);
std::string offsiteDefaultsKey(const std::string& account);

// The schedule, in seconds.
using Policy = BackupPolicy;

// The destinations the backup writes to, this computer's first, then the
// offsite folder's when it can be reached. This computer's destination is
// made once, on the first call that can read the writer id (a keyring that
// refuses now may answer later), and the same one is answered from then on.
template <class Destination> class Destinations {
public:
    using Shared = std::shared_ptr<Destination>;
    using WriterID = std::function<Result<Uuid>()>;
    using MakeLocal = std::function<Shared(const Uuid& writer)>;
    using Offsite = std::function<Shared()>;

    Destinations(WriterID writerID, MakeLocal makeLocal, Offsite offsite)
        : m_cache(std::make_shared<Shared>())
        , m_writerID(std::move(writerID))
        , m_makeLocal(std::move(makeLocal))
        , m_offsite(std::move(offsite))
    {
    }

    std::vector<Shared> operator()() const
    {
        if (!*m_cache) {
            if (auto writer = m_writerID())
                *m_cache = m_makeLocal(*writer);
        }
        std::vector<Shared> destinations;
        if (*m_cache)
            destinations.push_back(*m_cache);
        if (m_offsite)
            if (Shared offsite = m_offsite())
                destinations.push_back(std::move(offsite));
        return destinations;
    }

private:
    // Shared by every copy of the function.
    std::shared_ptr<Shared> m_cache;
    WriterID m_writerID;
    MakeLocal m_makeLocal;
    Offsite m_offsite;
};

// Automatic backup as the shell holds it, built at launch: this computer's
// folder and the offsite folder, the scheduler's worker pools, timer and
// calendar, and the automatic backup itself, started when it is switched
// on. The collaborators outlive it.
class Automatic final : public ShellAutomaticBackup {
public:
    struct Inputs {
        MainQueue& mainQueue;
        const Clock& clock;
        const Strings& strings;
        Keychain& keychain;
        Preferences& preferences;
        SessionEvents& sessionEvents;
        VaultSession& session;
        const AppPaths& paths;
        // The drawer's admission table.
        SourceConnections::Registry connections;
    };

    explicit Automatic(Inputs inputs);
    ~Automatic() override;

    AutomaticBackup& automaticBackup() { return *m_automatic; }
    // The backup folders' destinations, which snapshot staging consults.
    const BackupDestination::Registry& registry() const;

    std::optional<QString> attentionMessage() const override;
    void drawerWasRestored() override;
    void finishBeforeQuit() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    const Strings& m_strings;
    AutomaticBackup* m_automatic = nullptr;
};

} // namespace BackupAssembly

} // namespace pelk
