#pragma once

#include "app/Services/Backup/BackupFolderDestination.h"
#include "core/Backup/BackupCalendar.h"
#include "core/Backup/BackupFolder.h"
#include "core/Platform/MainQueue.h"
#include "core/Vault/ProcessScratch.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pelk::test {

// Real backup folders under `root`, each reachable, with its ledger in
// root / "ledgers", and what their jobs need: a scratch root, a calendar
// and the drawer's admission table.
struct RealBackupFolders {
    RealBackupFolders(const std::filesystem::path& under, const Clock& jobClock, MainQueue& mainQueue,
                      SourceConnections::Registry admissions = {})
        : root(under)
        , clock(jobClock)
        , scratch(under / "scratch")
        , calendar(IcuBackupCalendar::make("Europe/Berlin", 2))
        , connections(std::move(admissions))
        , registry(mainQueue)
    {
    }

    // A destination's queued jobs hold it and answer through the main queue:
    // they end here, before the main queue can go.
    ~RealBackupFolders()
    {
        for (const auto& destination : made)
            destination->serially([] { return 0; });
    }
    RealBackupFolders(const RealBackupFolders&) = delete;
    RealBackupFolders& operator=(const RealBackupFolders&) = delete;

    std::shared_ptr<BackupFolderDestination> make(const std::string& name, const Uuid& writer = Uuid::random())
    {
        auto destination = registry.forFolder(BackupFolder(root / name, writer), root / "ledgers" / (name + ".json"));
        made.push_back(destination);
        destination->setAvailability([] { return true; });
        return std::make_shared<BackupFolderDestination>(destination, BackupJobs::Services{.clock = &clock,
                                                                                           .scratch = &scratch,
                                                                                           .calendar = calendar.get(),
                                                                                           .connections = connections,
                                                                                           .hooks = {}});
    }

    std::filesystem::path root;
    const Clock& clock;
    ProcessScratch scratch;
    std::unique_ptr<IcuBackupCalendar> calendar;
    SourceConnections::Registry connections;
    BackupDestination::Registry registry;
    std::vector<std::shared_ptr<BackupDestination>> made;
};

} // namespace pelk::test
